"""uvicorn, run for `quillmark serve`: one server process, or a main process
and its workers. SIGTERM, SIGINT and SIGHUP (the terminal closed) each stop
taking connections, let the requests in flight finish and end every
LibreOffice; the process then ends as that signal ends it (143, 130, 129),
with one worker or several. Connections go through the guarded protocol
(header timeout, a bound on open connections) and are kept idle longer
than clients keep them."""

import contextlib
import inspect
import logging
import os
import signal
import threading

import uvicorn
from uvicorn.supervisors.multiprocess import Multiprocess

from quillmark_cli.service.connections import BACKLOG, KEEP_ALIVE_SECONDS
from quillmark_cli.service.parent_watch import PARENT_KEY
from quillmark_cli.service.settings import ENVIRONMENT_KEY

STOPPING = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
PROTOCOL = "quillmark_cli.service.connections:GuardedProtocol"
WORKER_APP = "quillmark_cli.service.app:app_from_environment"
log = logging.getLogger("uvicorn.error")


class _Server(uvicorn.Server):
    """One process serving: SIGHUP stops it as SIGTERM does, and the first
    stopping signal is kept for the exit (uvicorn's own re-raising is left
    out: SIGINT would come back as KeyboardInterrupt)."""

    stopped_by = None

    @contextlib.contextmanager
    def capture_signals(self):
        if threading.current_thread() is not threading.main_thread():
            yield
            return
        originals = {number: signal.signal(number, self.handle_exit) for number in STOPPING}
        try:
            yield
        finally:
            for number, handler in originals.items():
                signal.signal(number, handler)

    def handle_exit(self, sig, frame):
        self.stopped_by = self.stopped_by or sig
        super().handle_exit(signal.SIGTERM if sig == signal.SIGHUP else sig, frame)


class _Supervisor(Multiprocess):
    """The main process of several workers: SIGHUP stops them as SIGTERM
    does (uvicorn would restart them), and the stopping signal is kept."""

    stopped_by = None

    def handle_int(self):
        self.stopped_by = self.stopped_by or signal.SIGINT
        super().handle_int()

    def handle_term(self):
        self.stopped_by = self.stopped_by or signal.SIGTERM
        super().handle_term()

    def handle_hup(self):
        log.info("Received SIGHUP, exiting.")
        self.stopped_by = self.stopped_by or signal.SIGHUP
        self.should_exit.set()


def serve(app, settings, workers, **options):
    """Serves `app` (one process), or the workers' application in `workers`
    processes; returns the signal that stopped the server, or None. The
    settings go into the environment, where the protocol (and the workers)
    read them."""
    os.environ[ENVIRONMENT_KEY] = settings.to_environment()
    options = dict(options, backlog=BACKLOG, timeout_keep_alive=KEEP_ALIVE_SECONDS)
    if workers <= 1:
        server = _Server(uvicorn.Config(app, http=PROTOCOL, **options))
        server.run()
        if not server.started and server.stopped_by is None:
            raise SystemExit(1)  # uvicorn has logged why (a port taken, say)
        return server.stopped_by
    os.environ[PARENT_KEY] = str(os.getpid())
    config = uvicorn.Config(WORKER_APP, factory=True, workers=workers, http=PROTOCOL, **options)
    originals = {number: signal.getsignal(number) for number in STOPPING}
    sock = config.bind_socket()
    if "target" in inspect.signature(Multiprocess.__init__).parameters:  # uvicorn before 0.30
        supervisor = _Supervisor(config, target=uvicorn.Server(config).run, sockets=[sock])
    else:
        supervisor = _Supervisor(config, sockets=[sock])
    try:
        supervisor.run()
    finally:
        sock.close()
        for number, handler in originals.items():
            signal.signal(number, handler)
    return supervisor.stopped_by


def end_as(number):
    """Ends this process as the signal `number` would (its status 128 + the
    number, as a shell shows it)."""
    logging.shutdown()
    signal.signal(number, signal.SIG_DFL)
    os.kill(os.getpid(), number)
    return 128 + number
