"""A worker process (--workers) that ends when the server's main process is
gone, however it went (SIGKILL gives it no chance to end its workers): it
stops as SIGTERM stops it, and ends its LibreOffices on the way."""

import logging
import os
import signal
import threading
import time

log = logging.getLogger("quillmark.serve")
PARENT_KEY = "QUILLMARK_SERVE_PARENT"  # the main process's pid, put in the environment for its workers
_POLL_SECONDS = 0.5


def watch_parent(parent):
    """Watches, in a thread, whether `parent` is still this process's
    parent; sends this process SIGTERM when it is not."""

    def watch():
        while os.getppid() == parent:
            time.sleep(_POLL_SECONDS)
        log.warning("the server's main process (%d) is gone: this worker stops", parent)
        os.kill(os.getpid(), signal.SIGTERM)

    threading.Thread(target=watch, name="parent-watch", daemon=True).start()


def parent_from_environment():
    text = os.environ.get(PARENT_KEY, "")
    return int(text) if text.isdigit() else None
