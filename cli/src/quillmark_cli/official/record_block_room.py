"""The record block kept on the text's last page. Where the block alone
spills onto a page after the text, a clerk tightens it rather than print a
sheet for it (7.3.5.5 of the standard allows the line spacing to be
adjusted): its rows, on the body's line pitch (28.95 pt on the standard
page), close up to TIGHT_LINE, 1.35 times its 4号 size (18.9 pt, the
glyphs still 4.9 pt apart), so that its usual three rows (copies,
printing authority and date) take two lines of the body. The body's lines
are never tightened: every page keeps its 22 lines on the grid, so that
pages printed on both sides back each other, and the closing goes to a
page with text as closing_together keeps it.

The limit this sets: a block of n rows gains n × 10.05 pt (3.5 mm a row,
10.6 mm for three), so it comes back to the text's page only when it
overflows it by less than that: where the page's room is whole lines of
the grid, by one line's room for a block of three rows or more, and not
at all for one or two rows (whose gain is less than a line); where it is
not (a letter's first page, whose letterhead is placed by the millimetre;
a page with a table or a picture), whenever the room left holds the
closed-up rows. Which
page the block falls on is known only once the document is laid out into
pages: the caller renders the package, sees that its last page holds the
block alone (`block_text` is what it prints), and renders
`tightened(package)`, keeping it where it has a page fewer (see
output/pdf/pagination)."""

from quillmark_cli.official.figures import SIZE_4, points_to_twips
from quillmark_cli.official.parts import Parts
from quillmark_cli.official.record_block_page import record_block_of
from quillmark_cli.official.wordml import qn

TIGHT_LINE = points_to_twips(1.35 * SIZE_4)  # a row's exact height when tightened: three rows in two body lines


def block_text(package):
    """The record block's text as printed, without white space, or None
    where the package has none."""
    block = record_block_of(Parts(package))
    if block is None:
        return None
    return "".join("".join(block.itertext()).split())


def tightened(package):
    """`package` with its record block's rows at TIGHT_LINE (the package
    unchanged where it has no record block)."""
    parts = Parts(package)
    block = record_block_of(parts)
    if block is None:
        return package
    for spacing in block.iter(qn("w:spacing")):
        if spacing.get(qn("w:lineRule")) == "exact":
            spacing.set(qn("w:line"), str(min(int(spacing.get(qn("w:line"))), TIGHT_LINE)))
    parts.changed(parts.main)
    return parts.write()
