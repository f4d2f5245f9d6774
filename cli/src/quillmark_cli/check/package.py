"""What the file says: the page set-up and grid of its (last) section, and
each paragraph of the body and the footers with the face, size, colour,
indents and alignment in effect, read from the package with lxml."""

import io
import zipfile
from dataclasses import dataclass, field
from typing import List, Optional

from lxml import etree

from quillmark_cli.check import figures
from quillmark_cli.check.styles import Styles
from quillmark_cli.check.wordml import W, attribute, child, number

# A picture (a seal's, say), as DrawingML or VML gives it; text boxes and shapes are not pictures.
_PICTURE = ("{http://schemas.openxmlformats.org/drawingml/2006/main}blip", "{urn:schemas-microsoft-com:vml}imagedata")
_RELATIONSHIP = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"


class NotAPackage(Exception):
    """The file is not a WordprocessingML package."""


@dataclass
class Paragraph:
    text: str  # with the label list numbering writes in front
    face: str = ""  # the East Asian font of its first run with text
    size: float = 0.0  # points
    spacing: float = 0.0  # points added to each character (negative: condensed)
    colours: set = field(default_factory=set)  # of its runs with text, upper case; "" for automatic
    alignment: str = "left"
    start: float = 0.0  # mm from the text block's left edge to the first line's start
    left: float = 0.0  # mm, the other lines' start
    right: float = 0.0  # mm from the block's right edge
    in_table: bool = False  # in a table or a text box
    picture: bool = False  # holds a picture
    red_rule: bool = False  # a red border under it (the masthead's red line drawn as a border)

    @property
    def blank(self):
        return not self.text.strip()


@dataclass
class Section:
    width: float
    height: float
    top: float
    bottom: float
    left: float
    right: float
    line_pitch: Optional[float]  # points, where the grid fixes lines
    char_pitch: Optional[float]  # points, where the grid fixes characters


@dataclass
class Table:
    text: str
    rules: dict  # "top", "bottom", "insideH": the border's width in mm (0 where there is none)


@dataclass
class Package:
    section: Section
    paragraphs: List[Paragraph]
    tables: List[Table]
    footers: List[Paragraph]  # the first paragraph with text of each footer: (default, even, first)
    footer_kinds: List[str]
    even_and_odd: bool  # settings.xml asks for different footers on even pages


def read_package(data):
    try:
        archive = zipfile.ZipFile(io.BytesIO(data))
        document = _part(archive, "word/document.xml")
    except (zipfile.BadZipFile, KeyError, etree.XMLSyntaxError) as error:
        raise NotAPackage("not a Word package (.docx): %s" % error) from None
    styles = Styles(_part(archive, "word/styles.xml", None), _part(archive, "word/numbering.xml", None))
    body = document.find(W + "body")
    sections = body.findall(".//" + W + "sectPr")
    section = _section(sections[-1] if sections else None, styles)
    reader = _Paragraphs(styles)
    paragraphs = [reader.read(p) for p in body.iter(W + "p")]
    footers, kinds = [], []
    relationships = _relationships(archive)
    for reference in (sections[-1].findall(W + "footerReference") if sections else []):
        target = relationships.get(reference.get(_RELATIONSHIP))
        root = _part(archive, "word/" + target, None) if target else None
        lines = [reader.read(p) for p in root.iter(W + "p")] if root is not None else []
        lines = [line for line in lines if not line.blank]
        if lines:
            footers.append(lines[0])
            kinds.append(reference.get(W + "type") or "default")
    settings = _part(archive, "word/settings.xml", None)
    even_and_odd = settings is not None and child(settings, "evenAndOddHeaders") is not None and attribute(
        child(settings, "evenAndOddHeaders"), "val") not in ("0", "false")
    tables = [Table("".join(t.text or "" for t in table.iter(W + "t")), _borders(table))
              for table in body.iter(W + "tbl")]
    return Package(section, paragraphs, tables, footers, kinds, even_and_odd)


def _borders(table):
    """The widths of a table's own borders (w:sz is in eighths of a
    point); nil and none are no border."""
    borders = child(child(table, "tblPr"), "tblBorders")
    widths = {}
    for side in ("top", "bottom", "insideH"):
        border = child(borders, side)
        drawn = border is not None and attribute(border, "val") not in ("nil", "none")
        widths[side] = figures.points_to_mm(number(attribute(border, "sz")) / 8) if drawn else 0.0
    return widths


def _part(archive, name, missing=KeyError):
    try:
        return etree.fromstring(archive.read(name))
    except KeyError:
        if missing is KeyError:
            raise
        return missing


def _relationships(archive):
    root = _part(archive, "word/_rels/document.xml.rels", None)
    if root is None:
        return {}
    return {item.get("Id"): item.get("Target").lstrip("/").replace("word/", "", 1) for item in root}


def _section(sectPr, styles):
    size, margins, grid = child(sectPr, "pgSz"), child(sectPr, "pgMar"), child(sectPr, "docGrid")

    def mm(element, name, default):
        return figures.twips_to_mm(number(attribute(element, name), default))

    kind = attribute(grid, "type")
    line_pitch = number(attribute(grid, "linePitch"), 360) / 20 if kind in ("lines", "linesAndChars",
                                                                             "snapToChars") else None
    char_pitch = None
    if kind in ("linesAndChars", "snapToChars"):
        base = number(Styles.first([styles.default_rPr], "sz"), 20) / 2
        char_pitch = base + number(attribute(grid, "charSpace")) / 4096
    return Section(mm(size, "w", 12240), mm(size, "h", 15840), mm(margins, "top", 1440), mm(margins, "bottom", 1440),
                   mm(margins, "left", 1800), mm(margins, "right", 1800), line_pitch, char_pitch)


class _Paragraphs:
    def __init__(self, styles):
        self.styles = styles

    def read(self, p):
        chain, paragraph_styles = self.styles.paragraph_chain(child(p, "pPr"))
        first = self.styles.first
        text, face, size, spacing, colours = "", "", 0.0, 0.0, set()
        for run in p.iter(W + "r"):
            if next(run.iterancestors(W + "p")) is not p:
                continue  # a text box's, read as a paragraph of its own
            words = "".join("\t" if t.tag == W + "tab" else t.text or "" for t in run.iter(W + "t", W + "tab"))
            if not words.strip():
                text += words
                continue
            rchain = self.styles.run_chain(child(run, "rPr"), paragraph_styles)
            if not face:
                face = first(rchain, "rFonts", "eastAsia") or first(rchain, "rFonts", "ascii") or ""
                face = face or first(rchain, "rFonts", "eastAsiaTheme") or ""
                size = number(first(rchain, "sz"), 20) / 2
                spacing = number(first(rchain, "spacing")) / 20
            colours.add((first(rchain, "color") or "").upper().replace("AUTO", ""))
            text += words
        left = number(first(chain, "ind", "left") or first(chain, "ind", "start"))
        first_line = number(first(chain, "ind", "firstLine")) - number(first(chain, "ind", "hanging"))
        if first(chain, "ind", "firstLineChars") is not None and size:
            first_line = number(first(chain, "ind", "firstLineChars")) / 100 * size * 20
        right = number(first(chain, "ind", "right") or first(chain, "ind", "end"))
        border = child(child(child(p, "pPr"), "pBdr"), "bottom")
        return Paragraph(
            self.styles.label(chain) + text, face, size, spacing, colours, _alignment(first(chain, "jc")),
            figures.twips_to_mm(left + first_line), figures.twips_to_mm(left), figures.twips_to_mm(right),
            any(ancestor.tag in (W + "tc", W + "txbxContent") for ancestor in p.iterancestors()),
            any(element.tag in _PICTURE for element in p.iter()),
            border is not None and reddish(attribute(border, "color")))


def _alignment(value):
    return {"both": "justify", "distribute": "justify", "start": "left", "end": "right"}.get(value, value or "left")


def reddish(colour):
    try:
        red, green, blue = (int(colour[i:i + 2], 16) for i in (0, 2, 4))
    except (TypeError, ValueError):
        return False
    return red > 180 and green < 100 and blue < 100


