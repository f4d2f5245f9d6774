"""The LibreOffices a server worker keeps running, and the bounded line of
requests that wait for one: each renders one package at a time; a request
that would wait behind a full line is turned away at once (503 with
Retry-After), and a LibreOffice that dies or passes its time limit is
started again while the next request waits for it. A LibreOffice is also
started afresh after `recycle_after` renders, between two requests: it
grows as it renders. While none can start (it exits at once, or hangs),
the health check says why, and requests are answered 503 at once."""

import asyncio
import logging
import math
import time
from collections import deque

from starlette.concurrency import run_in_threadpool

from quillmark_cli.service.rendering.page_images import TooLate
from quillmark_cli.service.rendering.leftovers import sweep_stale_directories
from quillmark_cli.service.rendering.locating import locate
from quillmark_cli.service.rendering.renderer import PDF_EXPORT, Renderer, RenderError, RenderFailed

log = logging.getLogger("quillmark.serve")
# Between failed starts of a LibreOffice, growing to the last.
_RESTART_PAUSES = (1, 2, 5, 10, 30)


class QueueFull(Exception):
    """Every LibreOffice is busy and the line is full."""

    def __init__(self, retry_after):
        super().__init__("every LibreOffice is busy and %d renders are waiting" % retry_after)
        self.retry_after = retry_after


class NoRenderer(Exception):
    """LibreOffice, or its Python bridge, is not installed."""


class _Slot:
    """One renderer, with the generation that counts its starts: an entry
    in the idle line is only good for the start it was made in."""

    def __init__(self, renderer):
        self.renderer = renderer
        self.generation = 0
        self.ready = False
        self.renders = 0  # since it started


class RendererPool:
    def __init__(self, settings):
        self.settings = settings
        self.program, self.uno_python, self.problem = locate(settings)
        self.slots = []
        self.waiting = 0
        self.busy = 0
        self.durations = deque(maxlen=32)
        self._idle = None
        self._warm_up = None
        self._tasks = []
        self._closing = False
        self.start_problem = None  # why the last start failed, while none has started since

    @property
    def available(self):
        return self.problem is None

    async def start(self, warm_up=None):
        """Starts the LibreOffices in the background: requests wait for the
        first that is ready. Each renders the package `warm_up` before it
        takes requests, so that the first request waits no longer than the
        others."""
        self._idle = asyncio.Queue()
        self._warm_up = warm_up
        if not self.available:
            log.warning("no preview or PDF: %s", self.problem)
            return
        sweep_stale_directories()
        for _ in range(self.settings.renderers):
            slot = _Slot(Renderer(self.program, self.uno_python, self.settings.start_seconds))
            self.slots.append(slot)
            self._tasks.append(asyncio.ensure_future(self._keep(slot)))

    async def _keep(self, slot):
        """Keeps one LibreOffice running: starts it, and starts it again
        after it ends, until the pool closes."""
        failures = 0
        while not self._closing:
            try:
                await slot.renderer.start()
                if self._warm_up is not None:
                    await slot.renderer.render(self._warm_up, PDF_EXPORT, self.settings.start_seconds)
            except RenderError:
                pass  # it runs, and will say so again for a request
            except RenderFailed as error:
                pause = _RESTART_PAUSES[min(failures, len(_RESTART_PAUSES) - 1)]
                failures += 1
                self.start_problem = "%s; trying again in %d s" % (error, pause)
                log.warning("%s", self.start_problem)
                for _ in range(self.waiting):  # the requests waiting are told now, not at their time limit
                    self._idle.put_nowait((None, 0))
                await asyncio.sleep(pause)
                continue
            failures = 0
            self.start_problem = None
            slot.generation += 1
            slot.renders = 0
            slot.ready = True
            self._idle.put_nowait((slot, slot.generation))
            await slot.renderer.ended()
            slot.ready = False
            if not self._closing:
                if slot.renders < self.settings.recycle_after or not self.settings.recycle_after:
                    log.warning("LibreOffice ended; starting another")
                await slot.renderer.kill()

    async def _take(self):
        while True:
            slot, generation = await self._idle.get()
            if slot is None:  # a start failed
                if self._none_starts():
                    raise RenderFailed("LibreOffice does not start: %s" % self.start_problem)
                continue
            if slot.ready and slot.generation == generation and slot.renderer.running():
                return slot

    def retry_after(self):
        """Seconds until a place in the line is likely free."""
        mean = sum(self.durations) / len(self.durations) if self.durations else 1.0
        return max(1, math.ceil(mean * (self.waiting + 1) / max(1, len(self.slots))))

    def _none_starts(self):
        return self.start_problem is not None and not any(slot.ready for slot in self.slots)

    async def render_pdf(self, package, then=None):
        """The PDF of `package`, or `then(pdf, deadline)` run in a thread
        while the request still holds its LibreOffice, within the render's
        time limit; raises NoRenderer, QueueFull or RenderFailed (503s) or
        RenderError (500)."""
        if not self.available:
            raise NoRenderer(self.problem)
        if self._closing:
            raise RenderFailed("the server is stopping")
        if self._none_starts():
            raise RenderFailed("LibreOffice does not start: %s" % self.start_problem)
        if self._idle.empty() and self.waiting >= self.settings.queue:
            raise QueueFull(self.retry_after())
        self.waiting += 1
        try:
            slot = await asyncio.wait_for(self._take(), self.settings.start_seconds)
        except asyncio.TimeoutError:
            raise RenderFailed("no LibreOffice was ready within %g seconds" % self.settings.start_seconds) from None
        finally:
            self.waiting -= 1
        generation = slot.generation
        self.busy += 1
        started = time.monotonic()
        deadline = started + self.settings.render_seconds
        try:
            data = await slot.renderer.render(package, PDF_EXPORT, self.settings.render_seconds)
            slot.renders += 1
            if then is not None:
                data = await run_in_threadpool(then, data, deadline)
        except RenderFailed:
            slot.ready = False
            raise
        except TooLate as late:
            raise RenderFailed(str(late)) from None
        finally:
            self.busy -= 1
            self._release(slot, generation)
        self.durations.append(time.monotonic() - started)
        return data

    def _release(self, slot, generation):
        """Puts the LibreOffice back in the idle line, or, past its
        renders, asks it to close: its keeper starts another."""
        if not (slot.ready and slot.generation == generation):
            return
        if self.settings.recycle_after and slot.renders >= self.settings.recycle_after:
            slot.ready = False
            log.info("LibreOffice has rendered %d documents; starting a fresh one (--recycle-after)", slot.renders)
            slot.renderer.retire()
            return
        self._idle.put_nowait((slot, generation))

    def state(self):
        """For the health check."""
        starts = not self._none_starts()
        return {
            "available": self.available and starts,
            "problem": self.problem if self.available and starts else self.problem or self.start_problem,
            "renderers": len(self.slots),
            "ready": sum(1 for slot in self.slots if slot.ready),
            "busy": self.busy,
            "waiting": self.waiting,
            "queue": self.settings.queue,
        }

    async def close(self):
        """Ends every LibreOffice (they are asked to close first)."""
        self._closing = True
        for task in self._tasks:
            task.cancel()
        await asyncio.gather(*self._tasks, return_exceptions=True)
        await asyncio.gather(*(slot.renderer.stop() for slot in self.slots), return_exceptions=True)
