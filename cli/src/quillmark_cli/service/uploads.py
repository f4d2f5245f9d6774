"""A document sent with its files (multipart/form-data): the document in
the part named "document" (Markdown, or JSON by its Content-Type or its
name's .json), each other file part an upload that the document's
`seal_image` and `attachments[].file` name. The whole body is bounded by
--max-body, the files by count and size, and a PNG is opened with Pillow
(its pixels bounded before they are decoded) so that a broken or
oversized picture is refused here with its name."""

import io
import struct

from starlette.exceptions import HTTPException
from starlette.requests import Request

from quillmark_cli.input.uploaded_files import UploadedFiles
from quillmark_cli.service.bodies import JSON_TYPES, MARKDOWN_TYPES, read_body
from quillmark_cli.service.converting import Rejected
from quillmark_cli.service.problems import problem

FORM_TYPE = "multipart/form-data"
DOCUMENT = "document"
MAX_FILES = 20
MAX_FILE_BYTES = 1024 * 1024
MAX_PIXELS = 4096 * 4096  # a seal's picture at 600 dpi is some 1000 pixels a side
_PNG = b"\x89PNG\r\n\x1a\n"


class UploadTooLarge(Exception):
    """Too many files, or one too large (413)."""


def is_form(content_type):
    return (content_type or "").split(";", 1)[0].strip().lower() == FORM_TYPE


def _refused(message):
    return Rejected([problem(None, message)])


def _is_json(part):
    media = (part.content_type or "").split(";", 1)[0].strip().lower()
    if media in MARKDOWN_TYPES:
        return False
    if media in JSON_TYPES or media.endswith("+json"):
        return True
    return (part.filename or "").lower().endswith(".json")


def check_png(name, data):
    """Refuses (422) a file that is not a PNG Pillow can decode, or whose
    pixels pass MAX_PIXELS (checked from its header, before decoding)."""
    if not data.startswith(_PNG):
        raise _refused("%s: not a PNG image" % name)
    if data[12:16] == b"IHDR" and len(data) >= 24:
        width, height = struct.unpack(">II", data[16:24])
        if width * height > MAX_PIXELS:
            raise _refused("%s: %d × %d pixels, more than %d, the limit for a picture" % (
                name, width, height, MAX_PIXELS))
    from PIL import Image

    try:
        with Image.open(io.BytesIO(data), formats=["PNG"]) as image:
            image.load()
    except Exception as error:  # Pillow's many ways of saying a PNG is broken
        raise _refused("%s: not a readable PNG image (%s)" % (name, type(error).__name__)) from None


async def read_form(request, limit):
    """(the document's bytes, whether it is Markdown, its UploadedFiles)."""
    body = await read_body(request, limit)
    sent = False

    async def replay():
        nonlocal sent
        if sent:
            return {"type": "http.disconnect"}
        sent = True
        return {"type": "http.request", "body": body, "more_body": False}

    try:
        form = await Request(request.scope, replay).form(max_files=MAX_FILES + 1, max_fields=MAX_FILES + 10)
    except HTTPException as refused:  # the multipart parser's own limits and faults
        if "too many files" in str(refused.detail).lower():
            raise UploadTooLarge("more than %d files uploaded: the limit is %d" % (MAX_FILES, MAX_FILES)) from None
        raise _refused(str(refused.detail)) from None
    try:
        return await _parts(form)
    finally:
        await form.close()


async def _parts(form):
    document, files = None, UploadedFiles()
    parts = form.multi_items()
    uploads = [(key, part) for key, part in parts if key != DOCUMENT and not isinstance(part, str)]
    if len(uploads) > MAX_FILES:
        raise UploadTooLarge("more than %d files uploaded: the limit is %d" % (MAX_FILES, MAX_FILES))
    for key, part in parts:
        if key == DOCUMENT:
            if isinstance(part, str):
                document = (part.encode("utf-8"), True)
            else:
                document = (await part.read(), not _is_json(part))
            continue
        if isinstance(part, str):
            continue  # a plain field names no file
        name = part.filename or ""
        if not name:
            raise _refused("an uploaded file without a name")
        if "/" in name or "\\" in name:
            raise _refused("an uploaded file's name is a name, not a path: %s" % name)
        if name in files:
            raise _refused("two uploaded files are named %s" % name)
        data = await part.read()
        if len(data) > MAX_FILE_BYTES:
            raise UploadTooLarge("%s: larger than %d bytes, the limit for an uploaded file" % (name, MAX_FILE_BYTES))
        if name.lower().endswith(".png") or data.startswith(_PNG):
            check_png(name, data)
        files[name] = data
    if document is None:
        raise _refused("the form has no document: send it in the part named \"document\"")
    return document[0], document[1], files
