"""The font table (word/fontTable.xml): every font the document names, with
what Word and WPS fall back on where a font is missing.

A reader that lacks a font looks it up in the font table: w:altName names a
font to use instead (仿宋_GB2312 and 楷体_GB2312 are not on a stock Windows,
仿宋 and 楷体 are; 方正小标宋简体 is a font offices buy, and 宋体, the serif
face every Chinese Windows has, is the nearest in kind), w:charset 86
(GB2312) says the font is Chinese, and w:panose1 and w:family which kind of
face to look for (方正小标宋简体 publishes no panose). A font the table
already lists keeps its entry.
"""

import re

from quillmark_cli.official.parts import STYLES
from quillmark_cli.official.wordml import elements, qn, w

FONT_TABLE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable"
GB2312 = "86"
# name: (altName, panose1, family, pitch)
KNOWN = {
    "仿宋_GB2312": ("仿宋", "02010609030101010101", "modern", "fixed"),
    "楷体_GB2312": ("楷体", "02010609030101010101", "modern", "fixed"),
    "方正小标宋简体": ("宋体", None, "roman", "variable"),  # no published panose
    "宋体": ("SimSun", "02010600030101010101", "auto", "variable"),
    "黑体": ("SimHei", "02010609060101010101", "modern", "fixed"),
    "仿宋": ("FangSong", "02010609060101010101", "modern", "fixed"),
    "楷体": ("KaiTi", "02010609060101010101", "modern", "fixed"),
}
_FONTS = re.compile(rb"<w:rFonts\b[^>]*>")
_NAMED = re.compile(rb'w:(?:ascii|hAnsi|eastAsia|cs)="([^"]+)"')
_ATTRIBUTES = tuple(qn("w:" + name) for name in ("ascii", "hAnsi", "eastAsia", "cs"))


def list_fonts(parts, body, also=()):
    """Adds to the font table every font the main document, the styles and
    `also` name that it does not list yet."""
    name = parts.related(FONT_TABLE)
    if name is None:
        return
    named = set(also)
    for fonts in body.iter(qn("w:rFonts")):
        named.update(fonts.get(attribute) for attribute in _ATTRIBUTES)
    styles = parts.related(STYLES)
    if styles is not None:
        named.update(found.decode("utf-8") for fonts in _FONTS.findall(parts.package[styles].data)
                     for found in _NAMED.findall(fonts))
    named.discard(None)
    table = parts.xml(name)
    listed = {font.get(qn("w:name")) for font in table.iterchildren(qn("w:font"))}
    missing = sorted(named - listed)
    if not missing:
        return
    for font in missing:
        table.append(elements(_entry(font))[0])
    parts.changed(name)


def _entry(font):
    alternative, panose, family, pitch = KNOWN.get(font, (None, None, "auto", "variable"))
    chinese = font in KNOWN or any(ord(character) > 0x2E80 for character in font)
    return w("font", w("altName", val=alternative) if alternative else None,
             w("panose1", val=panose) if panose else None,
             w("charset", val=GB2312 if chinese else "00"), w("family", val=family), w("pitch", val=pitch),
             name=font)
