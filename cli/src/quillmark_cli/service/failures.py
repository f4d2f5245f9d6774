"""Every failure as JSON, in the words of the interface that received it
and in the language the client asks for (Accept-Language: Chinese for zh,
English otherwise): the API's handlers, with 404, 405 and 500 answered as
JSON too, and each answer's messages translated on the way out."""

import json

from starlette.exceptions import HTTPException
from starlette.responses import JSONResponse

from quillmark_cli.messages import ENGLISH, from_accept_language, translate_said
from quillmark_cli.service import api
from quillmark_cli.service.uploads import UploadTooLarge

DOMAIN = "quillmark"
NOT_FOUND = "there is nothing at %s: the editor is at / and the API under /api/ (see /api/openapi.json)"
NOT_ALLOWED = "%s is not answered at %s: use %s"
FAILED = "the server failed on this request"


def language(request):
    return from_accept_language(request.headers.get("accept-language"), ENGLISH)


def _translated(request, body):
    wanted = language(request)
    if wanted == ENGLISH:
        return body
    say = lambda text: translate_said(wanted, DOMAIN, text)  # noqa: E731
    body = dict(body, message=say(body.get("message")))
    for key in ("problems", "warnings"):
        if isinstance(body.get(key), list):
            body[key] = [dict(item, message=say(item.get("message"))) for item in body[key]]
    return body


def in_language(handler):
    """`handler` with its JSON answer's messages in the request's language."""

    def handle(request, exc):
        response = handler(request, exc)
        if not response.body:  # a client gone (499) is answered with nothing
            return response
        body = _translated(request, json.loads(response.body))
        headers = {key: value for key, value in response.headers.items()
                   if key.lower() not in ("content-length", "content-type")}
        return JSONResponse(body, response.status_code, headers=headers)

    return handle


def http_exception(request, exc):
    """Starlette's own refusals: no such route (404), a method the route
    does not answer (405)."""
    if exc.status_code == 404:
        return api.error(404, "not-found", NOT_FOUND % request.url.path)
    if exc.status_code == 405:
        allowed = (exc.headers or {}).get("Allow", "")
        return api.error(405, "method-not-allowed", NOT_ALLOWED % (request.method, request.url.path, allowed),
                         headers={"Allow": allowed})
    return api.error(exc.status_code, "http-%d" % exc.status_code, exc.detail, headers=exc.headers)


def upload_too_large(request, exc):
    return api.error(413, "too-large", str(exc))


def server_error(request, exc):
    """An exception nothing else answered: 500 in JSON (the server's error
    middleware still logs it and raises it on)."""
    return api.error(500, "failed", FAILED)


HANDLERS = dict(api.EXCEPTION_HANDLERS)
HANDLERS.update({HTTPException: http_exception, UploadTooLarge: upload_too_large, 500: server_error})
EXCEPTION_HANDLERS = {kind: in_language(handler) for kind, handler in HANDLERS.items()}
