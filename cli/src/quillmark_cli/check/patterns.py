"""The text forms that tell what a paragraph or a printed line is, where no
style says it: dates, heading numbers, the document number, the record
block's lines, page numbers."""

import re

_NUMERAL = "〇零○一二三四五六七八九十"
DATE = re.compile(r"\s*(\d{4}|[%s]{4})\s*年\s*(\S{1,3}?)\s*月\s*(\S{1,3}?)\s*日\s*" % _NUMERAL)
ARABIC_DATE = re.compile(r"\s*[1-9]\d{3}年[1-9]\d?月[1-9]\d?日\s*")
# Heading numbers of the four levels of 7.3.3, and the faces the standard gives them.
LEVELS = (
    (re.compile(r"\s*[一二三四五六七八九十百]+、"), "黑体"),
    (re.compile(r"\s*[（(][一二三四五六七八九十百]+[）)]"), "楷体"),
    (re.compile(r"\s*\d+[.．](?!\d)"), "仿宋"),
    (re.compile(r"\s*[（(]\d+[）)]"), "仿宋"),
)
NUMBER = re.compile(r".*[〔\[［(（]\s*(\d+)\s*[〕\]］)）]\s*第?\s*(\d+)\s*号")
NUMBER_FORM = re.compile(r".*〔[1-9]\d{3}〕[1-9]\d*号")
COPY_NUMBER = re.compile(r"\s*\d{6}\s*($|\t)")  # 份号 (7.2.1)
SECRECY_URGENCY = re.compile(r"\s*(绝\s*密|机\s*密|秘\s*密|特\s*急|加\s*急)")  # 7.2.2, 7.2.3
SECRECY = re.compile(r"\s*(绝\s*密|机\s*密|秘\s*密)")  # 7.2.2, with its period after ★
URGENCY = re.compile(r"\s*(特\s*急|加\s*急)\s*$")  # 7.2.3
ORDER_NUMBER = re.compile(r"\s*第\s*\d+\s*[号期]\s*")
ATTACHMENT_LIST = re.compile(r"\s*附\s*件\s*[：:]")
ATTACHMENT_HEADING = re.compile(r"\s*附\s*件\s*\d*\s*")
NOTE = re.compile(r"\s*[（(].*[）)]\s*")
COPIES = re.compile(r"\s*抄\s*送\s*[：:]")
PRINTED = re.compile(r".*印\s*发\s*$")
PARTICIPANTS = re.compile(r"\s*(出\s*席|请\s*假|列\s*席)\s*[：:]")  # the minutes' lists of people (10.3)
PAGE_NUMBER = re.compile(r"\s*[—－―\-–]\s*(\d+)\s*[—－―\-–]\s*")
FINAL_PUNCTUATION = "。，、；：.,;:"


def level_of(text):
    """The heading level (0–3) `text`'s number says, or None."""
    for level, (pattern, _) in enumerate(LEVELS):
        if pattern.match(text):
            return level
    return None


def format_of_mark(mark):
    """The format a mark names: an order's ends in 令 (10.2), minutes' in
    纪要 (10.3); a letter is told by its red lines, not its mark."""
    mark = mark.strip()
    if mark.endswith("令"):
        return "order"
    if mark.endswith("纪要"):
        return "minutes"
    return "common"
