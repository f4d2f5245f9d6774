"""A request's document: its format, from the Content-Type, and its bytes,
read up to the size limit and within the time limit; a client that leaves
while it sends them is told apart from a fault of the server's. Besides
Markdown and JSON, a draft: plain text, a Word package, or an old
.doc/.wps/.rtf/.odt (see input/drafts)."""

import asyncio
import time

from starlette.requests import ClientDisconnect

MARKDOWN_TYPES = ("text/markdown", "text/x-markdown")
JSON_TYPES = ("application/json",)
# A draft's media types, and the kind of draft each is.
DRAFT_TYPES = {
    "text/plain": "text",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document": "docx",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template": "docx",
    "application/vnd.ms-word.document.macroenabled.12": "docx",
    "application/msword": "legacy",
    "application/vnd.ms-works": "legacy",
    "application/rtf": "legacy",
    "text/rtf": "legacy",
    "application/vnd.oasis.opendocument.text": "legacy",
}


class TooLarge(Exception):
    """A body over the limit (413)."""

    def __init__(self, limit):
        super().__init__("the body is larger than %d bytes, the limit" % limit)


class TooSlow(Exception):
    """A body that did not arrive in time (408)."""

    def __init__(self, seconds):
        super().__init__("the body did not arrive within %g seconds" % seconds)


class ClientLeft(Exception):
    """The client closed the connection before its body was in: nobody is
    left to answer (logged as 499, the client's departure)."""


class UnsupportedType(Exception):
    """A body neither Markdown nor JSON (415)."""

    def __init__(self, given, exact=False):
        super().__init__(given if exact else (
            "send Markdown as text/markdown, JSON as application/json (either as multipart/form-data with the files "
            "it names), or a draft as text/plain, the .docx or the .doc media type, not %s"
            % (given or "a body without a Content-Type")))


def is_markdown(content_type):
    """True for Markdown, False for JSON, from a Content-Type header (its
    parameters, a charset say, are not read: the bytes are decoded as the
    command decodes a file); raises UnsupportedType."""
    media = (content_type or "").split(";", 1)[0].strip().lower()
    if media in MARKDOWN_TYPES:
        return True
    if media in JSON_TYPES or (media.startswith("application/") and media.endswith("+json")):
        return False
    raise UnsupportedType(media)


def body_kind(content_type):
    """(whether the body becomes Markdown, the kind of draft or None) from
    a Content-Type header; raises UnsupportedType."""
    media = (content_type or "").split(";", 1)[0].strip().lower()
    if media in DRAFT_TYPES:
        return True, DRAFT_TYPES[media]
    return is_markdown(content_type), None


async def read_body(request, limit, seconds=None):
    """The body's bytes; raises TooLarge as soon as it passes `limit`,
    before a body announced as larger is read at all, TooSlow when it has
    not all arrived within `seconds`, and ClientLeft when the client goes."""
    length = request.headers.get("content-length", "")
    if length.isdigit() and int(length) > limit:
        raise TooLarge(limit)
    chunks, size = [], 0
    deadline = None if seconds is None else time.monotonic() + seconds
    stream = request.stream().__aiter__()
    try:
        while True:
            try:
                chunk = await asyncio.wait_for(stream.__anext__(), None if deadline is None else max(
                    deadline - time.monotonic(), 0))
            except StopAsyncIteration:
                break
            size += len(chunk)
            if size > limit:
                raise TooLarge(limit)
            chunks.append(chunk)
    except asyncio.TimeoutError:
        raise TooSlow(seconds) from None
    except ClientDisconnect:
        raise ClientLeft() from None
    return b"".join(chunks)
