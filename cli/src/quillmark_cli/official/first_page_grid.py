"""The first page's lines on the grid of every other page: offices print
on both sides, and a line of the first page should back the same line of
the second. The head (masthead, or a format's) and the title are not
multiples of the body's line (a 45 pt mark line, 36 pt title lines, the red
line's border), so the last empty line above the title is made longer or
shorter, by less than half a line, until the body's first line falls on a
line of the grid. The mark stays 35 mm down (its position is the
standard's) and the title stays within half a line of two lines under the
number."""

from quillmark_cli.official.formats import format_of, head_height
from quillmark_cli.official.masthead import RED_LINE_EIGHTHS, red_line_space
from quillmark_cli.official.wordml import child, insert_in_order, qn


def keep_title_lines(title_paragraphs):
    """The title's lines as its style spaces them, off the grid: LibreOffice
    would otherwise round each 36 pt line and its spacing to whole lines of
    the grid, where Word keeps an exact spacing as it is."""
    for paragraph in title_paragraphs:
        properties = child(paragraph, "pPr")
        if properties.find(qn("w:snapToGrid")) is None:
            insert_in_order(properties, "snapToGrid", val=0)


def grid_pad(geometry, official, title, title_paragraphs):
    """The twips to add to the head's last empty line (negative: to take
    from it) so that the body's first line stands on the grid; `title` is
    the title's style facts (or None) and `title_paragraphs` its
    paragraphs."""
    height = head_height(geometry, official) + _red_line_height(official)
    if title is not None:
        for paragraph in title_paragraphs:
            lines = 1 + len(paragraph.findall(".//" + qn("w:br")))
            height += lines * (title.line or int(title.size * 20 * 1.25)) + title.before + title.after
    if not height:
        return 0
    off = height % geometry.line
    return -off if off < geometry.line / 2 else geometry.line - off


def title_on_grid(geometry, title, title_paragraphs):
    """Without a head, the space under the title longer or shorter (by less
    than half a line) so that the body's first line stands on the grid."""
    if title is None or not title_paragraphs:
        return
    pad = grid_pad(geometry, {}, title, title_paragraphs)
    if pad:
        spacing = child(child(title_paragraphs[-1], "pPr"), "spacing")
        spacing.set(qn("w:after"), str(max(title.after + pad, 0)))


def _red_line_height(official):
    """What the red line under the number adds to its paragraph: the
    border's distance and its width."""
    if format_of(official) not in ("document", "minutes") or not (official.get("number") or official.get("signer")):
        return 0
    return red_line_space() * 20 + RED_LINE_EIGHTHS * 20 // 8
