"""Latin letters and Arabic numerals in their own face: offices' format
sheets set them in Times New Roman beside the Chinese faces (a template's
`page.latin_font`; null keeps the Chinese face for them too).

A run's w:rFonts names the face of each kind of text: w:ascii and w:hAnsi
for Latin letters and numerals, w:eastAsia for Chinese. Where they name a
Chinese face, the Latin face takes their place; a Latin face a template
names itself is kept. w:hint="eastAsia" keeps the characters both scripts
share (full-width quotation marks, the dash, the ellipsis) in the Chinese
face, where Word would otherwise take the Latin one.
"""

from quillmark_cli.official.wordml import qn

_LATIN = (qn("w:ascii"), qn("w:hAnsi"))
_EAST_ASIAN, _HINT = qn("w:eastAsia"), qn("w:hint")


def use_latin_font(root, font):
    """Sets `font` for Latin text in every w:rFonts under `root` that names a
    Chinese face for it; whether any changed."""
    changed = False
    for fonts in root.iter(qn("w:rFonts")):
        chinese = [name for name in _LATIN if _is_chinese(fonts.get(name))]
        if not chinese:
            continue
        for name in chinese:
            fonts.set(name, font)
        if fonts.get(_EAST_ASIAN) is not None:
            fonts.set(_HINT, "eastAsia")
        changed = True
    return changed


def _is_chinese(name):
    return name is not None and any(ord(character) > 0x2E80 for character in name)
