"""The package as LibreOffice is given it to render: what LibreOffice reads
differently from the file format, said the other way round in its copy.

LibreOffice (7.x) reads w:overflowPunct inverted: a paragraph whose
punctuation must not hang past the text block (w:val="0", as the official
layout writes it in the styles' defaults) is laid out with hanging
punctuation, and w:val="1" without. The package the user gets keeps what
the file format means; the copy LibreOffice renders says "1", so that the
PDF shows what Word shows: no punctuation past the text block.
"""

from quillmark_cli.official.parts import STYLES, NotAPackage, Parts

_NO_HANGING = b'<w:overflowPunct w:val="0"/>'
_AS_LIBREOFFICE_READS_IT = b'<w:overflowPunct w:val="1"/>'


def for_libreoffice(package):
    """`package` (bytes) as LibreOffice is to render it; the same bytes when
    there is nothing it reads differently (or it is no package the layout
    reads: LibreOffice says what it makes of it)."""
    try:
        parts = Parts(package)
    except NotAPackage:
        return package
    name = parts.related(STYLES)
    if name is None:
        return package
    data = parts.package[name].data
    if _NO_HANGING not in data:
        return package
    parts.package.replace(name, data.replace(_NO_HANGING, _AS_LIBREOFFICE_READS_IT))
    return parts.package.write()
