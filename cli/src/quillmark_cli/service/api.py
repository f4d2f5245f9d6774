"""The HTTP API: a Markdown notice (text/markdown) or a JSON description
(application/json) in; the .docx, the PDF, the OFD, one page as PNG, or the
page preview out. The format is chosen by the path (/api/docx, /api/pdf,
/api/ofd, /api/png), or on /api/convert by the Accept header. Problems are 422 with
each problem's place and the command's message; errors are JSON with an
`error` code and a `message`."""

import base64
import json
from pathlib import PurePosixPath
from urllib.parse import quote

from starlette.concurrency import run_in_threadpool
from starlette.responses import JSONResponse, Response

from quillmark_cli import __version__
from quillmark_cli.negotiation import weighted
from quillmark_cli.service.bodies import ClientLeft, TooLarge, TooSlow, UnsupportedType, body_kind, read_body
from quillmark_cli.service.checking import Unmeasurable
from quillmark_cli.service.converting import ConversionFailed, Rejected, convert_body, recognised_markdown
from quillmark_cli.service.rendering.page_images import NoSuchPage, TooManyPixels, page_images
from quillmark_cli.service.rendering.pool import NoRenderer, QueueFull
from quillmark_cli.service.rendering.renderer import RenderError, RenderFailed
from quillmark_cli.service.uploads import is_form, read_form

DOCX = "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
PDF = "application/pdf"
PNG = "image/png"
OFD = "application/ofd"
FORMATS = {DOCX: "docx", PDF: "pdf", OFD: "ofd", PNG: "png"}
DEFAULT_DPI, MIN_DPI, MAX_DPI = 96, 24, 300
PREVIEW_PAGES = 30  # drawn for the preview; a longer document says how many it has
# Warnings go with a download in this header, as JSON in ASCII, up to this size.
WARNINGS_HEADER, WARNINGS_HEADER_LIMIT = "Quillmark-Warnings", 4096
CLIENT_LEFT = 499  # the status the log gives a request whose client left before its answer


class BadParameter(Exception):
    """A query parameter out of its range (400)."""


class NotAcceptable(Exception):
    """An Accept header that names none of the formats (406)."""


def error(status, code, message, headers=None, **more):
    return JSONResponse(dict({"error": code, "message": message}, **more), status, headers=headers)


# Each failure's status and code; the handlers below are the application's.
def rejected(request, exc):
    return error(422, "bad-input", exc.problems[0]["message"], problems=exc.problems, warnings=exc.warnings)


def too_large(request, exc):
    return error(413, "too-large", str(exc))


def too_slow(request, exc):
    return error(408, "request-timeout", str(exc), headers={"Connection": "close"})


def client_left(request, exc):
    # Nobody reads it: the status is for the log, as the client's departure.
    return Response(status_code=CLIENT_LEFT)


def too_many_pixels(request, exc):
    return error(413, "too-many-pixels", str(exc))


def unsupported_type(request, exc):
    return error(415, "unsupported-media-type", str(exc))


def bad_parameter(request, exc):
    return error(400, "bad-parameter", str(exc))


def not_acceptable(request, exc):
    return error(406, "not-acceptable", str(exc))


def queue_full(request, exc):
    return error(503, "busy", str(exc), headers={"Retry-After": str(exc.retry_after)})


def render_failed(request, exc):
    return error(503, "render-failed", str(exc), headers={"Retry-After": "1"})


def no_renderer(request, exc):
    return error(503, "no-renderer", str(exc))


def unmeasurable(request, exc):
    return error(422, "bad-input", str(exc))


def failed(request, exc):
    return error(500, "failed", str(exc))


EXCEPTION_HANDLERS = {
    Rejected: rejected, TooLarge: too_large, UnsupportedType: unsupported_type, BadParameter: bad_parameter,
    NotAcceptable: not_acceptable, QueueFull: queue_full, RenderFailed: render_failed, NoRenderer: no_renderer,
    ConversionFailed: failed, RenderError: failed, TooSlow: too_slow, ClientLeft: client_left,
    TooManyPixels: too_many_pixels, Unmeasurable: unmeasurable,
}


async def _converted(request):
    settings = request.app.state.settings
    content_type = request.headers.get("content-type")
    if is_form(content_type):  # the document with its uploaded files
        body, markdown, files = await read_form(request, settings.max_body)
        return await run_in_threadpool(convert_body, body, markdown, None, settings.max_elements, files)
    markdown, draft = body_kind(content_type)
    body = await read_body(request, settings.max_body, settings.body_seconds)
    return await run_in_threadpool(convert_body, body, markdown, draft, settings.max_elements)


def _integer(request, name, default, low, high):
    text = request.query_params.get(name)
    if text is None:
        return default
    # ASCII digits only: int() would also read other scripts' digits.
    if not (text.isascii() and text.isdigit()):
        raise BadParameter("%s: expected a whole number, got %r" % (name, text))
    value = int(text)
    if not low <= value <= high:
        raise BadParameter("%s: expected a number from %d to %d, got %d" % (name, low, high, value))
    return value


def _download(data, media_type, file_name, warnings):
    headers = {"Content-Disposition": _disposition(file_name)}
    if warnings:
        text = json.dumps(warnings)
        if len(text) <= WARNINGS_HEADER_LIMIT:
            headers[WARNINGS_HEADER] = text
    return Response(data, media_type=media_type, headers=headers)


def _disposition(file_name):
    """The name as it is (RFC 6266's filename*), and a plain one for older
    clients where it is not plain ASCII."""
    plain = file_name.isascii() and file_name.isprintable() and not set(file_name) & set('"\\;')
    fallback = file_name if plain else "output" + PurePosixPath(file_name).suffix
    return "attachment; filename=\"%s\"; filename*=UTF-8''%s" % (fallback, quote(file_name, safe=""))


def _named(file_name, suffix):
    stem = file_name[:-len(".docx")] if file_name.lower().endswith(".docx") else file_name
    return stem + suffix


async def _pdf(request, converted, then=None):
    """The PDF, or what `then` makes of it (in a thread, while the request
    still holds its LibreOffice and within its time limit)."""
    return await request.app.state.pool.render_pdf(converted.data, then)


async def docx(request):
    converted = await _converted(request)
    return _download(converted.data, DOCX, converted.file_name, converted.warnings)


async def pdf(request):
    converted = await _converted(request)
    return _download(await _pdf(request, converted), PDF, _named(converted.file_name, ".pdf"), converted.warnings)


async def ofd(request):
    """The PDF's pages as OFD; a face that cannot be embedded is a warning."""
    from quillmark_cli.output.ofd.convert import OFDError, to_ofd

    converted = await _converted(request)
    document = await _pdf(request, converted)
    try:
        written = await run_in_threadpool(to_ofd, document)
    except OFDError as problem:
        raise RenderError(str(problem)) from None
    warnings = converted.warnings + [{"line": None, "message": note} for note in written.notes]
    return _download(written.data, OFD, _named(converted.file_name, ".ofd"), warnings)


async def png(request):
    page = _integer(request, "page", 1, 1, 10000)
    dpi = _integer(request, "dpi", DEFAULT_DPI, MIN_DPI, MAX_DPI)
    converted = await _converted(request)
    max_pixels = request.app.state.settings.max_pixels
    try:
        _, [(_, _, image)] = await _pdf(request, converted, lambda document, deadline: page_images(
            document, dpi, [page], max_pixels=max_pixels, deadline=deadline))
    except NoSuchPage as missing:
        raise BadParameter("page: %s" % missing) from None
    return _download(image, PNG, _named(converted.file_name, "-page-%d.png" % page), converted.warnings)


def _accepted(header):
    """The format an Accept header prefers among ours (docx when it names
    none, or accepts anything)."""
    for media in weighted(header or "*/*"):
        media = {"*/*": DOCX, "application/*": DOCX, "image/*": PNG}.get(media.lower(), media.lower())
        if media in FORMATS:
            return FORMATS[media]
    raise NotAcceptable("accept one of %s" % ", ".join(FORMATS))


async def convert(request):
    return await {"docx": docx, "pdf": pdf, "ofd": ofd, "png": png}[_accepted(request.headers.get("accept"))](request)


async def preview(request):
    """Every page as PNG, in JSON, with the warnings: what the editor shows."""
    dpi = _integer(request, "dpi", DEFAULT_DPI, MIN_DPI, MAX_DPI)
    converted = await _converted(request)
    max_pixels = request.app.state.settings.max_pixels
    count, images = await _pdf(request, converted, lambda document, deadline: page_images(
        document, dpi, None, PREVIEW_PAGES, max_pixels, deadline))
    pages = [{"width": width, "height": height, "png": base64.b64encode(image).decode("ascii")}
             for width, height, image in images]
    return JSONResponse({"pages": pages, "page_count": count, "warnings": converted.warnings})


async def recognise(request):
    """The Markdown a draft became by recognition, with the warnings in a
    header: what `quillmark --print-markdown` prints."""
    markdown, draft = body_kind(request.headers.get("content-type"))
    if draft is None:
        raise UnsupportedType((request.headers.get("content-type") or "").split(";", 1)[0].strip() or None)
    body = await read_body(request, request.app.state.settings.max_body)
    text, warnings = await run_in_threadpool(recognised_markdown, body, draft)
    headers = {}
    if warnings and len(json.dumps(warnings)) <= WARNINGS_HEADER_LIMIT:
        headers[WARNINGS_HEADER] = json.dumps(warnings)
    return Response(text.encode("utf-8"), media_type="text/markdown; charset=utf-8", headers=headers)


async def health(request):
    return JSONResponse({"status": "ok", "version": __version__, "libreoffice": request.app.state.pool.state()})


async def schema(request):
    from quillmark_cli.input.schema import SCHEMA_PATH

    return Response(SCHEMA_PATH.read_bytes(), media_type="application/schema+json")


async def openapi(request):
    from quillmark_cli.service.openapi import description

    return JSONResponse(description())
