"""Tables and pictures put where the input had them: each placeholder
paragraph the input left for one (see input/objects) is replaced by the
table (see tables) or the picture (see pictures). A table too wide for the
text block goes on a landscape page of its own (see landscape). A
placeholder whose picture was left out (a file the service does not read)
is removed."""

import re

from quillmark_cli.input.objects import PLACEHOLDER, Picture
from quillmark_cli.official.figures import SIZE_4
from quillmark_cli.official.landscape import keep_first_page_to_the_first_section, landscape_width, \
    put_on_landscape_page
from quillmark_cli.official.paragraphs import layout_paragraph
from quillmark_cli.official.pictures import picture_elements
from quillmark_cli.official.tables import minimum_width, table_elements
from quillmark_cli.official.wordml import element, qn, text_of

_KEY = re.compile("^%s$" % re.escape(PLACEHOLDER).replace(re.escape("%s"), "(.+)"))


def place_objects(parts, body, geometry, objects, page):
    """Replaces the placeholders in `body` with `objects` ({key: Table,
    Picture or None}, see input/objects); `page` (a Page or None) gives
    the cells' size."""
    if not objects:
        return
    size = page.table_font_size if page is not None else SIZE_4
    landscape = False
    for paragraph in list(body.iterchildren(qn("w:p"))):
        found = _KEY.match(text_of(paragraph)) if paragraph.find(qn("w:r")) is not None else None
        if found is None or found.group(1) not in objects:
            continue
        item = objects.pop(found.group(1))
        if item is None:
            made = []
        elif isinstance(item, Picture):
            made = picture_elements(parts, item, geometry)
        else:
            turned = minimum_width(item, size) > geometry.width
            width = landscape_width(geometry) if turned else geometry.width
            made = table_elements(parts, item, width, geometry.line, size)
            if turned:
                made = made[1:]  # a page of its own needs no empty line above the table
            made.append(element(layout_paragraph(geometry.line)))  # the empty line after it
        for new in made:
            paragraph.addprevious(new)
        body.remove(paragraph)
        if item is not None and not isinstance(item, Picture) and turned:
            put_on_landscape_page(parts, body, made[0], made[-1], geometry,
                                  page.page_numbers if page is not None else None)
            landscape = True
    if landscape:
        keep_first_page_to_the_first_section(body)
