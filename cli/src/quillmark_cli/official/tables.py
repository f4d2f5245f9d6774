"""Tables, as offices lay them out in official documents.

- The title ("表1 ……") centred above the table in 黑体, one empty line
  above it; one empty line after the table.
- The table as wide as the text block (156 mm on A4), centred; a table
  whose columns ask for less than half of it keeps their width. Columns get
  their share by what their text asks for, each at least MIN_COLUMN_CHARACTERS
  characters of the cells' size between its margins; a table that cannot
  fit so goes on a landscape page (see landscape).
- Single black lines of BORDER_POINTS around and between the cells; cell
  margins of CELL_MARGIN_MM at the sides and CELL_MARGIN_TOP_MM above and
  below keep the text off the lines.
- The header row in 黑体, centred, repeated at the top of every page the
  table spans (w:tblHeader); body cells in 仿宋_GB2312 with Times New
  Roman for numbers and Latin letters, at the page's `table_font_size`
  (4号, 14 pt, unless the template says otherwise), single-spaced, off the
  page's grid; a column of numbers right-aligned unless the input aligns
  it. No row is split across pages (w:cantSplit), and the title keeps with
  the first rows.

The column widths are fixed (w:tblLayout fixed, each cell's w:tcW and the
w:tblGrid agreeing), which Word, WPS and LibreOffice all lay out alike.
"""

import re
import unicodedata

from quillmark_cli.official.figures import BLACK, BODY_FONT, HEADING_FONT, points_to_twips, twips
from quillmark_cli.official.paragraphs import layout_paragraph
from quillmark_cli.official.wordml import elements, escape, w

BORDER_POINTS = 0.5
CELL_MARGIN_MM = 1.9
CELL_MARGIN_TOP_MM = 1.0
MIN_COLUMN_CHARACTERS = 2
# A table whose columns ask for less than this share of the text block
# keeps their width rather than being stretched across it.
NARROW_SHARE = 0.5
LATIN_FONT = "Times New Roman"
HYPERLINK = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"
_NUMBER = re.compile(r"^[+\-−]?[¥$€￥]?\d[\d,，]*(\.\d+)?\s*[%‰]?$")
_MARGIN = twips(CELL_MARGIN_MM)
_MARGIN_TOP = twips(CELL_MARGIN_TOP_MM)


def minimum_width(table, size):
    """The least width in twips `table` can be laid out in: each column
    MIN_COLUMN_CHARACTERS characters of `size` points between its margins."""
    return len(table.header) * _least_column(size)


def _least_column(size):
    return MIN_COLUMN_CHARACTERS * points_to_twips(size) + 2 * _MARGIN


def table_elements(parts, table, width, line, size):
    """The lxml elements of `table` (a Table of input.objects) in a text
    block `width` twips wide whose lines are `line` twips apart, its cells
    in `size` points: the empty line, the title, the table and the empty
    line after it (the last is left to the caller: None)."""
    columns = column_widths(table, width, size)
    made = [layout_paragraph(line)]
    if table.title:
        made.append(_title(table.title, line, size))
    made.append(_table(parts, table, columns, size))
    return elements(*made)


def _title(text, line, size):
    properties = _run_properties(size, HEADING_FONT, {})
    return w("p", w("pPr", w("keepNext"), w("snapToGrid", val=0),
                    w("spacing", before=0, after=0, line=line, lineRule="exact"),
                    w("ind", left=0, right=0, firstLine=0), w("jc", val="center")),
             w("r", properties, w("t", text=text, xml_space="preserve")))


def text_width(text, size):
    """How wide `text` is in `size` points, in twips: wide (CJK) characters
    a full em, others half of one."""
    return sum(20 if unicodedata.east_asian_width(c) in "WF" else 10 for c in text) * size


def _natural(cell, size):
    text = "".join(run["text"] for run in cell)
    return max((text_width(part, size) for part in text.split("\n")), default=0) + 2 * _MARGIN


def column_widths(table, width, size):
    """Each column's width in twips: what its widest text asks for, shared
    out to fill `width` (or less, for a narrow table), none under the least
    readable width; they add up to the table's width exactly."""
    count = len(table.header)
    least = _least_column(size)
    natural = [max([least] + [_natural(row[i], size) for row in [table.header] + table.rows]) for i in range(count)]
    total = sum(natural)
    target = total if total < NARROW_SHARE * width else width
    if total < NARROW_SHARE * width:
        widths = natural
    elif total <= width:
        widths = [n * width / total for n in natural]
    elif least * count < width:
        spare = width - least * count
        widths = [least + spare * (n - least) / (total - least * count) for n in natural]
    else:
        widths = [width / count] * count
    widths = [int(x) for x in widths]
    widths[-1] += int(target) - sum(widths)
    return widths


def _table(parts, table, columns, size):
    eighths = int(round(BORDER_POINTS * 8))
    lines = "".join(w(side, val="single", sz=eighths, space=0, color=BLACK)
                    for side in ("top", "left", "bottom", "right", "insideH", "insideV"))
    properties = w("tblPr", w("tblW", w=sum(columns), type="dxa"), w("jc", val="center"),
                   w("tblBorders", lines), w("tblLayout", type="fixed"),
                   w("tblCellMar", w("top", w=_MARGIN_TOP, type="dxa"), w("left", w=_MARGIN, type="dxa"),
                     w("bottom", w=_MARGIN_TOP, type="dxa"), w("right", w=_MARGIN, type="dxa")),
                   w("tblLook", val="0000", firstRow=0, lastRow=0, firstColumn=0, lastColumn=0, noHBand=1,
                     noVBand=1))
    grid = w("tblGrid", *(w("gridCol", w=width) for width in columns))
    alignments = [given or ("right" if _numbers(table.rows, i) else "left") for i, given in enumerate(table.align)]
    rows = [_row(parts, table.header, columns, ["center"] * len(columns), size, HEADING_FONT, header=True)]
    rows.extend(_row(parts, row, columns, alignments, size, BODY_FONT) for row in table.rows)
    return w("tbl", properties, grid, *rows)


def _numbers(rows, column):
    """Whether the column's body cells that hold anything all hold numbers."""
    texts = ["".join(run["text"] for run in row[column]).strip() for row in rows]
    texts = [text for text in texts if text]
    return bool(texts) and all(_NUMBER.match(text) for text in texts)


def _row(parts, cells, columns, alignments, size, font, header=False):
    properties = w("trPr", w("cantSplit"), w("tblHeader") if header else None)
    made = []
    for cell, width, alignment in zip(cells, columns, alignments):
        paragraph_properties = w("pPr", w("keepNext") if header else None, w("snapToGrid", val=0),
                                 w("spacing", before=0, after=0, line=240, lineRule="auto"),
                                 w("ind", left=0, right=0, firstLine=0), w("jc", val=alignment))
        made.append(w("tc", w("tcPr", w("tcW", w=width, type="dxa"), w("vAlign", val="center")),
                      w("p", paragraph_properties, *(_run(parts, run, size, font) for run in cell))))
    return w("tr", properties, *made)


def _run(parts, given, size, font):
    properties = _run_properties(size, font, given)
    content = []
    for index, line in enumerate(given["text"].split("\n")):
        if index:
            content.append(w("br"))
        if line:
            content.append(w("t", text=line, xml_space="preserve"))
    made = w("r", properties, *content)
    if given.get("link"):
        identifier = parts.main_relationships.add(HYPERLINK, given["link"], external=True)
        parts.changed_relationships()
        return '<w:hyperlink r:id="%s">%s</w:hyperlink>' % (escape(identifier), made)
    return made


def _run_properties(size, font, given):
    half_points = int(round(size * 2))
    return w("rPr", w("rFonts", ascii=LATIN_FONT, hAnsi=LATIN_FONT, eastAsia=font, cs=LATIN_FONT),
             w("b") if given.get("bold") else None, w("i") if given.get("italic") else None,
             w("color", val=BLACK), w("spacing", val=0), w("sz", val=half_points), w("szCs", val=half_points),
             w("u", val="single") if given.get("underline") else None)
