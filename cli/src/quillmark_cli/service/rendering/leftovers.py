"""The private directories of servers killed without their shutdown
(SIGKILL, a power cut before the bridges could remove them), found in the
temporary directory by their names, which hold their server's pid, and
removed by the next server that starts: they may hold a client's document."""

import os
import re
import shutil
import tempfile
from pathlib import Path

from quillmark_cli.service.rendering.renderer import WORK_PREFIX

_WORK_NAME = re.compile(re.escape(WORK_PREFIX) + r"(\d+)-")


def sweep_stale_directories(root=None):
    """Removes the private directories that servers killed without their
    shutdown left in the temporary directory: this user's, named after a
    process that no longer runs."""
    root = Path(root or tempfile.gettempdir())
    try:
        entries = list(root.iterdir())
    except OSError:
        return
    for entry in entries:
        found = _WORK_NAME.match(entry.name)
        if not found or int(found.group(1)) == os.getpid():
            continue
        try:
            if entry.is_symlink() or not entry.is_dir() or entry.stat().st_uid != os.getuid():
                continue
            os.kill(int(found.group(1)), 0)
        except ProcessLookupError:
            shutil.rmtree(str(entry), ignore_errors=True)
        except OSError:
            continue
