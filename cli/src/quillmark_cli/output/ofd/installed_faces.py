"""A face's installed file, subset to the characters a document shows: the
file fontconfig (the library LibreOffice finds its faces with) names for
the PDF's font, by its PostScript name, subset with fontTools and, for a
face in PostScript (CFF) outlines, turned into TrueType's quadratic ones.
For a PDF font whose program the PDF does not embed or that cannot serve.
"""

import functools
import io
import shutil
import subprocess

from quillmark_cli.output.ofd.built_faces import CURVE_TOLERANCE

FC_LIST_SECONDS = 20
# fsType bit 1: "restricted licence embedding", which forbids it.
RESTRICTED = 0x0002


class CannotEmbed(Exception):
    """The face cannot be embedded: one line why."""


def subset_of(name, characters):
    """The installed face of the PDF's font `name`, subset to `characters`,
    as TrueType bytes; CannotEmbed says why not."""
    place = installed_faces().get(face_name(name)) if installed_faces() else None
    if place is None:
        raise CannotEmbed("its face is not installed here")
    return _subset(place, characters)


def face_name(name):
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
        raise CannotEmbed("its file %s cannot be read: %s" % (path, error)) from None
    if face["OS/2"].fsType & RESTRICTED:
        raise CannotEmbed("its licence forbids embedding")
    mapped = face.getBestCmap() or {}
    missing = sorted(character for character in characters if ord(character) not in mapped)
    if missing:
        raise CannotEmbed("it has no glyph for %s" % "".join(missing[:10]))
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
