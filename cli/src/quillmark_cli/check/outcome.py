"""A rule's result: passed, failed, failed only as rendered here (a warning,
where the renderer stood faces in for the document's fonts, so that the
difference may be the renderer's), or not measured (the element is not in
the document, or the input does not say)."""

from dataclasses import dataclass, field
from typing import Dict, Optional

PASS, FAIL, WARN, ABSENT = "pass", "fail", "warn", "absent"


@dataclass
class Result:
    rule: str  # the key of the rule's wording (`wording.RULES`)
    status: str
    measured: Optional[str] = None  # the key of what was measured (`wording.MEASURED`)
    values: Dict[str, object] = field(default_factory=dict)  # the figures `measured` is filled with
    rendered: bool = False  # measured on the page LibreOffice rendered, not on the file or the given PDF


class Judge:
    """Turns measurements into results: a rendered measurement that fails
    is a warning where the rendering stood faces in."""

    def __init__(self, substituted):
        self.substituted = substituted  # the renderer drew the document's fonts with stand-ins

    def file(self, rule, ok, measured=None, **values):
        return Result(rule, PASS if ok else FAIL, measured, values)

    def page(self, rule, ok, measured=None, rendered=False, **values):
        """A measurement of the page; `rendered` when the page is the one
        LibreOffice drew here rather than the PDF given."""
        status = PASS if ok else (WARN if rendered and self.substituted else FAIL)
        return Result(rule, status, measured, values, rendered)

    @staticmethod
    def absent(rule, measured="absent", **values):
        return Result(rule, ABSENT, measured, values)
