"""The rules, one module per group of elements; each module's `rules`
takes the `Subject` and gives its results in the standard's order."""

from dataclasses import dataclass
from typing import Optional

from quillmark_cli.check.file_roles import FileRoles
from quillmark_cli.check.outcome import Judge
from quillmark_cli.check.package import Package
from quillmark_cli.check.page_roles import PageRoles
from quillmark_cli.check.pages import Rendered


@dataclass
class Subject:
    """The document checked: its package (None for a PDF), its pages, and
    whether those were rendered here (their measurements then depend on the
    renderer)."""
    package: Optional[Package]
    rendered: Rendered
    judge: Judge
    rendered_here: bool

    def __post_init__(self):
        self.file = FileRoles(self.package) if self.package is not None else None
        self.pages = PageRoles(self.rendered)
        self.kind = self.pages.kind if self.pages.kind == "letter" or self.file is None else self.file.kind

    def page(self, rule, ok, measured=None, **values):
        return self.judge.page(rule, ok, measured, self.rendered_here, **values)


def run_rules(subject):
    from quillmark_cli.check.rules import (attachments, body, copy_marks, formats, joint_mark, landscape, masthead,
                                           page, page_numbers, record_block, seal, signature, signature_stamp,
                                           title_lines)

    results = []
    for group in (page, masthead, copy_marks, joint_mark, body, title_lines, attachments, signature, seal,
                  signature_stamp, record_block, page_numbers, landscape, formats):
        results.extend(group.rules(subject))
    return results
