"""The pictures of a Word draft's paragraph: each picture in a drawing
(w:drawing's a:blip), an old-style picture (w:pict's v:imagedata) or an
embedded object's preview (w:object), read from the package's media and
checked as every picture the command takes is (input.images: decoded in
full with Pillow, its bytes and pixels bounded). A picture that cannot be
laid out gives the reason instead: a Windows drawing (EMF, WMF) or another
format the layout does not hold, a damaged one, one linked from outside the
package (never fetched), a drawing that is no picture (a shape, a chart)."""

import posixpath
from typing import NamedTuple, Optional

from quillmark_cli.input.drafts.word_styles import w
from quillmark_cli.input.images import MAX_IMAGE_BYTES, MAX_IMAGE_SHOWN, ImageRefused, checked_image

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
V = "urn:schemas-microsoft-com:vml"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
# Formats Word keeps that the layout cannot show, by their parts' extensions.
_UNSHOWN = {"emf": "an EMF picture (a Windows drawing)", "wmf": "a WMF picture (a Windows drawing)",
            "svg": "an SVG picture", "tif": "a TIFF picture", "tiff": "a TIFF picture",
            "wdp": "an HD Photo picture", "jxr": "an HD Photo picture"}
_SAVE_AS = "insert it in the draft as PNG or JPEG"


class DrawingPicture(NamedTuple):
    image: Optional[object]  # its CheckedImage, or None where it cannot be laid out
    reason: Optional[str] = None  # why not


def _references(drawing):
    """(embedded relationship id, linked relationship id) of each picture in
    a drawing element."""
    found = []
    for blip in drawing.iter("{%s}blip" % A):
        found.append((blip.get("{%s}embed" % R), blip.get("{%s}link" % R)))
    for data in drawing.iter("{%s}imagedata" % V):
        found.append((data.get("{%s}id" % R), None))
    return found


def drawing_pictures(drawing, parts):
    """The DrawingPictures of one drawing element; a drawing with no picture
    in it (a shape, a chart, a text box) gives one without an image, unless
    it held only a text box's text (which the run reader says it left)."""
    references = _references(drawing)
    if not references:
        if any(True for _ in drawing.iter(w("txbxContent"))):
            return []
        return [DrawingPicture(None, "a drawing that is no picture (a shape or a chart) left out: "
                                     "save it as a picture in the draft")]
    return [_picture(parts, embedded, linked) for embedded, linked in references]


def _picture(parts, embedded, linked):
    relation = parts.images.get(embedded or linked)
    if relation is None:
        return DrawingPicture(None, "a picture left out: the package does not hold it")
    target, external = relation
    if external or not embedded:
        return DrawingPicture(None, "a linked picture (%s) left out: it is not fetched; %s" % (target, _SAVE_AS))
    extension = posixpath.splitext(target)[1][1:].lower()
    if extension in _UNSHOWN:
        return DrawingPicture(None, "%s left out: the layout shows PNG, JPEG, GIF and BMP; %s" %
                              (_UNSHOWN[extension], _SAVE_AS))
    member = parts.package.members.get(target)
    if member is not None and member.file_size > MAX_IMAGE_BYTES:  # refused before it is inflated
        return DrawingPicture(None, "a picture left out: %s is larger than %s, the limit for a picture" %
                              (posixpath.basename(target), MAX_IMAGE_SHOWN))
    data = parts.package.read(target)
    if data is None:
        return DrawingPicture(None, "a picture left out: the package lacks its part %s" % target)
    try:
        return DrawingPicture(checked_image(data))
    except ImageRefused as error:
        return DrawingPicture(None, "a picture left out: %s" % error.of(posixpath.basename(target)))
