"""The masthead a draft types at its top, before the title: the copy number
(份号, six digits or "份号：…"), secrecy (绝密/机密/秘密, with ★ and its
period), urgency (特急/加急), the issuing authority's mark (a line ending in
文件 or （函）), the document number (某发〔2026〕3号; 【】, [], () or （）
around the year become 〔〕) and the signer (签发人：…). Several may share a
line, separated by spaces. The masthead ends at the first line that is none
of these."""

import re

_SPLIT = re.compile(r"[ \t\u3000]{2,}|\t")
_COPY = re.compile(r"(?:份号[:：]?[ \u3000]*)?([0-9]{6})\Z")
_SECRECY = re.compile(r"(?:密级[:：]?[ \u3000]*)?((?:绝密|机密|秘密)(?:[★*☆].*)?)\Z")
_URGENCY = re.compile(r"(?:紧急程度[:：]?[ \u3000]*)?(特急|加急|特提|平急)\Z")
_SIGNER = re.compile(r"(.*?)[ \u3000]*签发人[:：][ \u3000]*(.+)\Z")
_NUMBER = re.compile(r"(\S*?)[ \u3000]*[〔【\[(（][ \u3000]*([0-9]{4})[ \u3000]*[〕】\])）][ \u3000]*([0-9]+)[ \u3000]*号\Z")
_AUTHORITY = re.compile(r"[^。，；：:,;]{2,40}(?:文件|[（(]函[）)])\Z")
# The masthead is looked for among the draft's first lines only.
FIRST_LINES = 8


def document_number(text):
    """(the number written with 〔〕, whether it was written so) or None."""
    found = _NUMBER.match(text)
    if not found:
        return None
    number = "%s〔%s〕%s号" % found.groups()
    return number, number == text


def _fields_of(text):
    """The masthead fields of one line as (key, value, note) or None when
    the line is not the masthead's."""
    fields = []
    signed = _SIGNER.match(text)
    if signed:
        fields.append(("signer", signed.group(2).strip(), None))
        text = signed.group(1)
    for token in (t for t in _SPLIT.split(text.strip(" \t\u3000")) if t):
        number = document_number(token)
        if number is not None:
            fields.append(("number", number[0], None if number[1] else "written %s" % token))
            continue
        for key, pattern in (("copy_number", _COPY), ("secrecy", _SECRECY), ("urgency", _URGENCY),
                             ("authority", _AUTHORITY)):
            found = pattern.match(token)
            if found:
                fields.append((key, found.group(1) if pattern.groups else token, None))
                break
        else:
            return None
    return fields or None


def take_masthead(paragraphs, official, warn):
    """The masthead's fields from the first of `paragraphs` into `official`
    (fields it has already are kept); the paragraphs after the masthead."""
    taken = 0
    for paragraph in paragraphs[:FIRST_LINES]:
        fields = _fields_of(paragraph.text)
        if fields is None:
            break
        taken += 1
        for key, value, note in fields:
            warn(paragraph, "taken for the masthead's %s: %s%s" % (key, value, " (%s)" % note if note else ""))
            official.setdefault(key, value)
    return paragraphs[taken:]
