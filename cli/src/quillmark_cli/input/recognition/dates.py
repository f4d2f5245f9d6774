"""A date as a draft writes it at the end of a notice: 2026年12月13日,
2026-12-13, 2026.12.13, 2026/12/13 or in Chinese numerals, 二〇二六年十二月十三日;
spaces inside are allowed. Read to the form the standard writes,
2026年12月13日."""

import datetime
import re

from quillmark_cli.input.dates import calendar_problem, written_date
from quillmark_cli.input.recognition.numbers import chinese_value

_YEAR_DIGITS = "〇一二三四五六七八九"
_DIGITS = "[0-9０-９]"
_ARABIC = re.compile(r"(%s{4})\s*(?:年\s*(%s{1,2})\s*月\s*(%s{1,2})\s*日|[-./](%s{1,2})[-./](%s{1,2}))\Z" %
                     ((_DIGITS,) * 5))
_CHINESE = re.compile(r"([〇零一二三四五六七八九]{4})\s*年\s*([一二三四五六七八九十]{1,3})\s*月\s*"
                      r"([一二三四五六七八九十]{1,3})\s*日\Z")


def _number(text):
    return int(text.translate({0xFF10 + i: 0x30 + i for i in range(10)}))


def draft_date(text):
    """The date `text` is, written 2026年12月13日, or None."""
    text = text.strip(" \t\u3000")
    found = _ARABIC.match(text)
    if found:
        year, month, day = _number(found.group(1)), found.group(2) or found.group(4), found.group(3) or found.group(5)
        month, day = _number(month), _number(day)
    else:
        found = _CHINESE.match(text)
        if not found:
            return None
        year = int("".join(str(_YEAR_DIGITS.index("〇" if c == "零" else c)) for c in found.group(1)))
        month, day = chinese_value(found.group(2)), chinese_value(found.group(3))
    if calendar_problem(year, month, day) is not None:
        return None
    return written_date(datetime.date(year, month, day))


_PRINTED = re.compile(r"(.+?)[\s\u3000]+(\S.*?)[\s\u3000]*印发\Z")


def printed_line(text):
    """(printing authority, date) of a record block's last line
    ("某市人民政府办公室  2026年12月13日印发"), or None."""
    found = _PRINTED.match(text.strip(" \t\u3000"))
    if not found:
        return None
    date = draft_date(found.group(2))
    return (found.group(1).strip(" \t\u3000"), date) if date else None
