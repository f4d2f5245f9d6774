"""Typed heading numbers, the four levels a clerk types: "一、", "（一）",
"1." (also "1．" and "1、") and "（1）", half- or full-width, with or without
spaces inside. A number is read to its value, so that a heading whose typed
number differs from its place can be told."""

import re

CHINESE_DIGITS = "〇零一二三四五六七八九"
_CHINESE = "[一二三四五六七八九十百零〇两]+"
# Arabic heading numbers go to two digits: "2026." is a year, "1.5" a figure.
_ARABIC = r"[0-9０-９]{1,2}"
LEVELS = (
    (1, re.compile(r"(%s)[ \u3000]*[、，,．.][ \u3000]*" % _CHINESE)),
    (2, re.compile(r"[（(][ \u3000]*(%s)[ \u3000]*[）)][ \u3000]*" % _CHINESE)),
    (3, re.compile(r"(%s)[ \u3000]*(?:[．、]|\.(?![0-9]))[ \u3000]*" % _ARABIC)),
    (4, re.compile(r"[（(][ \u3000]*(%s)[ \u3000]*[）)][ \u3000]*" % _ARABIC)),
)


def chinese_value(text):
    """The value of a Chinese numeral up to 999 (一, 十二, 二十, 一百零三)."""
    value, digit = 0, 0
    for character in text:
        if character in "十百":
            value += (digit or 1) * (10 if character == "十" else 100)
            digit = 0
        elif character == "两":
            digit = 2
        else:
            digit = max(0, CHINESE_DIGITS.index(character) - 1)
    return value + digit


def arabic_value(text):
    return int(text.translate({0xFF10 + i: 0x30 + i for i in range(10)}))


def typed_number(text):
    """(level, value, length of the number with its spaces) of the heading
    number `text` begins with, or None. Text must follow the number: a
    number alone is not a heading."""
    for level, pattern in LEVELS:
        found = pattern.match(text)
        if found and found.end() < len(text):
            digits = found.group(1)
            value = chinese_value(digits) if level in (1, 2) else arabic_value(digits)
            return level, value, found.end()
    return None


def label_level(label):
    """The level of the number automatic numbering shows ("一、" -> 1), or
    None."""
    found = typed_number(label + "x") if label else None
    return found[0] if found else None


def shown_number(level, value):
    """A heading number as the document shows it at `level`."""
    if level in (1, 2):
        words = chinese_numeral(value)
        return "%s、" % words if level == 1 else "（%s）" % words
    return "%d." % value if level == 3 else "（%d）" % value


def chinese_numeral(value):
    """1 -> 一, 10 -> 十, 12 -> 十二, 20 -> 二十, 105 -> 一百零五; from 1000 on,
    Arabic numerals (no heading of a notice counts so far)."""
    digits = "零一二三四五六七八九"
    if value >= 1000:
        return str(value)
    if value < 10:
        return digits[value]
    if value < 20:
        return "十" + (digits[value - 10] if value % 10 else "")
    if value < 100:
        return digits[value // 10] + "十" + (digits[value % 10] if value % 10 else "")
    rest = value % 100
    head = digits[value // 100] + "百"
    if not rest:
        return head
    # Under a hundred, ten is counted: 一百一十, not 一百十.
    return head + ("零" + digits[rest] if rest < 10 else ("一" if rest < 20 else "") + chinese_numeral(rest))
