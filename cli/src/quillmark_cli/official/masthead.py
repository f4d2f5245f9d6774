"""The masthead (版头): the copy number, secrecy and urgency at the top left
of the first page, one under another; the issuing authority's mark centred
in red 方正小标宋, its top 35 mm below the top of the text block, at most
小初 (36 pt) and smaller when it would not fit one line, down to 2号 (22 pt;
a longer mark is refused; a joint mark's names one under another, as many
as leave room on the first page for the number, the title and a line of
text, smaller as they are more, down to 2号 as well); the document number two lines below it, centred, or one character in from the left with the
signer (签发人, in 楷体) one character in from the right; a red line across
the text block 4 mm below the number; the title two lines below the line.
"""

from quillmark_cli.official.figures import (
    BODY_FONT, HEADING_FONT, MARK_FONT, RED, SIGNER_FONT, SIZE_2, SIZE_3, SIZE_XIAOCHU, TWIPS_PER_MM,
)
from quillmark_cli.official.parts import DoesNotFit
from quillmark_cli.official.paragraphs import ink_top, layout_paragraph, width_in_characters
from quillmark_cli.official.wordml import border, elements, run, run_properties, w

KEYS = ("authority", "number", "signer", "copy_number", "secrecy", "urgency")
MARK_TOP_MM = 35
NUMBER_LINE_GAP_MM = 4  # from the foot of the number's characters (their ink) to the red line
# The ink of the number's characters ends this far above the foot of its
# exactly spaced line, as readers draw a bottom border under it: the border's
# distance is counted from the foot, less this.
NUMBER_INK_ABOVE_FOOT = 58  # twips
RED_LINE_EIGHTHS = 8  # 1 pt
MARK_LINE_HEIGHT = 1.25  # the mark's line, in its font size
# The mark shrinks to fit one line, but not below 2号: smaller, it would no
# longer read as the authority's mark.
SMALLEST_MARK = SIZE_2
# A joint mark: "文件" to the right of the names, a character apart.
JOINT_WORD = "文件"
JOINT_GAP = 1
LINES_AFTER = 2  # empty lines below the mark and below the number
# A joint mark's names go one under another in the mark's area: the first
# page down to where the number line, its empty lines, a title of two lines
# (a title's line takes two of the grid's, and a line's space follows it)
# and a line of text still fit under it. More names are refused, as a mark
# too wide for one line is.
# The mark's rows are off the grid: the line after them starts on the next
# grid line, up to a line further down.
TITLE_GRID_LINES = 2 * 2 + 1
LINES_UNDER_THE_MARK = 1 + LINES_AFTER + 1 + LINES_AFTER + TITLE_GRID_LINES + 1


def add_masthead(body, geometry, official, mark_top=MARK_TOP_MM, red_line=True, pad=0):
    """Puts the masthead at the top of the body: the tops of the mark's
    characters (their ink) `mark_top` mm below the text block's top; the red
    line goes under the number unless `red_line` is false (an order's
    masthead has its order number where a document's number stands, with
    no line). `pad` twips are added to the last empty line under it (see
    first_page_grid)."""
    made, _ = _masthead(geometry, official, mark_top, red_line, pad)
    for index, paragraph in enumerate(elements(*made)):
        body.insert(index, paragraph)


def masthead_height(geometry, official, mark_top=MARK_TOP_MM, red_line=True):
    """The masthead's height in twips, the empty lines under it included."""
    return _masthead(geometry, official, mark_top, red_line)[1]


def _masthead(geometry, official, mark_top, red_line, pad=0):
    """(the masthead's paragraphs' markup, its height in twips)."""
    if not any(official.get(key) for key in KEYS):
        return [], 0
    line = geometry.line
    made, height = [], 0
    for key, font in (("copy_number", BODY_FONT), ("secrecy", HEADING_FONT), ("urgency", HEADING_FONT)):
        if official.get(key):
            made.append(layout_paragraph(line, run(official[key], run_properties(font, SIZE_3)), alignment="left"))
            height += line
    authority = official.get("authority")
    if authority:
        above = int(round(mark_top * TWIPS_PER_MM)) - len(made) * line
        if isinstance(authority, str):
            size = mark_size(geometry, authority)
            mark_line = int(size * 20 * MARK_LINE_HEIGHT)
            before = max(above - ink_top(mark_line, size), 0)
            made.append(layout_paragraph(mark_line, run(authority, run_properties(MARK_FONT, size, RED)),
                                         alignment="center", before=before))
            height += before + mark_line
        else:
            mark, mark_height = _joint_mark(geometry, authority, above)
            made += mark
            height += mark_height
        # The number on a line of the grid (see first_page_grid), at least
        # two lines under the mark: the second empty line a little longer.
        on_grid = line_at_or_below(height + LINES_AFTER * line, line) - height - (LINES_AFTER - 1) * line
        made += [layout_paragraph(line)] * (LINES_AFTER - 1) + [layout_paragraph(on_grid)]
        height += (LINES_AFTER - 1) * line + on_grid
    number, signer = official.get("number"), official.get("signer")
    if number or signer:
        made.append(_number_line(geometry, number, signer, red_line))
        made += [layout_paragraph(line)] * LINES_AFTER
        height += (1 + LINES_AFTER) * line
    if pad and (authority or number or signer):
        made[-1] = layout_paragraph(line + pad)
        height += pad
    return made, height


def line_at_or_below(height, line):
    """The first multiple of `line` at or below `height` (twips)."""
    return -(-height // line) * line


def mark_size(geometry, authority, characters=None):
    """The mark's size in points: 小初, or as large as fits one line of
    `characters` (the mark's width in characters)."""
    if characters is None:
        characters = width_in_characters(authority)
    size = min(SIZE_XIAOCHU, int(geometry.width / 20 / max(characters, 1)))
    if size < SMALLEST_MARK:
        raise DoesNotFit("authority", "a mark of %g characters does not fit one line in %d pt (2号), the smallest "
                         "the mark is set in: a line holds %d" % (
                             characters, SMALLEST_MARK, geometry.width // (SMALLEST_MARK * 20)))
    return size


def _joint_mark(geometry, names, above):
    """The mark of a document several authorities issue: their names one
    under another, the lead authority first, spread to one width, and
    "文件" to their right, centred on them vertically, the first name's ink
    `above` twips below where the mark's space starts. Returns (its
    paragraphs' and table's markup, its height in twips)."""
    widest = max(width_in_characters(name) for name in names)
    size = mark_size(geometry, None, widest + JOINT_GAP + width_in_characters(JOINT_WORD))
    # As many names as the mark's area holds, smaller as they are more,
    # down to 2号 as a single mark goes.
    area = max(geometry.height - above - LINES_UNDER_THE_MARK * geometry.line, 0)
    size = min(size, int(area / len(names) / (20 * MARK_LINE_HEIGHT)))
    if size < SMALLEST_MARK:
        raise DoesNotFit("authority", "a joint mark of %d names does not fit the mark's area on the first page, "
                         "one name a line in %d pt (2号), the smallest the mark is set in: it holds %d" % (
                             len(names), SMALLEST_MARK, area // int(SMALLEST_MARK * 20 * MARK_LINE_HEIGHT)))
    mark_line = int(size * 20 * MARK_LINE_HEIGHT)
    before = max(above - ink_top(mark_line, size), 0)
    # Measured as printed (a numeral in a name takes the space around it),
    # or a name's last character wraps out of its row.
    names_width = max(geometry.text_width(name, size) for name in names) + 20
    gap = int(round(JOINT_GAP * size * 20))
    word_width = int(round(width_in_characters(JOINT_WORD) * (size * 20 + geometry.spacing))) + 20
    properties = run_properties(MARK_FONT, size, RED)
    none = "".join(w(side, val="nil") for side in ("top", "left", "bottom", "right", "insideH", "insideV"))

    def cell(width, text, alignment, merge=None, before=0):
        paragraph = w("p", w("pPr", w("snapToGrid", val=0),
                             w("spacing", before=before, after=0, line=mark_line, lineRule="exact"),
                             w("ind", left=0, right=0, firstLine=0), w("jc", val=alignment)),
                      run(text, properties) if text else None)
        return w("tc", w("tcPr", w("tcW", w=width, type="dxa"), w("vMerge", val=merge) if merge else None),
                 paragraph)

    rows = []
    for index, name in enumerate(names):
        rows.append(w("tr", w("trPr", w("trHeight", val=mark_line, hRule="exact")),
                      cell(names_width, name, "distribute"), cell(gap, None, "left"),
                      cell(word_width, JOINT_WORD if index == 0 else None, "left",
                           ("restart" if index == 0 else "continue") if len(names) > 1 else None,
                           # "文件" centred on the names: as far down as half of the lines after the first.
                           (len(names) - 1) * mark_line // 2 if index == 0 else 0)))
    table = w("tbl", w("tblPr", w("tblW", w=names_width + gap + word_width, type="dxa"), w("jc", val="center"),
                       "<w:tblBorders>%s</w:tblBorders>" % none, w("tblLayout", type="fixed"),
                       w("tblCellMar", w("left", w=0, type="dxa"), w("right", w=0, type="dxa"))),
              w("tblGrid", w("gridCol", w=names_width), w("gridCol", w=gap), w("gridCol", w=word_width)), *rows)
    made = [layout_paragraph(before)] if before >= 20 else []
    return made + [table], max(before, 20 if made else 0) + len(names) * mark_line


def red_line_space():
    """The red line's distance from the number's line, in whole points (as
    a border's distance is written)."""
    return int(round((NUMBER_LINE_GAP_MM * TWIPS_PER_MM - NUMBER_INK_ABOVE_FOOT) / 20))


def _number_line(geometry, number, signer, red_line=True):
    """The document number, centred, or at the left with the signer at the
    right, each one character in; the red line 4 mm below it."""
    text = run_properties(BODY_FONT, SIZE_3)
    red_line = w("pBdr", border("bottom", RED_LINE_EIGHTHS, RED, red_line_space())) if red_line else None
    if not signer:
        return layout_paragraph(geometry.line, run(number, text), alignment="center", borders=red_line)
    inset = geometry.characters(1)
    return layout_paragraph(geometry.line, run(number or "", text), run("\t签发人：", text),
                            run(signer, run_properties(SIGNER_FONT, SIZE_3)), alignment="left", left=inset,
                            right=inset, borders=red_line,
                            tabs=w("tabs", w("tab", val="right", pos=geometry.width - inset)))
