"""Pictures an input gives (the seal's, the pictures in its text) checked
before anything of them reaches a package: decoded in full with Pillow, so
that a truncated or damaged file, or one declaring more pixels than a page
could show, is refused with one line instead of printing half a picture or
a black square.

The pixel count is read from the file's header and bounded before a pixel
is decoded (a few bytes may declare billions of them). A PNG must end with
its end chunk (Pillow decodes a file cut after its data without a word) and
a palette image must carry its palette. GIF and BMP, which a package may
not hold in every reader, become PNG; a JPEG turned by its EXIF orientation
is written upright.
"""

import io
import struct
import warnings
import zlib
from typing import NamedTuple

MAX_IMAGE_BYTES = 20 * 1024 * 1024
MAX_IMAGE_SHOWN = "20 MiB"
# About 50 megapixels: more than a page printed at 600 dpi needs.
MAX_PIXELS = 50 * 1000 * 1000
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_KEPT = {"PNG": ("png", "image/png"), "JPEG": ("jpeg", "image/jpeg")}
_CONVERTED = ("GIF", "BMP")
_EXIF_ORIENTATION = 0x0112


class ImageRefused(ValueError):
    """A picture that cannot be put into a package, with the reason."""

    def of(self, name=None):
        """The reason said of the file `name` (None: of a place that names
        it already)."""
        reason = str(self)
        if name is None:
            return reason[3:] if reason.startswith("is ") else reason
        return "%s %s" % (name, reason) if reason.startswith("is ") else "%s: %s" % (name, reason)


def _formats(formats):
    return formats[0] if len(formats) == 1 else "%s or %s" % (", ".join(formats[:-1]), formats[-1])


class CheckedImage(NamedTuple):
    data: bytes  # PNG or JPEG, as the package holds it
    extension: str  # "png" or "jpeg"
    content_type: str
    width: int  # pixels
    height: int


def checked_image(data, formats=("PNG", "JPEG") + _CONVERTED):
    """The CheckedImage of `data` (bytes) in one of `formats` (Pillow's
    names); raises ImageRefused."""
    from PIL import Image

    if len(data) > MAX_IMAGE_BYTES:
        raise ImageRefused("larger than %s, the limit for a picture" % MAX_IMAGE_SHOWN)
    with warnings.catch_warnings():
        # Pillow warns of a large picture; the bound below refuses it instead.
        warnings.simplefilter("ignore", Image.DecompressionBombWarning)
        try:
            image = Image.open(io.BytesIO(data))
        except Image.DecompressionBombError:
            raise ImageRefused("more than %s pixels, the limit for a picture" % "{:,}".format(MAX_PIXELS)) from None
        except Exception:  # Pillow raises several kinds for what it cannot identify
            raise ImageRefused("is not a %s image" % _formats(formats)) from None
        if image.format not in formats:
            raise ImageRefused("is a %s image, not a %s image" % (image.format, _formats(formats)))
        width, height = image.size
        if width < 1 or height < 1:
            raise ImageRefused("a picture of no pixels")
        if width * height > MAX_PIXELS:
            raise ImageRefused("%d × %d pixels: more than %s, the limit for a picture" % (
                width, height, "{:,}".format(MAX_PIXELS)))
        if image.format == "PNG":
            _check_png_chunks(data)
        try:
            image.load()
        except Exception as error:  # truncated or damaged data: OSError, SyntaxError, ValueError...
            raise ImageRefused("damaged or truncated (%s)" % (str(error) or type(error).__name__)) from None
    return _kept(image, data)


def _check_png_chunks(data):
    """Walks a PNG's chunks: each one whole with its checksum, a palette
    before the data of a palette image, and the end chunk last."""
    position, names = len(PNG_SIGNATURE), []
    while position < len(data):
        if position + 12 > len(data):
            raise ImageRefused("damaged or truncated (a PNG chunk cut short)")
        length, name = struct.unpack(">I4s", data[position:position + 8])
        end = position + 12 + length
        if end > len(data):
            raise ImageRefused("damaged or truncated (the %s chunk cut short)" % name.decode("latin-1"))
        crc = struct.unpack(">I", data[end - 4:end])[0]
        if zlib.crc32(data[position + 4:end - 4]) & 0xFFFFFFFF != crc:
            raise ImageRefused("damaged (the %s chunk's checksum is wrong)" % name.decode("latin-1"))
        names.append(name)
        position = end
        if name == b"IEND":
            break
    if not names or names[-1] != b"IEND":
        raise ImageRefused("truncated (the PNG has no end chunk)")
    if data[25:26] == b"\x03" and (b"PLTE" not in names or names.index(b"PLTE") > names.index(b"IDAT")):
        raise ImageRefused("damaged (a palette image without its palette)")


def _kept(image, data):
    """The CheckedImage as the package holds it."""
    from PIL import ImageOps

    if image.format in _KEPT and image.getexif().get(_EXIF_ORIENTATION, 1) == 1:
        extension, content_type = _KEPT[image.format]
        return CheckedImage(data, extension, content_type, image.width, image.height)
    upright = ImageOps.exif_transpose(image)
    output = io.BytesIO()
    if image.format == "JPEG":
        upright.save(output, "JPEG", quality=95)
        extension, content_type = _KEPT["JPEG"]
    else:
        if upright.mode not in ("RGB", "RGBA", "L", "LA"):
            upright = upright.convert("RGBA")
        upright.save(output, "PNG")
        extension, content_type = _KEPT["PNG"]
    return CheckedImage(output.getvalue(), extension, content_type, upright.width, upright.height)
