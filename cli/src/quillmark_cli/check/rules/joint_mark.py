"""A joint mark's arrangement (7.2.4): the authorities' names one under
another, the lead authority's first; 文件, where the mark has it, to the
right of the names and centred vertically on them; the whole mark centred
on the text block and no wider than it. Measured on page 1's printed lines
(set larger than anything else) above the document number; which authority
leads is the writer's to know, not the page's."""

from quillmark_cli.check import figures as f
from quillmark_cli.check.page_roles import MARK_HEIGHT

CENTRE_TOLERANCE = 1.5  # mm between 文件's middle and the names', and the mark's and the block's
EDGE_TOLERANCE = 0.5  # mm the mark may pass the block's sides
STACKED = 0.7  # of a name's height: each name at least this far under the one above


def rules(subject):
    return [_arrangement(subject)]


def _arrangement(subject):
    mark = subject.pages.mark
    if mark is None:
        return subject.judge.absent("joint-mark")
    below = subject.pages.number.top if subject.pages.number is not None else mark.bottom + 3 * MARK_HEIGHT
    tall = [line for line in subject.rendered.pages[0].lines
            if mark.top - 1 <= line.top < below and line.bottom - line.top > MARK_HEIGHT]
    word = [line for line in tall if line.text.strip() == "文件"]
    names = [line for line in tall if line not in word]
    if len(names) < 2:
        return subject.judge.absent("joint-mark", "single-authority")
    stacked = all(b.top - a.top >= STACKED * (a.bottom - a.top) for a, b in zip(names, names[1:]))
    left, right = min(line.left for line in tall), max(line.right for line in tall)
    within = left >= f.LEFT - EDGE_TOLERANCE and right <= f.BLOCK_RIGHT + EDGE_TOLERANCE
    centre = (left + right) / 2 - (f.LEFT + f.BLOCK_RIGHT) / 2
    offset = 0.0
    beside = True
    if word:
        names_middle = (names[0].top + names[-1].bottom) / 2
        offset = (word[0].top + word[0].bottom) / 2 - names_middle
        beside = word[0].left > max(line.right for line in names)
    ok = stacked and within and beside and abs(offset) <= CENTRE_TOLERANCE and abs(centre) <= CENTRE_TOLERANCE
    return subject.page("joint-mark", ok, "joint-mark", count=len(names), stacked=stacked,
                        word="文件" if word else "–", offset=offset, width=right - left, centre=centre)
