"""Page numbers on a landscape page (8: a table set landscape on A4 keeps
its page number where the other pages have theirs; its head towards the
binding edge on odd pages, towards the outer edge on even ones).

Either way the sheet as bound has the table's head at its left, which is
the landscape page's top (see landscape), and its foot is the landscape
page's left edge. So the number stands along that edge, turned with the
sheet (turned a quarter clockwise, read top-down), as it stands on a
portrait page: its 一字线 PAGE_NUMBER_GAP_MM (7 mm) beyond the text block,
one character (4号) in from the block's end at the sheet's right on odd
pages (the landscape page's lower end) and at its left on even ones (the
upper end), or in the middle with centred numbers.

The number is a VML text box (see drawing.vml_text_box) in the landscape
section's own footers (one for odd pages, one for even ones), placed from
the page's edges, holding the PAGE field, so that numbering runs on
through the section; the footers' own line stays empty, as tall as a
numbered one (see page_numbers).
"""

from lxml import etree

from quillmark_cli.official.container import Member
from quillmark_cli.official.drawing import vml_text_box
from quillmark_cli.official.figures import twips
from quillmark_cli.official.page_numbers import LINE, PAGE_NUMBER_GAP_MM, footer_tree, number_paragraph
from quillmark_cli.official.parts import FOOTER, FOOTER_CONTENT_TYPE
from quillmark_cli.official.wordml import child, insert_in_order, qn, serialize

# How far into a turned line (from its top, the side its glyphs' tops
# face) the 一字线's middle stands, in lines: a turned line sets its
# glyphs lower than a line across does (0.54 there; see page_numbers), as
# measured on LibreOffice's page (Word's and WPS's were not at hand).
TURNED_DASH_FROM_LINE_TOP = 0.675
# The numbers' text boxes' z-order (VML z-index), above the main
# document's drawings (the seal, a letter's shapes), which count from 1.
Z_INDEX = 0x4000
# Which end of the edge each footer's number stands at: the sheet's
# right (the lower end) on odd pages, its left (the upper end) on even
# ones; "right" and "left" are the ends of the number's turned line.
_SIDES = {"standard": (("default", "right"), ("even", "left")), "center": (("default", "center"),)}


def number_landscape_pages(parts, section, style):
    """Gives the landscape `section` (its margins already turned) footers
    of its own with its page numbers along its left edge (`style`:
    "standard", "center" or None for none): a footer of every kind the
    portrait section had, or none where it had none."""
    references = section.findall(qn("w:footerReference"))
    for reference in references:
        section.remove(reference)
    if style is None or not references:
        return
    for kind, side in _SIDES[style]:
        name = parts.next_name("word/footer%d.xml")
        identifier = parts.add_part(name, FOOTER_CONTENT_TYPE, FOOTER)
        footer = footer_tree(None)
        footer.find(qn("w:p")).append(_number_box(section, side, Z_INDEX + int(name[len("word/footer"):-4])))
        parts.set_member(name, Member(FOOTER, 0, data=serialize(footer)).compressed())
        insert_in_order(section, "footerReference", type=kind, r_id=identifier)


def _number_box(section, side, number):
    """The text box for the number at `side`: one line wide, its line's top
    facing the text block, as long as the block is high."""
    size, margins = child(section, "pgSz"), child(section, "pgMar")
    left, top, bottom = (int(margins.get(qn("w:" + edge))) for edge in ("left", "top", "bottom"))
    length = int(size.get(qn("w:h"))) - top - bottom
    # The line's top faces the text block (the page's left margin wide).
    across = left - twips(PAGE_NUMBER_GAP_MM) + int(round(TURNED_DASH_FROM_LINE_TOP * LINE)) - LINE
    paragraph = etree.tostring(number_paragraph(side), encoding="unicode")
    return vml_text_box(number, LINE, length, across, top, [paragraph], direction="vert")
