"""The outlines of the characters a PDF font shows, read from the font
program the PDF embeds, while the PDF is open: pdfium maps each character
back to its glyph through the font's ToUnicode map and gives the glyph's
path, in ems, y up, and its advance. From them `fonts` builds the face the
OFD embeds, with no need of the face being installed.
"""

import ctypes
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Tuple

import pypdfium2.raw as raw

EM = 1000.0  # the unit pdfium is asked for advances and heights in: a thousandth of the em


@dataclass
class Outlines:
    """A font's glyphs: for each character, its advance (thousandths of the
    em) and its contours, each a list of (kind, points) with kind "move",
    "line" or "curve" (three points, cubic), coordinates in thousandths of
    the em."""
    ascent: float = 0.0
    descent: float = 0.0
    bold: bool = False
    italic: bool = False
    glyphs: Dict[str, Tuple[float, List[List[Tuple[str, list]]]]] = field(default_factory=dict)


def read(font, characters, outlines) -> Optional[Outlines]:
    """`outlines` with those of `characters` in `font` (a pdfium FPDF_FONT)
    it has not yet; None when the font is not embedded or a character has
    no glyph in it."""
    if not raw.FPDFFont_GetIsEmbedded(font):
        return None
    if not outlines.glyphs:
        ascent, descent = ctypes.c_float(), ctypes.c_float()
        raw.FPDFFont_GetAscent(font, EM, ascent)
        raw.FPDFFont_GetDescent(font, EM, descent)
        angle = ctypes.c_int()
        outlines.ascent, outlines.descent = ascent.value, descent.value
        outlines.italic = bool(raw.FPDFFont_GetItalicAngle(font, angle)) and angle.value != 0
        outlines.bold = raw.FPDFFont_GetWeight(font) >= 600
    width = ctypes.c_float()
    for character in sorted(set(characters) - set(outlines.glyphs)):
        code = ord(character)
        if code > 0xFFFF:  # pdfium maps back characters of the BMP only
            return None
        path = raw.FPDFFont_GetGlyphPath(font, code, EM)
        if not raw.FPDFFont_GetGlyphWidth(font, code, EM, width) or not (path or character.isspace()):
            return None
        outlines.glyphs[character] = (width.value, _contours(path) if path else [])  # a space draws nothing
    return outlines


def _contours(path):
    contours, points = [], []
    x, y = ctypes.c_float(), ctypes.c_float()
    for index in range(raw.FPDFGlyphPath_CountGlyphSegments(path)):
        segment = raw.FPDFGlyphPath_GetGlyphPathSegment(path, index)
        raw.FPDFPathSegment_GetPoint(segment, x, y)
        points.append((raw.FPDFPathSegment_GetType(segment), (x.value * EM, y.value * EM)))
    contour, index = None, 0
    while index < len(points):
        kind, point = points[index]
        if kind == raw.FPDF_SEGMENT_MOVETO or contour is None:
            contour = [("move", [point])]
            contours.append(contour)
            index += 1
        elif kind == raw.FPDF_SEGMENT_BEZIERTO and index + 2 < len(points):
            contour.append(("curve", [p for _, p in points[index:index + 3]]))
            index += 3
        else:
            contour.append(("line", [point]))
            index += 1
    return contours
