"""A title on several lines (7.3.1: 回行时词意完整，排列对称，长短适宜，
梯形或菱形): each line centred; the lines' lengths a trapezoid (each no longer
than the one above, or none shorter) or a diamond (longer to the middle,
shorter after), never an hourglass; no line of one or two characters; no
line that starts with closing punctuation or ends with opening punctuation,
and no run of Latin letters or numerals broken across lines. Whether a
break falls between words of Chinese is not told by the page: those parts
alone are measured, on page 1's lines set in the title's size."""

from quillmark_cli.check import figures as f
from quillmark_cli.check.rules.body import CENTRE_TOLERANCE, TITLE_HEIGHT

OPENING = "（《〈“‘【〔「『(["
CLOSING = "）》〉”’】〕」』)]、，。；：！？,.;:!?"
EQUAL = 0.6  # of a character: lines this close in length count as equally long
MASTHEAD_HEIGHT = 13.0  # mm: taller lines are the mark's


def rules(subject):
    return [_balance(subject)]


def title_lines(subject):
    """Page 1's consecutive lines set in a title's size, under the masthead."""
    above = subject.pages.number or subject.pages.mark
    lines, started = [], False
    for line in subject.rendered.pages[0].lines:
        if above is not None and line.top <= above.bottom:
            continue
        tall = TITLE_HEIGHT < line.bottom - line.top <= MASTHEAD_HEIGHT
        if tall:
            lines.append(line)
            started = True
        elif started:
            break
    return lines


def _shape(widths):
    """Whether the lengths make a trapezoid or a diamond."""
    steps = [0 if abs(b - a) <= EQUAL else (1 if b > a else -1) for a, b in zip(widths, widths[1:])]
    moves = [step for step in steps if step]
    # Rising then falling (or only one of them): never falling and then rising again.
    return all(not (a < 0 < b) for a, b in zip(moves, moves[1:]))


def _breaks(lines):
    """The first break that splits what belongs together, or ''."""
    for upper, lower in zip(lines, lines[1:]):
        end, start = upper.text.rstrip()[-1:], lower.text.lstrip()[:1]
        if start in CLOSING or end in OPENING or (end.isascii() and end.isalnum() and start.isascii()
                                                   and start.isalnum()):
            return end + "|" + start
    return ""


def _balance(subject):
    lines = title_lines(subject)
    if len(lines) < 2:
        return subject.judge.absent("title-lines", "one-line" if lines else "absent")
    widths = [line.right - line.left for line in lines]
    counts = [width / f.SIZE_2_CHAR for width in widths]
    offset = max((line.middle - (f.LEFT + f.BLOCK_RIGHT) / 2 for line in lines), key=abs)
    broken = _breaks(lines)
    ok = (_shape(counts) and min(counts) >= f.TITLE_SHORTEST_LINE - EQUAL and not broken
          and abs(offset) <= CENTRE_TOLERANCE)
    return subject.page("title-lines", ok, "title-lines", count=len(lines),
                        lengths=" / ".join("%.1f" % count for count in counts), offset=offset, broken=broken or "–")
