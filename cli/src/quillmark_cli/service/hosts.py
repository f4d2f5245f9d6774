"""The names a request may give in its Host header. A server on loopback
answers only to loopback names: a web page that has a name of its own
resolve to 127.0.0.1 (DNS rebinding) would otherwise reach the API from the
user's browser. Other names get 421 Misdirected Request, in JSON."""

import json

LOOPBACK_NAMES = ("localhost", "127.0.0.1", "::1")
ANY = "*"


def host_name(header):
    """The name in a Host header, without its port and brackets, lower
    case."""
    header = header.strip().lower()
    if header.startswith("["):
        return header[1:].split("]", 1)[0]
    return header.rsplit(":", 1)[0] if header.count(":") == 1 else header


class HostCheck:
    """ASGI middleware refusing requests whose Host is not in `allowed`
    (None, or a list holding "*", allows any)."""

    def __init__(self, app, allowed=None):
        self.app = app
        self.allowed = None if allowed is None or ANY in allowed else {name.lower() for name in allowed}

    async def __call__(self, scope, receive, send):
        if scope["type"] != "http" or self.allowed is None:
            return await self.app(scope, receive, send)
        given = dict(scope.get("headers") or ()).get(b"host")
        # Without a Host (HTTP/1.0 tools) no name was looked up: no browser
        # sends a request so.
        if given is None or host_name(given.decode("latin-1")) in self.allowed:
            return await self.app(scope, receive, send)
        body = json.dumps({"error": "misdirected", "message": "this server does not answer to the name %r (it answers "
                           "to %s; quillmark serve --allowed-host NAME adds one)" % (
                               given.decode("latin-1"), ", ".join(sorted(self.allowed)))}).encode("utf-8")
        await send({"type": "http.response.start", "status": 421, "headers": [
            (b"content-type", b"application/json"), (b"content-length", str(len(body)).encode("ascii"))]})
        await send({"type": "http.response.body", "body": body})
