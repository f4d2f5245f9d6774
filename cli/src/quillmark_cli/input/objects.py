"""Tables and pictures, which the host's document model does not have: taken
out of a document's elements before the generator sees them, each leaving
in its place a paragraph holding only a placeholder, which the official
layout replaces with the table or picture (see official/objects).

A paragraph right above a table whose text begins with 表 and a number
(表1, 表 2, 表三) is the table's title, in JSON as in Markdown, unless the
table gives one. Cells become lists of runs, whichever way they were
written, so that the layout reads one form.
"""

import re
from typing import List, NamedTuple, Optional

# A private-use character either side: a document's own text holding the
# same characters is not taken for a placeholder unless its key is one the
# input's objects have.
PLACEHOLDER = "\ue000quillmark-object:%s\ue000"
TABLE_TITLE = re.compile(r"^\s*表\s*[0-9０-９一二三四五六七八九十百]+")


class Table(NamedTuple):
    header: List[list]  # cells, each a list of runs ({"text", "bold", "italic", "underline", "link"})
    rows: List[List[list]]
    align: List[Optional[str]]  # per column: "left", "center", "right" or None
    title: Optional[str]


class Picture(NamedTuple):
    source: str  # a file name or a data: URI
    caption: Optional[str]
    place: str  # where messages say it was given
    image: object = None  # the CheckedImage, once read (see picture_sources)


def take_objects(document, prefix, style, markdown_source):
    """(the document's JSON object with a placeholder paragraph in `style`
    in place of each table and picture, {key: Table or Picture}); keys
    start with `prefix` (one input's attachments each have their own)."""
    elements, objects = [], {}
    for index, item in enumerate(document["elements"]):
        kind = item.get("type")
        if kind not in ("table", "picture"):
            elements.append(item)
            continue
        key = "%s%d" % (prefix, len(objects))
        if kind == "table":
            title = item.get("title")
            if title is None and elements and _is_title(elements[-1]):
                title = _text(elements.pop())
            objects[key] = _table(item, title)
        else:
            place = ("image %s" % _shown(item["source"])) if markdown_source else \
                "document.elements[%d].source" % index
            objects[key] = Picture(item["source"], item.get("caption") or None, place)
        elements.append({"type": "paragraph", "style_name": style, "runs": [{"text": PLACEHOLDER % key}]})
    if not objects:
        return document, objects
    return dict(document, elements=elements), objects


def _shown(source):
    return source if not source.startswith("data:") else source[:source.find(",") + 1] + "…"


def _text(element):
    if element.get("runs"):
        return "".join(run.get("text") or "" for run in element["runs"])
    return element.get("text") or ""


def _is_title(element):
    return element.get("type") == "paragraph" and TABLE_TITLE.match(_text(element)) is not None


def _cell(cell):
    if isinstance(cell, str):
        return [{"text": cell}] if cell else []
    return [dict(run) for run in cell if run.get("text")]


def _table(item, title):
    header = [_cell(cell) for cell in item["header"]]
    columns = len(header)
    rows = []
    for row in item.get("rows") or ():
        cells = [_cell(cell) for cell in row[:columns]]
        rows.append(cells + [[] for _ in range(columns - len(cells))])
    align = list(item.get("align") or ())[:columns]
    return Table(header, rows, align + [None] * (columns - len(align)), title.strip() if title else None)
