"""The title and the addressees a draft gives under its masthead.

The title is the first paragraph if the draft sets it apart: centred, in a
title style, or larger than the body's commonest size; in a draft that says
nothing of alignment (a text), it is the first line if that line ends in no
sentence's punctuation and carries no heading number. A second paragraph
set the same way (centred, same size), or in a text a second such line
right above the addressees, is the title's second line: the title keeps the
break. The subtitle is up to two short lines right under the title that
open with a dash ("——在……上的讲话") or stand wholly in parentheses
("（2026年12月13日）", "（征求意见稿）"), centred where the draft says how
its paragraphs are aligned. The addressees (主送机关) are a line right under
the title (and subtitle) that ends in a colon and holds no full stop."""

import collections
import re

from quillmark_cli.input.recognition.numbers import typed_number

TITLE_LENGTH = 80  # characters; a longer first line is text
ADDRESSEES_LENGTH = 200
SUBTITLE_LENGTH = 60
SUBTITLE_LINES = 2
_DASHES = ("—", "－－", "--")
_NUMBER_ONLY = re.compile(r"^[（(][\s\d０-９一二三四五六七八九十]+[）)]$")  # a heading's number, typed alone
_SENTENCE_END = tuple("。；，！？;,!?：:")


def body_size(paragraphs):
    sizes = collections.Counter(p.size for p in paragraphs if p.size)
    return sizes.most_common(1)[0][0] if sizes else None


def _title_style(paragraph):
    style = (paragraph.style or "").lower()
    return style in ("title", "标题", "公文标题") or style.startswith("title")


def _plain_title(paragraph):
    text = paragraph.text
    return len(text) <= TITLE_LENGTH and not text.endswith(_SENTENCE_END) and typed_number(text) is None \
        and paragraph.is_text


def _set_apart(paragraph, size):
    """Why the draft sets `paragraph` apart as a title, or None."""
    if paragraph.alignment == "center":
        return "centred"
    if _title_style(paragraph):
        return "in the style %s" % paragraph.style
    if size and paragraph.size and paragraph.size > size:
        return "larger than the body"
    return None


def is_addressees(paragraph):
    text = paragraph.text
    return (text.endswith(("：", ":")) and "。" not in text and len(text) <= ADDRESSEES_LENGTH
            and typed_number(text) is None and paragraph.alignment != "center" and len(text) > 1)


def _is_subtitle(paragraph, formatted):
    text = paragraph.text
    if not paragraph.is_text or not text or len(text) > SUBTITLE_LENGTH or typed_number(text) is not None \
            or (formatted and paragraph.alignment != "center"):
        return False
    return text.startswith(_DASHES) or (text[0] in "（(" and text[-1] in "）)" and len(text) > 2
                                        and not _NUMBER_ONLY.match(text))


def take_title(paragraphs, size, warn):
    """(title lines, subtitle lines, addressees or None, the paragraphs after
    them)."""
    if not paragraphs or not _plain_title(paragraphs[0]):
        return [], [], None, paragraphs
    first = paragraphs[0]
    why = _set_apart(first, size)
    formatted = any(p.alignment is not None for p in paragraphs[:3])
    if why is None and formatted:
        if not (len(paragraphs) > 1 and is_addressees(paragraphs[1])):
            warn(first, "not taken for the title (neither centred, larger, nor in a title style): body text")
            return [], [], None, paragraphs
        why = "the line above the addressees"
    warn(first, "taken for the title (%s)" % (why or "the first line"))
    lines, rest = [first], paragraphs[1:]
    if rest and _plain_title(rest[0]) and not is_addressees(rest[0]) and not _is_subtitle(rest[0], formatted):
        second = rest[0]
        if (why == "centred" and second.alignment == "center" and second.size == first.size) or \
                (not formatted and len(rest) > 1 and is_addressees(rest[1])):
            warn(second, "taken for the title's second line")
            lines.append(second)
            rest = rest[1:]
    subtitle = []
    while rest and len(subtitle) < SUBTITLE_LINES and _is_subtitle(rest[0], formatted):
        warn(rest[0], "taken for the subtitle")
        subtitle.append(rest.pop(0).text)
    addressees = None
    if rest and is_addressees(rest[0]):
        addressees = rest[0].text[:-1].strip()
        warn(rest[0], "taken for the addressees (主送机关)")
        rest = rest[1:]
    return [p.text for p in lines], subtitle, addressees, rest
