"""The faces the PDF used, embedded in the OFD as subsets of the characters
it shows, in TrueType outlines, the form every OFD reader takes.

LibreOffice's PDF embeds subsets whose glyphs it renumbered and whose
character maps it left out, so they cannot show text from its Unicode
characters, which is what an OFD text object holds. So the face is built
anew with fontTools from the glyphs the PDF's program draws for each
character (`glyphs`, read through pdfium), with a character map of its
own; where the PDF's program does not serve (not embedded, a character it
cannot map back), from the face's installed file: the one fontconfig (the
library LibreOffice finds its faces with) names for the PDF's font, by its
PostScript name, subset to the characters used. Either way PostScript
(cubic) curves become TrueType's quadratic ones.

A face that cannot be embedded (not found here, a character it lacks, a
licence that forbids embedding) is referenced by its name alone; `why`
says why, in one line.
"""

import functools
import io
import shutil
import subprocess

from quillmark_cli.output.ofd import glyphs
from quillmark_cli.output.ofd.resources import FontResource

FC_LIST_SECONDS = 20
# How far a cubic curve may stray from its quadratic stand-in, in font
# units (of 1000 or 2048 to the em): a thousandth of the em, unseen.
CURVE_TOLERANCE = 1.0
# fsType bit 1: "restricted licence embedding", which forbids it.
RESTRICTED = 0x0002


class Embedded:
    """A face as the package carries it: its resource, and the file's
    content (None when referenced by name, with `why`)."""

    def __init__(self, resource, data=None, why=None):
        self.resource, self.data, self.why = resource, data, why


def embed(identifier, font):
    """The Embedded face for `font` (a pages.Font) under ID `identifier`."""
    resource = FontResource(identifier, font.name, font.family or font.name)
    if font.outlines is not None:
        resource.bold, resource.italic = font.outlines.bold, font.outlines.italic
        resource.file_name = "font_%d.ttf" % identifier
        return Embedded(resource, _built(font.name, font.family or font.name, font.outlines))
    path = installed_faces().get(_face_name(font.name)) if installed_faces() else None
    if path is None:
        return Embedded(resource, why="its face is not installed here")
    try:
        data = _subset(path, font.characters)
    except _CannotEmbed as refusal:
        return Embedded(resource, why=str(refusal))
    resource.file_name = "font_%d.ttf" % identifier
    return Embedded(resource, data)


class _CannotEmbed(Exception):
    pass


def _face_name(name):
    """The name fontconfig knows the face by: LibreOffice adds a suffix of
    its own to some (NotoSerifCJKjp-Regular-VKana), dropped here when the
    name without it is installed."""
    faces = installed_faces() or {}
    while name not in faces and name.count("-") >= 2:
        name = name.rsplit("-", 1)[0]
    return name


@functools.lru_cache(maxsize=1)
def installed_faces():
    """PostScript name -> (file, index in a collection), for each face
    fontconfig finds; None without fontconfig."""
    program = shutil.which("fc-list")
    if program is None:
        return None
    try:
        listing = subprocess.run([program, "--format", "%{postscriptname}\t%{file}\t%{index}\n"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=FC_LIST_SECONDS,
                                 check=False).stdout
    except (OSError, subprocess.SubprocessError):
        return None
    faces = {}
    for line in listing.decode("utf-8", "replace").splitlines():
        parts = line.split("\t")
        if len(parts) == 3 and parts[0] and parts[0] not in faces:
            faces[parts[0]] = (parts[1], int(parts[2]) if parts[2].isdigit() else 0)
    return faces


def _subset(place, characters):
    from fontTools import subset
    from fontTools.ttLib import TTFont, TTLibError

    path, index = place
    try:
        face = TTFont(path, fontNumber=index, lazy=True)
    except (OSError, TTLibError) as error:
        raise _CannotEmbed("its file %s cannot be read: %s" % (path, error)) from None
    if face["OS/2"].fsType & RESTRICTED:
        raise _CannotEmbed("its licence forbids embedding")
    mapped = face.getBestCmap() or {}
    missing = sorted(character for character in characters if ord(character) not in mapped)
    if missing:
        raise _CannotEmbed("it has no glyph for %s" % "".join(missing[:10]))
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM", "BASE", "DSIG", "VORG", "vhea", "vmtx", "GSUB", "GPOS", "GDEF"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(character) for character in characters])
    subsetter.subset(face)
    if "CFF " in face:
        _to_truetype(face)
    stream = io.BytesIO()
    face.save(stream)
    return stream.getvalue()


def _built(name, family, outlines):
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


def _to_truetype(face):
    """Turns a subset in CFF outlines into one in TrueType outlines."""
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import newTable

    order = face.getGlyphOrder()
    glyph_set = face.getGlyphSet()
    glyphs = {}
    for name in order:
        pen = TTGlyphPen(None)
        glyph_set[name].draw(Cu2QuPen(pen, CURVE_TOLERANCE, reverse_direction=True))
        glyphs[name] = pen.glyph()
    table = face["glyf"] = newTable("glyf")
    table.glyphOrder = order
    table.glyphs = glyphs
    face["loca"] = newTable("loca")
    del face["CFF "]
    maximum = face["maxp"] = newTable("maxp")
    maximum.tableVersion = 0x00010000
    for name in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                 "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(maximum, name, 0)
    maximum.maxZones = 1
    face["head"].glyphDataFormat = 0
    face["post"].formatType = 2.0
    face["post"].extraNames = []
    face["post"].mapping = {}
    face.sfntVersion = "\x00\x01\x00\x00"
