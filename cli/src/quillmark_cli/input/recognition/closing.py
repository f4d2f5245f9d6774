"""What closes a draft, read from its end backwards: the record block's
lines ("抄送：……", "……办公室  2026年12月13日印发"), the note (附注, a line
in parentheses after the date, "（此件公开发布）"), the date (see dates), the
signature (up to three short lines right above the date, ending in no
punctuation) and, above them, the attachment list ("附件：1.……" and the lines
after it, each numbered one a name and an unnumbered one the rest of the
name above it). "特此通知。" and the like end in a full stop and stay body
text."""

import re
from dataclasses import dataclass, field
from typing import List, Optional

from quillmark_cli.input.recognition.dates import draft_date, printed_line
from quillmark_cli.input.recognition.numbers import typed_number

_COPIES = re.compile(r"抄[ \u3000]*送[:：][ \u3000]*(.+)\Z")
_NAMES = re.compile(r"[，,、；;][ \u3000]*")
_NOTE = re.compile(r"[（(](.+)[）)]\Z")
_RULE = re.compile(r"[-—_＿─━=＝\s]+\Z")  # a line drawn with characters, as the record block's lines are
_ATTACHMENTS = re.compile(r"附[ \u3000]*件[:：][ \u3000]*(.*)\Z")
_ARABIC_NUMBER = re.compile(r"[0-9０-９]{1,2}[ \u3000]*(?:[.．、]|\.(?![0-9]))[ \u3000]*")
ATTACHMENT_LINES = 12  # an attachment list longer than this is more likely text
SIGNATURE_LINES = 3  # a joint document may be signed by several authorities
SIGNATURE_LENGTH = 30  # characters: an authority's name, not a sentence
_SENTENCE_END = tuple("。；：，！？;:,!?")


@dataclass
class Closing:
    signature: List[str] = field(default_factory=list)
    date: Optional[str] = None
    note: Optional[str] = None
    attachments: List[str] = field(default_factory=list)
    copies_to: List[str] = field(default_factory=list)
    printed_by: Optional[str] = None
    printed_on: Optional[str] = None


def _names(text):
    return [name for name in _NAMES.split(text.rstrip("。. \u3000")) if name]


def _record_block(rest, closing, warn):
    while rest:
        paragraph = rest[-1]
        text = paragraph.text
        printed = printed_line(text)
        copies = _COPIES.match(text)
        if printed and closing.printed_by is None:
            closing.printed_by, closing.printed_on = printed
            warn(paragraph, "taken for the record block's printing authority and date")
        elif copies and not closing.copies_to:
            closing.copies_to = _names(copies.group(1))
            warn(paragraph, "taken for the record block's copies (抄送)")
        elif _RULE.match(text) and (closing.printed_by or closing.copies_to):
            warn(paragraph, "a line drawn with characters dropped: the record block draws its own")
        else:
            return
        rest.pop()


def may_sign(text):
    """Whether a line can be a signature's: short, ending in no punctuation,
    no heading number, attachment list, date or parenthesis."""
    return (0 < len(text) <= SIGNATURE_LENGTH and not text.endswith(_SENTENCE_END) and typed_number(text) is None
            and not _ATTACHMENTS.match(text) and draft_date(text) is None and not text.startswith(("（", "(")))


def _signature(rest, closing, warn):
    note = _NOTE.match(rest[-1].text) if rest else None
    if note and len(rest) > 1 and draft_date(rest[-2].text):
        closing.note = note.group(1)
        warn(rest.pop(), "taken for the note (附注) under the date")
    date = draft_date(rest[-1].text) if rest else None
    if date is None:
        return
    closing.date = date
    paragraph = rest.pop()
    if date != paragraph.text:
        warn(paragraph, "the date %s written %s" % (paragraph.text, date))
    lines = []
    while rest and len(lines) < SIGNATURE_LINES and may_sign(rest[-1].text):
        lines.insert(0, rest.pop())
    for paragraph in lines:
        warn(paragraph, "taken for the signature")
    closing.signature = [paragraph.text for paragraph in lines]


def _attachments(rest, closing, warn):
    start = next((i for i in range(len(rest) - 1, -1, -1) if _ATTACHMENTS.match(rest[i].text)), None)
    if start is None or len(rest) - start > ATTACHMENT_LINES or not all(p.is_text for p in rest[start:]):
        return  # a table or picture below is the document's, never a name
    names = []
    for index, paragraph in enumerate(rest[start:]):
        text = _ATTACHMENTS.match(paragraph.text).group(1) if index == 0 else paragraph.text
        number = _ARABIC_NUMBER.match(text)
        if number:
            names.append(text[number.end():])
        elif names:
            names[-1] += text
        elif text:
            names.append(text)
    names = [name for name in names if name]
    if not names:
        return
    for paragraph in rest[start:]:
        warn(paragraph, "taken for the attachment list (附件)")
    closing.attachments = names
    del rest[start:]


def take_closing(paragraphs, warn):
    """(the paragraphs before the closing, the Closing)."""
    rest = list(paragraphs)
    closing = Closing()
    _record_block(rest, closing, warn)
    _signature(rest, closing, warn)
    _attachments(rest, closing, warn)
    return rest, closing
