"""One of a batch's LibreOffice processes (`batch`), and the ones that
replace it: its place, the packages it has still to render, and its progress
on the current run. LibreOffice renders a run's packages one after another
in the order given, so a PDF that appears means the ones before it are
complete: the slot counts the PDFs seen, and hands on those that are."""

import time

from quillmark_cli.output.pdf.faults import RenderError, pdf_fault
from quillmark_cli.output.pdf.process import Process


class Slot:
    """A place (`process.Place`) for LibreOffice processes started one after
    another with `program` and `environment` (TMPDIR set to the place's own)."""

    def __init__(self, place, program, environment):
        self.place, self.program = place, program
        self.environment = dict(environment, TMPDIR=str(place.temporary))
        self.queue = []  # the indexes of the packages it has still to render
        self.process = None
        self.run = []  # the indexes the current process was given
        self.seen = 0  # how many of them have a PDF (the last may still be being written)
        self.taken = 0  # how many of them were handed on
        self.progress_at = 0.0

    def name(self, index):
        return "%06d" % index

    def source(self, index):
        return self.place.sources / (self.name(index) + ".docx")

    def start(self):
        """Starts a process on what is left in the queue."""
        self.run, self.seen, self.taken = list(self.queue), 0, 0
        self.progress_at = time.monotonic()
        self.process = Process(self.program, self.place, [self.source(index) for index in self.run], self.environment)
        try:
            self.process.start()
        except OSError as error:  # no process could be made: too many, say
            self.process = None
            raise RenderError("cannot start LibreOffice: %s" % (error.strerror or error)) from None

    def pdf(self, position):
        return self.place.out / (self.name(self.run[position]) + ".pdf")

    def scan(self, now):
        """Counts the PDFs that have appeared since the last look."""
        while self.seen < len(self.run) and self.pdf(self.seen).exists():
            self.seen += 1
            self.progress_at = now

    def take(self, finished, complete):
        """Hands on the PDFs of the run's first `complete` packages (into
        `finished`, by index); how many of them are good PDFs."""
        rendered = 0
        while self.taken < complete:
            index = self.run[self.taken]
            path = self.pdf(self.taken)
            try:
                data = path.read_bytes()
            except OSError as error:
                finished[index] = RenderError("cannot read LibreOffice's PDF: %s" % (error.strerror or error))
            else:
                fault = pdf_fault(data)
                finished[index] = RenderError(fault) if fault else data
                rendered += fault is None
            for done in (path, self.source(index)):
                try:
                    done.unlink()
                except OSError:
                    pass
            self.taken += 1
        return rendered
