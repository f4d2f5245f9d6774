"""The faces the PDF used, embedded in the OFD as subsets of the characters
it shows, in TrueType outlines, the form every OFD reader takes.

LibreOffice's PDF embeds subsets whose glyphs it renumbered and whose
character maps it left out, so they cannot show text from its Unicode
characters, which is what an OFD text object holds. So the face is built
anew with fontTools from the glyphs the PDF's program draws for each
character (`glyphs`, read through pdfium), with a character map of its
own (`built_faces`); where the PDF's program does not serve (not embedded,
a character it cannot map back), from the face's installed file, subset to
the characters used (`installed_faces`). Either way PostScript (cubic)
curves become TrueType's quadratic ones.

A face that cannot be embedded (not found here, a character it lacks, a
licence that forbids embedding) is referenced by its name alone; `why`
says why, in one line.
"""

from quillmark_cli.output.ofd.built_faces import built
from quillmark_cli.output.ofd.installed_faces import CannotEmbed, subset_of
from quillmark_cli.output.ofd.resources import FontResource


class Embedded:
    """A face as the package carries it: its resource, and the file's
    content (None when referenced by name, with `why`)."""

    def __init__(self, resource, data=None, why=None):
        self.resource, self.data, self.why = resource, data, why


def embed(identifier, font):
    """The Embedded face for `font` (a pages.Font) under ID `identifier`."""
    resource = FontResource(identifier, font.name, font.family or font.name)
    try:
        if font.outlines is not None:
            resource.bold, resource.italic = font.outlines.bold, font.outlines.italic
            data = built(font.name, font.family or font.name, font.outlines)
        else:
            data = subset_of(font.name, font.characters)
    except CannotEmbed as refusal:
        return Embedded(resource, why=str(refusal))
    resource.file_name = "font_%d.ttf" % identifier
    return Embedded(resource, data)
