"""The letter, order and minutes formats (10.1–10.3), in what they add to
the common format: the letter's red double lines, 4 mm under the mark and
20 mm above the page's bottom, 170 mm wide, and no page number on its
first page; the minutes' 出席/请假/列席 in 3号黑体. The order's and minutes'
marks are placed by the masthead's rule."""

from quillmark_cli.check import figures as f
from quillmark_cli.check import patterns

LINE_TOLERANCE = 0.6  # mm


def rules(subject):
    if subject.kind == "letter":
        return [_letter_lines(subject), _letter_first_page(subject)]
    if subject.kind == "minutes" and subject.file is not None:
        return [_participants(subject)]
    return []


def _letter_lines(subject):
    mark = subject.pages.mark
    ink = subject.rendered.bands(1, "red", mark.top - 3, mark.bottom + 12)
    lines = [band for band in ink if band.height < 1.5 and band.top > mark.top]
    foot = [band for band in subject.rendered.bands(1, "red", f.PAGE_HEIGHT - 40) if band.height < 1.5]
    if not lines or not foot:
        return subject.page("letter-lines", False, "no-red-line")
    under = lines[0].top - ink[0].bottom
    above = f.PAGE_HEIGHT - foot[-1].bottom
    ok = (abs(under - f.LETTER_LINE_UNDER_MARK) <= LINE_TOLERANCE
          and abs(above - f.LETTER_FOOT_LINE_ABOVE_PAGE_BOTTOM) <= LINE_TOLERANCE
          and all(abs(band.width - f.LETTER_LINE_WIDTH) <= f.RULE_WIDTH_TOLERANCE for band in lines + foot))
    return subject.page("letter-lines", ok, "letter-lines", under=under, above=above, width=lines[0].width)


def _letter_first_page(subject):
    return subject.page("letter-first-page", 1 not in subject.pages.page_numbers, "first-page",
                        numbered=1 in subject.pages.page_numbers)


def _participants(subject):
    found = [p for p in subject.package.paragraphs if patterns.PARTICIPANTS.match(p.text)]
    if not found:
        return subject.judge.absent("minutes-participants")
    wrong = [p for p in found if "黑" not in p.face or p.size != f.SIZE_3]
    sample = wrong[0] if wrong else found[0]
    return subject.judge.file("minutes-participants", not wrong, "face-size", face=sample.face, size=sample.size)
