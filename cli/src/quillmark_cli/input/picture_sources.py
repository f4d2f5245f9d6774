"""The pictures an input's text gives, read and checked: a file relative to
the input's folder, or a data: URI (base64) in the input itself. Where no
file may be read (the service), a picture given as a file is left out with
a warning, so that a draft naming its pictures still converts."""

import base64
import binascii
import re

from quillmark_cli.errors import InputError
from quillmark_cli.input.images import MAX_IMAGE_BYTES, MAX_IMAGE_SHOWN, ImageRefused, checked_image
from quillmark_cli.input.objects import Picture
from quillmark_cli.input.official_files import named_path, read_named
from quillmark_cli.input.uploaded_files import UploadedFiles

_WEB_ADDRESS = re.compile(r"^[a-z][a-z0-9+.-]*://", re.IGNORECASE)
_DATA_URI = re.compile(r"^data:(image/[a-z0-9.+-]+)?((?:;[a-z0-9-]+=[^;,]*)*)(;base64)?,", re.IGNORECASE)


def read_pictures(objects, base, warnings):
    """`objects` (see objects.take_objects) with each Picture's image read
    and checked; `base` is where relative names start (None: no file is
    read, and a picture given as a file is left out, a line in `warnings`
    saying so)."""
    read = {}
    for key, item in objects.items():
        if isinstance(item, Picture):
            data = _data(item, base, warnings)
            if data is None:
                item = None
            else:
                try:
                    item = item._replace(image=checked_image(data))
                except ImageRefused as error:
                    named = item.place.startswith("image ")  # a Markdown image, named by its source
                    raise InputError(item.place, error.of(None if named else _name(item.source))) from None
        read[key] = item
    return read


def _name(source):
    return "the data: URI" if source.startswith("data:") else source


def _data(picture, base, warnings):
    found = _DATA_URI.match(picture.source)
    if found is not None:
        if not found.group(3):
            raise InputError(picture.place, "a data: URI of a picture must be base64 (data:image/png;base64,...)")
        encoded = picture.source[found.end():]
        if len(encoded) * 3 // 4 > MAX_IMAGE_BYTES:
            raise InputError(picture.place, "larger than %s, the limit for a picture" % MAX_IMAGE_SHOWN)
        try:
            return base64.b64decode("".join(encoded.split()), validate=True)
        except (binascii.Error, ValueError):
            raise InputError(picture.place, "the data: URI is not valid base64") from None
    if base is None or (isinstance(base, UploadedFiles) and picture.source not in base):
        # The service reads no file: a picture comes as a data: URI or with
        # the request; one named otherwise is left out, as without uploads.
        warnings.append("%s: left out: files are not read here (give the picture as a data: URI%s)"
                        % (picture.place, "" if base is None else " or upload it with the request"))
        return None
    if _WEB_ADDRESS.match(picture.source):
        raise InputError(picture.place, "a picture on the web is not fetched: save it and give its file")
    return read_named(named_path(picture.source, base, picture.place), picture.place)
