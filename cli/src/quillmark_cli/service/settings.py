"""The server's limits and renderers, as `quillmark serve` sets them. Worker
processes (--workers) read them from the environment, where the command puts
them before it starts the workers."""

import json
import os
from dataclasses import asdict, dataclass
from typing import Optional, Tuple

ENVIRONMENT_KEY = "QUILLMARK_SERVE_SETTINGS"


@dataclass(frozen=True)
class Settings:
    max_body: int = 2 * 1024 * 1024  # bytes in a request body; a notice is a few kilobytes
    render_seconds: float = 30.0  # one render's time limit; LibreOffice is restarted past it
    queue: int = 8  # renders waiting for a LibreOffice, per worker; more get 503
    renderers: int = 1  # LibreOffice processes per worker
    libreoffice: Optional[str] = None  # the program, when not soffice on PATH
    uno_python: Optional[str] = None  # the Python that has LibreOffice's uno module, when not found by itself
    start_seconds: float = 90.0  # for a LibreOffice to start and take its first document
    recycle_after: int = 200  # renders after which a LibreOffice is started afresh (it grows); 0: never
    max_pixels: int = 40_000_000  # pixels the page images of one request may have in all
    max_elements: int = 20_000  # blocks (headings, paragraphs, list items...) of one document
    header_seconds: float = 10.0  # for a request's headers to arrive, from its first byte
    body_seconds: float = 60.0  # for a request's body to arrive, once its headers have
    max_connections: Optional[int] = None  # open connections per worker; None: below the descriptor limit
    allowed_hosts: Optional[Tuple[str, ...]] = None  # Host header names served; None: any

    def to_environment(self):
        return json.dumps(asdict(self))

    @classmethod
    def from_environment(cls, environ=None):
        text = (environ if environ is not None else os.environ).get(ENVIRONMENT_KEY)
        if not text:
            return cls()
        values = json.loads(text)
        if values.get("allowed_hosts") is not None:
            values["allowed_hosts"] = tuple(values["allowed_hosts"])
        return cls(**values)
