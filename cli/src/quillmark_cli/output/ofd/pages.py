"""The pages of a PDF as an OFD page describes them, read with pypdfium2:
the characters (their origins, font, size and colour, grouped into runs on
one baseline in one font), the paths (the red lines, the rules, the record
block's lines) and the images (the seal, the pictures), in millimetres
from the page's top left corner, OFD's unit and direction; and the
document's metadata and outline.

pdfium gives what a PDF viewer selects: characters it inserts itself
(spaces between words it guesses, line ends) are left out, so that the
OFD's text is the PDF's text. Objects inside form XObjects are placed with
the forms' matrices.
"""

import ctypes
import io
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

import pypdfium2 as pdfium
import pypdfium2.raw as raw

from quillmark_cli.output.ofd import glyphs

MM_PER_POINT = 25.4 / 72  # PDF's unit, the point, in OFD's, the millimetre
RENDER_PIXELS = 1200  # the largest side an image is rendered at, in pixels, with its mask applied


@dataclass
class Run:
    """Characters on one baseline in one font, size and colour."""
    font: str  # the PDF's font, as a key into `Pages.fonts`
    size: float  # mm
    colour: Tuple[int, int, int]
    y: float  # the baseline, mm from the top
    characters: List[Tuple[str, float]] = field(default_factory=list)  # (text, x of its origin in mm)


@dataclass
class Path:
    box: Tuple[float, float, float, float]  # x, y, width, height in mm
    segments: list  # (letter, points): M, L, B (a cubic curve) or C (close), relative to the box
    stroke: Optional[Tuple[int, int, int]]  # None when not stroked
    fill: Optional[Tuple[int, int, int]]  # None when not filled
    width: float  # the line's width in mm
    even_odd: bool


@dataclass
class Image:
    box: Tuple[float, float, float, float]
    matrix: Tuple[float, float, float, float, float, float]  # the unit square into the box, in mm
    png: bytes


@dataclass
class Page:
    width: float
    height: float
    runs: List[Run] = field(default_factory=list)
    paths: List[Path] = field(default_factory=list)
    images: List[Image] = field(default_factory=list)


@dataclass
class Font:
    name: str  # the base font name, without a subset's tag
    family: str
    characters: set = field(default_factory=set)
    handle: object = None  # pdfium's, on the page being read
    # The glyphs, read from the PDF's program page by page while the page is
    # open; None where it has none that serves.
    outlines: Optional[glyphs.Outlines] = field(default_factory=glyphs.Outlines)


@dataclass
class Heading:
    title: str
    level: int
    page: int
    top: float  # mm from the page's top


@dataclass
class Pages:
    metadata: dict
    pages: List[Page]
    fonts: dict  # key -> Font
    outline: List[Heading]


def read(pdf_bytes):
    """The PDF's pages, fonts, metadata and outline (a Pages)."""
    document = pdfium.PdfDocument(pdf_bytes)
    try:
        fonts = {}
        pages = [_page(document, index, fonts) for index in range(len(document))]
        outline = _outline(document, pages)
        return Pages(document.get_metadata_dict(), pages, fonts, outline)
    finally:
        document.close()


def _page(document, index, fonts):
    page = document[index]
    try:
        left, bottom, right, top = page.get_cropbox()
        result = Page((right - left) * MM_PER_POINT, (top - bottom) * MM_PER_POINT)
        place = _Place(left, top)
        text_page = page.get_textpage()
        try:
            result.runs = _runs(text_page, place, fonts)
            for key in {run.font for run in result.runs}:
                font = fonts[key]
                if font.outlines is not None:
                    font.outlines = glyphs.read(font.handle, font.characters, font.outlines)
        finally:
            text_page.close()
        for handle, matrix in _objects(page.raw, raw.FPDFPage_CountObjects, raw.FPDFPage_GetObject, _IDENTITY):
            kind = raw.FPDFPageObj_GetType(handle)
            if kind == raw.FPDF_PAGEOBJ_PATH:
                path = _path(handle, matrix, place)
                if path is not None:
                    result.paths.append(path)
            elif kind == raw.FPDF_PAGEOBJ_IMAGE:
                image = _image(document, page, handle, matrix, place)
                if image is not None:
                    result.images.append(image)
        return result
    finally:
        page.close()


class _Place:
    """PDF points on the page into OFD's millimetres from the top left."""

    def __init__(self, left, top):
        self.left, self.top = left, top

    def __call__(self, x, y):
        return (x - self.left) * MM_PER_POINT, (self.top - y) * MM_PER_POINT


_IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)


def _multiply(inner, outer):
    a, b, c, d, e, f = inner
    A, B, C, D, E, F = outer
    return (a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D, e * A + f * C + E, e * B + f * D + F)


def _objects(parent, count, get, matrix):
    """Each path and image object under `parent`, with its matrix on the
    page; forms are walked into."""
    for number in range(count(parent)):
        handle = get(parent, number)
        own = raw.FS_MATRIX()
        if not raw.FPDFPageObj_GetMatrix(handle, own):
            continue
        placed = _multiply((own.a, own.b, own.c, own.d, own.e, own.f), matrix)
        if raw.FPDFPageObj_GetType(handle) == raw.FPDF_PAGEOBJ_FORM:
            yield from _objects(handle, raw.FPDFFormObj_CountObjects, raw.FPDFFormObj_GetObject, placed)
        else:
            yield handle, placed


def _runs(text_page, place, fonts):
    runs, run, last_object = [], None, None
    handle = text_page.raw
    x, y = ctypes.c_double(), ctypes.c_double()
    red, green, blue, alpha = (ctypes.c_uint() for _ in range(4))
    count = raw.FPDFText_CountChars(handle)
    index = 0
    while index < count:
        code = raw.FPDFText_GetUnicode(handle, index)
        step = 1
        if 0xD800 <= code < 0xDC00 and index + 1 < count:  # a character beyond the BMP, in two halves
            low = raw.FPDFText_GetUnicode(handle, index + 1)
            code, step = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00), 2
        text_object = raw.FPDFText_GetTextObject(handle, index)
        if raw.FPDFText_IsGenerated(handle, index) == 1 or code < 0x20 or not text_object:
            index += step
            continue
        raw.FPDFText_GetCharOrigin(handle, index, x, y)
        raw.FPDFText_GetFillColor(handle, index, red, green, blue, alpha)
        left, baseline = place(x.value, y.value)
        key = _font(text_object, fonts)
        size = raw.FPDFText_GetFontSize(handle, index) * MM_PER_POINT
        colour = (red.value, green.value, blue.value)
        address = ctypes.cast(text_object, ctypes.c_void_p).value
        if run is None or address != last_object or abs(baseline - run.y) > 0.01 or run.font != key \
                or abs(size - run.size) > 0.001 or colour != run.colour:
            run = Run(key, size, colour, baseline)
            runs.append(run)
            last_object = address
        run.characters.append((chr(code), left))
        fonts[key].characters.add(chr(code))
        index += step
    return runs


def _font(text_object, fonts):
    """The key of the text object's font: its name in the PDF, a subset's
    tag included, which tells the PDF's fonts apart."""
    font = raw.FPDFTextObj_GetFont(text_object)
    key = _string(raw.FPDFFont_GetBaseFontName, font)
    if key not in fonts:
        name = key.split("+", 1)[1] if len(key) > 7 and key[6] == "+" else key
        # pdfium names the face it stands in for a font the PDF does not embed.
        embedded = raw.FPDFFont_GetIsEmbedded(font)
        family = (_string(raw.FPDFFont_GetFamilyName, font) if embedded else "") or name
        fonts[key] = Font(name, family)
    fonts[key].handle = font  # this page's, valid while it is open
    return key


def _string(function, font):
    length = function(font, None, 0)
    if length <= 1:
        return ""
    buffer = (ctypes.c_char * length)()
    function(font, buffer, length)
    return buffer.value.decode("utf-8", "replace")


_SEGMENT_LETTERS = {raw.FPDF_SEGMENT_MOVETO: "M", raw.FPDF_SEGMENT_LINETO: "L"}


def _path(handle, matrix, place):
    fill_mode, stroked = ctypes.c_int(), ctypes.c_int()
    raw.FPDFPath_GetDrawMode(handle, fill_mode, stroked)
    if fill_mode.value == raw.FPDF_FILLMODE_NONE and not stroked.value:
        return None  # a clipping or invisible path draws nothing
    points, letters = [], []
    px, py = ctypes.c_float(), ctypes.c_float()
    segments = raw.FPDFPath_CountSegments(handle)
    for number in range(segments):
        segment = raw.FPDFPath_GetPathSegment(handle, number)
        raw.FPDFPathSegment_GetPoint(segment, px, py)
        a, b, c, d, e, f = matrix
        points.append(place(a * px.value + c * py.value + e, b * px.value + d * py.value + f))
        letters.append((raw.FPDFPathSegment_GetType(segment), bool(raw.FPDFPathSegment_GetClose(segment))))
    if not points:
        return None
    width = ctypes.c_float()
    raw.FPDFPageObj_GetStrokeWidth(handle, width)
    line = width.value * abs(matrix[0] * matrix[3] - matrix[1] * matrix[2]) ** 0.5 * MM_PER_POINT
    margin = line / 2
    left = min(x for x, _ in points) - margin
    top = min(y for _, y in points) - margin
    right = max(x for x, _ in points) + margin
    bottom = max(y for _, y in points) + margin
    return Path((left, top, right - left, bottom - top), _segments(points, letters, left, top),
                _colour(raw.FPDFPageObj_GetStrokeColor, handle) if stroked.value else None,
                _colour(raw.FPDFPageObj_GetFillColor, handle) if fill_mode.value != raw.FPDF_FILLMODE_NONE else None,
                line, fill_mode.value == raw.FPDF_FILLMODE_ALTERNATE)


def _segments(points, letters, left, top):
    """The path as OFD draws it: (letter, points) with M for a move, L for
    a line, B for a cubic curve's three points, C to close; the points
    relative to the box."""
    segments, index = [], 0
    while index < len(points):
        kind, closes = letters[index]
        if kind == raw.FPDF_SEGMENT_BEZIERTO and index + 2 < len(points):
            segments.append(("B", [(x - left, y - top) for x, y in points[index:index + 3]]))
            closes = letters[index + 2][1]
            index += 3
        else:
            x, y = points[index]
            segments.append((_SEGMENT_LETTERS.get(kind, "L"), [(x - left, y - top)]))
            index += 1
        if closes:
            segments.append(("C", []))
    return segments


def _colour(function, handle):
    parts = [ctypes.c_uint() for _ in range(4)]
    function(handle, *parts)
    return tuple(part.value for part in parts[:3])


def _image(document, page, handle, matrix, place):
    """The image at a resolution of its own (its pixels, up to
    RENDER_PIXELS a side), its mask applied: pdfium renders it with the
    matrix it is given, so it is given one of that size for the moment."""
    width, height = ctypes.c_uint(), ctypes.c_uint()
    if not raw.FPDFImageObj_GetImagePixelSize(handle, width, height) or not width.value or not height.value:
        return None
    scale = min(1.0, RENDER_PIXELS / max(width.value, height.value))
    own = raw.FS_MATRIX()
    raw.FPDFPageObj_GetMatrix(handle, own)
    sized = raw.FS_MATRIX(width.value * scale, 0, 0, height.value * scale, 0, 0)
    raw.FPDFPageObj_SetMatrix(handle, sized)
    try:
        bitmap = raw.FPDFImageObj_GetRenderedBitmap(document.raw, page.raw, handle)
    finally:
        raw.FPDFPageObj_SetMatrix(handle, own)
    if not bitmap:
        return None
    picture = pdfium.PdfBitmap.from_raw(bitmap).to_pil()
    stream = io.BytesIO()
    picture.save(stream, "PNG")
    a, b, c, d, e, f = matrix
    corners = [place(a * u + c * v + e, b * u + d * v + f) for u, v in ((0, 0), (1, 0), (0, 1), (1, 1))]
    left, top = min(x for x, _ in corners), min(y for _, y in corners)
    box = (left, top, max(x for x, _ in corners) - left, max(y for _, y in corners) - top)
    # The image's unit square, its first row on top, into the box: PDF's
    # (u, 1 - v), y up, becomes OFD's (u, v), y down.
    k = MM_PER_POINT
    x_c, y_c = place(c + e, d + f)
    ctm = (k * a, -k * b, -k * c, k * d, x_c - left, y_c - top)
    return Image(box, ctm, stream.getvalue())


def _outline(document, pages):
    headings = []
    for bookmark in document.get_toc():
        destination = bookmark.get_dest()
        index = destination.get_index() if destination is not None else None
        if index is None or not 0 <= index < len(pages):
            continue
        top = 0.0
        try:
            _, position = destination.get_view()
            if len(position) >= 2 and position[1] is not None:
                top = max(0.0, min(pages[index].height, pages[index].height - position[1] * MM_PER_POINT))
        except (AttributeError, ValueError, TypeError):
            top = 0.0
        headings.append(Heading(bookmark.get_title(), bookmark.level, index, top))
    return headings
