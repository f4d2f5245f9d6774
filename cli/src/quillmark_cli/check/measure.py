"""A Source measured: its package read, its pages read, every rule run.
Shared by the command and the service."""

from quillmark_cli.check.outcome import Judge
from quillmark_cli.check.package import read_package
from quillmark_cli.check.pages import Rendered
from quillmark_cli.check.rules import Subject, run_rules
from quillmark_cli.check.sources import Unusable


def measure(source):
    """(format, results) for `source`; raises Unusable for a file that is
    neither a package nor a PDF poppler reads, or a PDF without pages."""
    package = read_package(source.package) if source.package is not None else None
    with Rendered(source.pdf) as rendered:
        if not rendered.pages:
            raise Unusable("the PDF has no pages")
        subject = Subject(package, rendered, Judge(bool(source.stand_ins)), source.rendered_here)
        return subject.kind, run_rules(subject)
