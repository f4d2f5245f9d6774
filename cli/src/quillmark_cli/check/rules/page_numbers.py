"""Page numbers (7.5): 4号 half-width 宋体 Arabic numerals with a 一字线 each
side, "— 1 —"; on odd pages one character in from the block's right edge,
on even pages one in from its left; the 一字线 7 mm under the block's
bottom edge. A letter's first page has none (10.1); the record block's
page, and a blank page before it, may have none (7.4)."""

from quillmark_cli.check import figures as f
from quillmark_cli.check import patterns

DASH_TOLERANCE = 0.5  # mm
SIDE_TOLERANCE = 0.3  # of a 4号 character


def rules(subject):
    return [_form(subject), _sides(subject), _dash(subject)]


def _form(subject):
    if subject.package is None:
        return subject.judge.absent("page-number-form", "pdf-only")
    footers = dict(zip(subject.package.footer_kinds, subject.package.footers))
    numbered = {kind: p for kind, p in footers.items() if patterns.PAGE_NUMBER.fullmatch(p.text)}
    if not footers:
        return subject.judge.file("page-number-form", False, "no-page-numbers")
    odd = numbered.get("default")
    even = numbered.get("even") if subject.package.even_and_odd else odd
    if odd is None or even is None:
        sample = next(iter(footers.values()))
        return subject.judge.file("page-number-form", False, "footer-text", text=sample.text)
    ok = all(p.size == f.SIZE_4 and ("宋" in p.face or "song" in p.face.lower()) for p in (odd, even))
    ok = ok and odd.alignment == "right" and abs(odd.right - f.CHAR_4) < SIDE_TOLERANCE * f.CHAR_4
    ok = ok and even.alignment == "left" and abs(even.start - f.CHAR_4) < SIDE_TOLERANCE * f.CHAR_4
    return subject.judge.file("page-number-form", ok, "footers", face=odd.face, size=odd.size,
                              odd=odd.alignment, even=even.alignment)


def _sides(subject):
    numbers = subject.pages.page_numbers
    if not numbers:
        return subject.judge.absent("page-number-position")
    wrong = []
    for page, line in sorted(numbers.items()):
        if page % 2:
            gap = (f.BLOCK_RIGHT - line.right) / f.CHAR_4
        else:
            gap = (line.left - f.LEFT) / f.CHAR_4
        if abs(gap - f.PAGE_NUMBER_IN) > SIDE_TOLERANCE:
            wrong.append((page, gap))
    page, gap = wrong[0] if wrong else (min(numbers), None)
    if gap is None:
        line = numbers[page]
        gap = ((f.BLOCK_RIGHT - line.right) if page % 2 else (line.left - f.LEFT)) / f.CHAR_4
    return subject.page("page-number-position", not wrong, "sides", page=page, gap=gap, count=len(numbers))


def _dash(subject):
    numbers = subject.pages.page_numbers
    if not numbers:
        return subject.judge.absent("page-number-dash")
    page, line = min(numbers.items())
    # The first glyph is the dash: the thin band of ink at its left.
    strokes = [band for band in subject.rendered.bands(page, "dark", line.top - 1, line.bottom + 1, line.left - 0.5,
                                                       line.left + 0.8 * f.CHAR_4) if band.height < 0.8]
    if not strokes:
        return subject.judge.absent("page-number-dash")
    dash = max(strokes, key=lambda band: band.width)
    under = (dash.top + dash.bottom) / 2 - f.BLOCK_BOTTOM
    return subject.page("page-number-dash", abs(under - f.DASH_UNDER_BLOCK) <= DASH_TOLERANCE, "dash",
                        under=under, page=page)
