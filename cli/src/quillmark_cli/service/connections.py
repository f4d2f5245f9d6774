"""The server's connections as uvicorn's h11 protocol keeps them, with two
guards it lacks: a request's headers must arrive within `header_seconds`
of its first byte (of the connection's opening, for the first request),
and a worker keeps no more than `max_connections` open, well below its
descriptor limit, so that a crowd of slow or idle clients neither holds the
server nor starves it of descriptors (where asyncio would log a traceback
for every accept that failed). An idle connection is kept longer than
clients keep one (KEEP_ALIVE_SECONDS). A connection refused or cut is one log line,
and a burst of them one line a second."""

import logging
import os
import resource
import time

import h11
from uvicorn.protocols.http.h11_impl import H11Protocol

from quillmark_cli.service.settings import Settings

log = logging.getLogger("quillmark.serve")
# Descriptors a worker keeps for itself beyond those it has open when its
# first connection comes: its LibreOffices' pipes, the files it reads.
RESERVED_DESCRIPTORS = 64
MOST_CONNECTIONS = 1000
# Connections asyncio accepts at once, before any is seen here (uvicorn's
# backlog, also the listening queue's length): the bound leaves room for
# two such rounds, those accepted and those being closed.
BACKLOG = 128
# How long a connection may idle between requests before the server closes
# it: longer than clients keep an idle connection in their pools (httpx 5 s,
# aiohttp 15 s), so that the client ends it first. With the same time on
# both sides (uvicorn's default was httpx's 5 s), a client could send its
# next request on a connection the server was closing that moment: the
# request went unanswered (the connection closed or reset, nothing logged).
KEEP_ALIVE_SECONDS = 30
_REFUSED = (b"HTTP/1.1 503 Service Unavailable\r\ncontent-type: application/json\r\nconnection: close\r\n"
            b"retry-after: 1\r\ncontent-length: %d\r\n\r\n%s")
_BUSY = b'{"error": "busy", "message": "too many open connections"}'


def connection_limit(settings):
    """The open connections a worker keeps: `settings.max_connections`, or
    as many as its descriptor limit leaves room for, up to
    MOST_CONNECTIONS."""
    if settings.max_connections:
        return settings.max_connections
    soft, _ = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft == resource.RLIM_INFINITY:
        return MOST_CONNECTIONS
    try:
        used = len(os.listdir("/proc/self/fd"))
    except OSError:
        used = RESERVED_DESCRIPTORS
    return max(8, min(MOST_CONNECTIONS, soft - used - RESERVED_DESCRIPTORS - 2 * BACKLOG))


class RateLimitedLog:
    """At most one line a second; the lines held back are counted in the
    next one."""

    def __init__(self, seconds=1.0):
        self.seconds, self.last, self.held = seconds, float("-inf"), 0

    def warning(self, message, *arguments):
        now = time.monotonic()
        if now - self.last < self.seconds:
            self.held += 1
            return
        if self.held:
            message += " (and %d more like it in the last seconds)" % self.held
        self.last, self.held = now, 0
        log.warning(message, *arguments)


_refusals, _timeouts = RateLimitedLog(), RateLimitedLog()


class GuardedProtocol(H11Protocol):
    """uvicorn's h11 protocol with a header timeout and a bound on open
    connections; the settings are the worker's (from the environment
    `quillmark serve` puts them in)."""

    settings = None
    limit = None

    @classmethod
    def _configure(cls):
        if cls.settings is None:
            cls.settings = Settings.from_environment()
            cls.limit = connection_limit(cls.settings)

    def connection_made(self, transport):
        self._configure()
        self._header_timer = None
        super().connection_made(transport)
        if len(self.connections) > self.limit:
            _refusals.warning("refused a connection from %s: %d are open, the limit (--max-connections)",
                              _peer(self.client), self.limit)
            transport.write(_REFUSED % (len(_BUSY), _BUSY))
            transport.close()
            return
        self._arm()

    def data_received(self, data):
        super().data_received(data)
        if self.transport.is_closing():
            return
        if self.conn.their_state is h11.IDLE:
            self._arm()  # the next request's first bytes: its headers' clock runs
        else:
            self._disarm()

    def connection_lost(self, exc):
        self._disarm()
        super().connection_lost(exc)

    def on_response_complete(self):
        super().on_response_complete()
        self._disarm()  # idle between requests: uvicorn's keep-alive timeout applies

    def _arm(self):
        if self._header_timer is None:
            self._header_timer = self.loop.call_later(self.settings.header_seconds, self._headers_late)

    def _disarm(self):
        if getattr(self, "_header_timer", None) is not None:
            self._header_timer.cancel()
            self._header_timer = None

    def _headers_late(self):
        self._header_timer = None
        if self.transport.is_closing() or self.conn.their_state is not h11.IDLE:
            return
        _timeouts.warning("closed a connection from %s: no request headers within %g seconds (--header-timeout)",
                          _peer(self.client), self.settings.header_seconds)
        self.transport.close()


def _peer(client):
    return "%s:%d" % tuple(client) if client else "-"
