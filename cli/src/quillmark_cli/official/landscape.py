"""Landscape pages for tables too wide for the text block: a section of its
own, the page turned (w:orient="landscape", width and height exchanged)
and its margins turned with it, so that the text block is the portrait
one lying on its side (225 mm by 156 mm on A4): the portrait page's left
margin, at the binding edge, becomes the top, where the table's head is.
The section has footers of its own, with the page numbers along the
page's left edge, the sheet's foot (see landscape_numbers); the text goes
on in portrait after it.

A section ends with the paragraph that carries its w:sectPr: the text
before the table ends the portrait section (or an empty paragraph does),
and the empty line after the table ends the landscape one. Only the first
section of a document keeps a first page of its own (w:titlePg, a letter's
first page without a number).
"""

import copy

from quillmark_cli.official.figures import points_to_twips, twips
from quillmark_cli.official.landscape_numbers import number_landscape_pages
from quillmark_cli.official.page_numbers import PAGE_NUMBER_GAP_MM, PAGE_NUMBER_SIZE
from quillmark_cli.official.page_setup import HEADER_DISTANCE_MM
from quillmark_cli.official.paragraphs import layout_paragraph
from quillmark_cli.official.wordml import child, element, insert_in_order, paragraph_properties, qn


def landscape_width(geometry):
    """The text block's width on a landscape page, in twips: the portrait
    block's height."""
    return geometry.height


def put_on_landscape_page(parts, body, first, last, geometry, numbers):
    """Puts the body's children from `first` to `last`, a paragraph (lxml
    elements, in order), on a landscape page of their own, numbered as
    `numbers` says (the page's page_numbers: "standard", "center" or
    None)."""
    section = body.find(qn("w:sectPr"))
    previous = first.getprevious()
    if previous is None or previous.tag != qn("w:p") or previous.find(".//" + qn("w:sectPr")) is not None:
        previous = element(layout_paragraph(geometry.line))
        first.addprevious(previous)
    insert_in_order(paragraph_properties(previous), copy.deepcopy(section))
    turned = _turned(section)
    number_landscape_pages(parts, turned, numbers)
    insert_in_order(paragraph_properties(last), turned)


def _turned(section):
    """A copy of the portrait `section` on its side."""
    turned = copy.deepcopy(section)
    size, margins = child(turned, "pgSz"), child(turned, "pgMar")
    width, height = size.get(qn("w:w")), size.get(qn("w:h"))
    size.set(qn("w:w"), height)
    size.set(qn("w:h"), width)
    size.set(qn("w:orient"), "landscape")
    top, bottom, left, right = (int(margins.get(qn("w:" + side))) for side in ("top", "bottom", "left", "right"))
    # Turned a quarter clockwise: the binding edge (left) to the top.
    for side, value in (("top", left), ("right", top), ("bottom", right), ("left", bottom)):
        margins.set(qn("w:" + side), str(value))
    margins.set(qn("w:header"), str(min(twips(HEADER_DISTANCE_MM), left // 2)))
    footer_top = max(right - twips(PAGE_NUMBER_GAP_MM), 0)
    margins.set(qn("w:footer"), str(max(footer_top - points_to_twips(PAGE_NUMBER_SIZE), 0)))
    grid = turned.find(qn("w:docGrid"))
    if grid is not None:  # lines only: the table's cells are off the grid
        grid.attrib.pop(qn("w:charSpace"), None)
    insert_in_order(turned, "type", val="nextPage")
    return turned


def keep_first_page_to_the_first_section(body):
    """Takes the first page of its own (w:titlePg and its footer) from every
    section but the first."""
    sections = [found for found in body.iter(qn("w:sectPr"))]
    for section in sections[1:]:
        for item in section.findall(qn("w:titlePg")):
            section.remove(item)
        for reference in section.findall(qn("w:footerReference")):
            if reference.get(qn("w:type")) == "first":
                section.remove(reference)
