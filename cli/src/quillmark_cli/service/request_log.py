"""One log line per request: the client, the method and path, the status,
the bytes sent and the time taken, written when the response is done (or
the client has gone)."""

import logging
import time

log = logging.getLogger("quillmark.serve.requests")


class RequestLog:
    """ASGI middleware writing one line per HTTP request."""

    def __init__(self, app):
        self.app = app

    async def __call__(self, scope, receive, send):
        if scope["type"] != "http":
            return await self.app(scope, receive, send)
        started = time.perf_counter()
        status, sent = 0, 0

        async def counting_send(message):
            nonlocal status, sent
            if message["type"] == "http.response.start":
                status = message["status"]
            elif message["type"] == "http.response.body":
                sent += len(message.get("body", b""))
            await send(message)

        try:
            await self.app(scope, receive, counting_send)
        finally:
            client = scope.get("client")
            path = scope.get("raw_path") or scope.get("path", "").encode("utf-8")
            if scope.get("query_string"):
                path += b"?" + scope["query_string"]
            log.info("%s %s %s %d %d %.1fms", "%s:%d" % tuple(client) if client else "-", scope.get("method"),
                     _printable(path), status or 500, sent, (time.perf_counter() - started) * 1000)


def _printable(raw):
    """The request target as it came, on one line whatever it holds."""
    return "".join(c if " " < c < "\x7f" else "\\x%02x" % ord(c) for c in raw.decode("latin-1"))


class AcceptErrors(logging.Filter):
    """asyncio's line for an accept that failed (descriptors run out, say),
    kept to one a second and without its traceback: the connection bound
    keeps them rare, but a flood of them must not fill the log."""

    def __init__(self, seconds=1.0):
        super().__init__()
        self.seconds, self.last, self.held = seconds, float("-inf"), 0

    def filter(self, record):
        if not str(record.msg).startswith("socket.accept() out of system resource"):
            return True
        now = time.monotonic()
        if now - self.last < self.seconds:
            self.held += 1
            return False
        error = record.exc_info[1] if record.exc_info else None
        record.msg, record.args = "a connection could not be accepted: %s%s", (
            error or "out of system resources", " (%d more in the last seconds)" % self.held if self.held else "")
        record.exc_info = record.exc_text = None
        self.last, self.held = now, 0
        return True
