"""A TrueType face built from the glyphs a PDF font draws (`glyphs`): one
glyph for each character the document shows, mapped from it, its cubic
curves made quadratic, with the PDF font's advances, ascent and descent.
"""

import io

from quillmark_cli.output.ofd import glyphs

# How far a cubic curve may stray from its quadratic stand-in, in font
# units (of 1000 or 2048 to the em): a thousandth of the em, unseen.
CURVE_TOLERANCE = 1.0


def built(name, family, outlines):
    """A TrueType face of the outlines' glyphs, each mapped from its character."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    names = {character: "uni%04X" % ord(character) for character in outlines.glyphs}
    order = [".notdef"] + sorted(names.values())
    builder = FontBuilder(int(glyphs.EM), isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({ord(character): glyph for character, glyph in names.items()})
    drawn, metrics = {".notdef": TTGlyphPen(None).glyph()}, {".notdef": (int(glyphs.EM) // 2, 0)}
    for character, (advance, contours) in outlines.glyphs.items():
        pen = TTGlyphPen(None)
        _draw(Cu2QuPen(pen, CURVE_TOLERANCE), contours)
        glyph = pen.glyph()
        glyph.recalcBounds(None)
        drawn[names[character]] = glyph
        metrics[names[character]] = (round(advance), getattr(glyph, "xMin", 0))
    builder.setupGlyf(drawn)
    builder.setupHorizontalMetrics(metrics)
    ascent, descent = round(outlines.ascent), round(outlines.descent)
    builder.setupHorizontalHeader(ascent=ascent, descent=descent)
    postscript = "".join(c for c in name if c.isascii() and c.isalnum() or c == "-")[:63] or "Face"
    builder.setupNameTable({"familyName": family, "styleName": "Bold" if outlines.bold else "Regular",
                            "psName": postscript})
    builder.setupOS2(sTypoAscender=ascent, sTypoDescender=descent, usWinAscent=max(ascent, 0),
                     usWinDescent=max(-descent, 0), usWeightClass=700 if outlines.bold else 400, fsType=0)
    builder.setupPost()
    stream = io.BytesIO()
    builder.save(stream)
    return stream.getvalue()


def _draw(pen, contours):
    for contour in contours:
        for kind, points in contour:
            if kind == "move":
                pen.moveTo(points[0])
            elif kind == "line":
                pen.lineTo(points[0])
            else:
                pen.curveTo(*points)
        pen.closePath()
