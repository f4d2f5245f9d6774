"""Page numbers on a landscape page (8: a table set landscape on A4 keeps
its page number where the other pages have theirs; the table's head
towards the binding edge on odd pages, towards the outer edge on even
ones). Either way the sheet is turned so that the table's head lies to the
left, and the sheet's foot is then the landscape page's left edge: the
number stands along that edge (turned with the page), its 一字线 7 mm
beyond the text block as on a portrait page, near the page's bottom on an
odd page (the sheet's right) and near its top on an even one (the sheet's
left), one character in. Which way a printer turns the page is not in
the PDF: the number's place is measured, the head's side is not."""

from quillmark_cli.check import figures as f
from quillmark_cli.check import patterns

EDGE_TOLERANCE = 1.0  # mm, between the number's middle and where the 一字线 belongs
SIDE_TOLERANCE = 0.5  # of a 4号 character


def rules(subject):
    return [_numbers(subject)]


def expected(page):
    """Where a landscape page's number belongs: the middle of its line
    across the page (mm from the left edge), and its end along it (mm
    from the top: its lower end on an odd page, its upper end on an even
    one)."""
    across = f.PAGE_HEIGHT - f.BLOCK_BOTTOM - f.DASH_UNDER_BLOCK
    along = f.BLOCK_RIGHT - f.PAGE_NUMBER_IN * f.CHAR_4 if page.number % 2 else f.LEFT + f.PAGE_NUMBER_IN * f.CHAR_4
    return across, along


def _numbers(subject):
    pages = [page for page in subject.rendered.pages if page.landscape]
    if not pages:
        return subject.judge.absent("landscape-numbers", "no-landscape")
    measured = [_measure(page) for page in pages]
    ok, key, values = next((m for m in measured if not m[0]), measured[0])
    return subject.page("landscape-numbers", ok, key, **values)


def _measure(page):
    """(ok, measurement, figures) for one landscape page."""
    number = next((line for line in page.lines if patterns.PAGE_NUMBER.fullmatch(line.text)), None)
    if number is None:
        return False, "landscape-unnumbered", {"page": page.number}
    if number.bottom - number.top < number.right - number.left:  # set across the page: at its foot or head
        return False, "landscape-across", {"page": page.number, "left": number.left, "top": number.top}
    across, along = expected(page)
    middle = (number.left + number.right) / 2
    off = ((number.bottom if page.number % 2 else number.top) - along) / f.CHAR_4
    ok = abs(middle - across) <= EDGE_TOLERANCE and abs(off) <= SIDE_TOLERANCE
    return ok, "landscape-along", {"page": page.number, "edge": middle, "off": off}
