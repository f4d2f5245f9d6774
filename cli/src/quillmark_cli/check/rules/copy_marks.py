"""Where the copy number, secrecy and urgency stand (7.2.1–7.2.3): flush
with the text block's left edge (顶格), the copy number (six digits) on the
block's first line, secrecy (with its period in Arabic numerals) and
urgency under it, one a line, in that order top-down. In a letter (10.1)
they stand under the first red double line instead, so only their order,
lines and left edge are asked there. Read from the printed lines of page 1
above the mark (a letter: above the title); their face and size are the
masthead's rule."""

import re

from quillmark_cli.check import figures as f
from quillmark_cli.check import patterns
from quillmark_cli.check.rules.title_lines import title_lines

LEFT_TOLERANCE = 0.25  # of a character
LINE_TOLERANCE = 1.5  # mm between consecutive marks and one line pitch
COPY_DIGITS = 6  # 7.2.1: 一般用6位3号阿拉伯数字
FIRST_LINE_REACH = 0.5  # of a line: the copy number's glyphs start within the block's first line
REACH = 4  # lines from the block's top they may stand on where no title shows where the masthead ends
DIGITS = re.compile(r"\s*\d{1,9}\s*")  # a copy number, of six digits or not
CHINESE_PERIOD = re.compile(r"★\s*[〇零○一二三四五六七八九十]")  # 保密期限 in Chinese numerals


def rules(subject):
    return [_place(subject)]


def _kind(text):
    if DIGITS.fullmatch(text):
        return 0
    if patterns.SECRECY.match(text):
        return 1
    if patterns.URGENCY.match(text):
        return 2
    return None


def _place(subject):
    page = subject.rendered.pages[0]
    mark = subject.pages.mark
    if mark is not None and subject.kind != "letter":
        above = mark.top
    else:  # a letter has them under its mark (the number beside the first), a document without a mark at the top
        title = title_lines(subject)
        above = title[0].top if title else f.TOP + REACH * f.LINE_PITCH
    found = [(line, _kind(line.text)) for line in page.lines if line.top < above and _kind(line.text) is not None]
    if not found:
        return subject.judge.absent("copy-marks")
    kinds = [kind for _, kind in found]
    ordered = kinds == sorted(set(kinds))
    lefts = [(line.left - f.LEFT) / f.CHAR_3 for line, _ in found]
    flush = all(abs(left) <= LEFT_TOLERANCE for left in lefts)
    tops = [line.top for line, _ in found]
    one_a_line = all(abs(b - a - f.LINE_PITCH) <= LINE_TOLERANCE for a, b in zip(tops, tops[1:]))
    first = tops[0] - f.TOP
    on_first_line = subject.kind == "letter" or kinds[0] != 0 or -0.5 <= first < FIRST_LINE_REACH * f.LINE_PITCH
    arabic = not any(CHINESE_PERIOD.search(line.text) for line, _ in found)
    six = all(len(line.text.strip()) == COPY_DIGITS for line, kind in found if kind == 0)
    ok = ordered and flush and one_a_line and on_first_line and arabic and six
    return subject.page("copy-marks", ok, "copy-marks", text=" / ".join(line.text for line, _ in found),
                        left=max(lefts, key=abs), top=first, ordered=ordered and one_a_line)
