"""`quillmark serve` (also `python -m quillmark_cli.service`): the command
line, the logging (one line per request) and uvicorn (run by `serving`).
SIGTERM, Ctrl-C or SIGHUP stops taking connections, lets the requests in
flight finish (up to a render's time limit), and ends every LibreOffice
before the process exits as the signal would."""

import argparse
import ipaddress
import logging
import logging.config
import sys

from quillmark_cli.errors import FAILED_STATUS
from quillmark_cli.service.hosts import LOOPBACK_NAMES
from quillmark_cli.service.settings import Settings

# As the connections module has them; repeated so that --help needs no uvicorn.
RESERVED_DESCRIPTORS, MOST_CONNECTIONS = 64, 1000

MINIMUM_PYTHON = (3, 9)
EXTRA_HINT = "install the server with: pip install 'quillmark-cli[serve]'"
_UNITS = {"": 1, "K": 1024, "M": 1024 ** 2, "G": 1024 ** 3}
DEFAULTS = Settings()


def _size(text):
    """Bytes from 512K, 2M and the like."""
    number, unit = text.strip().upper().rstrip("IB"), ""
    if number and number[-1] in _UNITS:
        number, unit = number[:-1], number[-1]
    try:
        value = int(number) * _UNITS[unit]
    except ValueError:
        raise argparse.ArgumentTypeError("expected a size such as 2M or 512K, got %s" % text) from None
    if value < 1:
        raise argparse.ArgumentTypeError("expected a size of at least one byte, got %s" % text)
    return value


def _count(low):
    def parse(text):
        try:
            value = int(text)
        except ValueError:
            raise argparse.ArgumentTypeError("expected a whole number, got %s" % text) from None
        if value < low:
            raise argparse.ArgumentTypeError("expected a number of at least %d, got %s" % (low, text))
        return value
    return parse


def _seconds(text):
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError("expected a number of seconds, got %s" % text) from None
    if not value > 0:
        raise argparse.ArgumentTypeError("expected a positive number of seconds, got %s" % text)
    return value


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="quillmark serve",
        description="The web editor (at /: write a notice in Markdown and see its pages as you type) and the "
                    "HTTP API (/api/docx, /api/pdf, /api/png; described at /api/openapi.json).",
        epilog="Each worker is a process with its own LibreOffices; nothing is kept between requests, so more "
               "workers, or more servers behind a load balancer, serve more requests.")
    parser.add_argument("--host", default="127.0.0.1",
                        help="the address to listen on (default: 127.0.0.1, this machine only; 0.0.0.0 for every "
                             "interface)")
    parser.add_argument("--port", type=_count(0), default=8000, help="the port (default: 8000)")
    parser.add_argument("--workers", type=_count(1), default=1, help="worker processes (default: 1)")
    parser.add_argument("--renderers", type=_count(0), default=DEFAULTS.renderers,
                        help="LibreOffice processes per worker, for the preview and PDFs (default: %d; 0 serves "
                             ".docx only)" % DEFAULTS.renderers)
    parser.add_argument("--queue", type=_count(0), default=DEFAULTS.queue,
                        help="renders that may wait for a LibreOffice, per worker; more get 503 with Retry-After "
                             "(default: %d)" % DEFAULTS.queue)
    parser.add_argument("--render-timeout", type=_seconds, default=DEFAULTS.render_seconds, metavar="SECONDS",
                        help="one render's time limit; LibreOffice is restarted past it (default: %g)"
                             % DEFAULTS.render_seconds)
    parser.add_argument("--max-body", type=_size, default=DEFAULTS.max_body, metavar="SIZE",
                        help="the largest request body, as 512K or 2M; larger ones get 413 (default: 2M)")
    parser.add_argument("--recycle-after", type=_count(0), default=DEFAULTS.recycle_after, metavar="RENDERS",
                        help="renders after which a LibreOffice is started afresh, between requests (it grows as it "
                             "renders; default: %d; 0: never)" % DEFAULTS.recycle_after)
    parser.add_argument("--max-pixels", type=_count(1), default=DEFAULTS.max_pixels, metavar="PIXELS",
                        help="pixels the page images of one request may have in all (pages x dpi^2 x the page's "
                             "area); more get 413 (default: %d)" % DEFAULTS.max_pixels)
    parser.add_argument("--max-elements", type=_count(1), default=DEFAULTS.max_elements, metavar="BLOCKS",
                        help="blocks (headings, paragraphs, list items...) a document may have; more get 422 "
                             "(default: %d)" % DEFAULTS.max_elements)
    parser.add_argument("--header-timeout", type=_seconds, default=DEFAULTS.header_seconds, metavar="SECONDS",
                        help="for a request's headers to arrive; the connection is closed past it (default: %g)"
                             % DEFAULTS.header_seconds)
    parser.add_argument("--body-timeout", type=_seconds, default=DEFAULTS.body_seconds, metavar="SECONDS",
                        help="for a request's body to arrive; 408 past it (default: %g)" % DEFAULTS.body_seconds)
    parser.add_argument("--max-connections", type=_count(1), metavar="N",
                        help="open connections per worker; more are answered 503 and closed at once (default: "
                             "what the descriptor limit leaves, less %d and room for accepting, at most %d)" % (
                                 RESERVED_DESCRIPTORS, MOST_CONNECTIONS))
    parser.add_argument("--allowed-host", action="append", metavar="NAME", dest="allowed_hosts",
                        help="a name the Host header may give, besides localhost, 127.0.0.1 and ::1 on loopback; "
                             "others get 421 (repeat it for more; '*' allows any; default: any when not on "
                             "loopback)")
    parser.add_argument("--libreoffice", metavar="PROGRAM", help="the LibreOffice program (default: soffice on PATH)")
    parser.add_argument("--uno-python", metavar="PYTHON",
                        help="a Python that imports LibreOffice's uno module (default: the office's own, or "
                             "python3 where python3-uno is installed)")
    parser.add_argument("--log-level", choices=("debug", "info", "warning", "error"), default="info",
                        help="info logs one line per request (default: info)")
    args = parser.parse_args(argv)
    args.settings = Settings(max_body=args.max_body, render_seconds=args.render_timeout, queue=args.queue,
                             renderers=args.renderers, libreoffice=args.libreoffice, uno_python=args.uno_python,
                             recycle_after=args.recycle_after, max_pixels=args.max_pixels,
                             max_elements=args.max_elements, header_seconds=args.header_timeout,
                             body_seconds=args.body_timeout, max_connections=args.max_connections,
                             allowed_hosts=_allowed_hosts(args.host, args.allowed_hosts))
    return args


def _allowed_hosts(host, given):
    """The Host names served: loopback's and the address itself on
    loopback, with those given; any (None) elsewhere unless names are
    given."""
    names = list(given or ())
    if _is_loopback(host):
        names = list(LOOPBACK_NAMES) + [host.strip("[]")] + names
    return tuple(dict.fromkeys(name.lower() for name in names)) if names else None


def log_config(level):
    """uvicorn's logging, with the server's own lines (one per request)
    in its format, on standard error."""
    handler = {"class": "logging.StreamHandler", "formatter": "plain", "stream": "ext://sys.stderr"}
    return {
        "version": 1,
        "disable_existing_loggers": False,
        "formatters": {"plain": {"format": "%(asctime)s %(levelname)s %(message)s"}},
        "filters": {"accept_errors": {"()": "quillmark_cli.service.request_log.AcceptErrors"}},
        "handlers": {"stderr": handler},
        "loggers": {
            "uvicorn": {"handlers": ["stderr"], "level": level.upper(), "propagate": False},
            "quillmark": {"handlers": ["stderr"], "level": level.upper(), "propagate": False},
            "asyncio": {"handlers": ["stderr"], "level": "WARNING", "propagate": False, "filters": ["accept_errors"]},
        },
    }


def _is_loopback(host):
    if host == "localhost":
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


def main(argv=None):
    argv = sys.argv[1:] if argv is None else list(argv)
    args = parse_arguments(argv)
    if sys.version_info < MINIMUM_PYTHON:
        sys.stderr.write("quillmark serve: needs Python %d.%d or later (its web libraries do); this is %d.%d\n"
                         % (MINIMUM_PYTHON + sys.version_info[:2]))
        return FAILED_STATUS
    try:
        from quillmark_cli.service.app import create_app
        from quillmark_cli.service.serving import end_as, serve
    except ImportError as error:
        sys.stderr.write("quillmark serve: %s (%s)\n" % (EXTRA_HINT, error))
        return FAILED_STATUS

    logging.config.dictConfig(log_config(args.log_level))
    log = logging.getLogger("quillmark.serve")
    shown = "[%s]" % args.host if ":" in args.host else args.host
    log.info("the editor: http://%s:%d/  the API: http://%s:%d/api/openapi.json", shown, args.port, shown, args.port)
    if not _is_loopback(args.host):
        log.warning("listening on %s: whoever reaches this machine there can use the server", args.host)
    options = dict(host=args.host, port=args.port, log_config=log_config(args.log_level), access_log=False,
                   server_header=False, timeout_graceful_shutdown=int(args.settings.render_seconds) + 5)
    try:
        stopped_by = serve(create_app(args.settings) if args.workers <= 1 else None, args.settings, args.workers,
                           **options)
    except SystemExit as stop:  # uvicorn's own statuses (3: the port is taken, say), logged by it
        return FAILED_STATUS if stop.code else 0
    return end_as(stopped_by) if stopped_by else 0
