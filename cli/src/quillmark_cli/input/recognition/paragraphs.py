"""A draft's paragraph as the readers describe it: its text in runs (with
bold, italic and underline), and what the draft says of it: alignment, font
size, style name, outline level, the number automatic numbering shows, the
rows of a table, or the picture it stands for."""

from dataclasses import dataclass, field
from typing import List, Optional

# Characters a clerk indents or spaces a line with: cleaned away at the
# ends of a paragraph.
SPACES = " \t\u3000\u00a0\u2002\u2003\u200b\ufeff"


@dataclass
class Run:
    text: str
    bold: bool = False
    italic: bool = False
    underline: bool = False


@dataclass
class DraftParagraph:
    number: int  # the paragraph's number in the draft, counted from 1, for warnings
    runs: List[Run] = field(default_factory=list)
    alignment: Optional[str] = None  # "center", "right", "left", "both" or None where the draft does not say
    size: Optional[float] = None  # the font size in points, where the draft says
    style: Optional[str] = None  # the style's name
    outline: Optional[int] = None  # the heading level (1-9) its style or outline level gives
    label: Optional[str] = None  # the number automatic numbering shows before it ("一、")
    table: Optional[List[List[str]]] = None  # a table's rows of cells' text
    picture: Optional[object] = None  # a picture's CheckedImage (see input.images)

    @property
    def is_text(self):
        return self.table is None and self.picture is None

    @property
    def text(self):
        return "".join(run.text for run in self.runs)


def plain(number, text):
    """A paragraph of plain text."""
    return DraftParagraph(number, [Run(text)])


def strip_runs(runs):
    """`runs` without the spaces at both ends of the text (a new list; runs
    emptied are left out)."""
    runs = [Run(r.text, r.bold, r.italic, r.underline) for r in runs if r.text]
    while runs and not runs[0].text.lstrip(SPACES):
        runs.pop(0)
    while runs and not runs[-1].text.rstrip(SPACES):
        runs.pop()
    if runs:
        runs[0].text = runs[0].text.lstrip(SPACES)
        runs[-1].text = runs[-1].text.rstrip(SPACES)
    return runs


def drop_prefix(runs, count):
    """`runs` without their first `count` characters (and the spaces after
    them)."""
    result = []
    for run in runs:
        if count >= len(run.text):
            count -= len(run.text)
            continue
        result.append(Run(run.text[count:], run.bold, run.italic, run.underline))
        count = 0
    return strip_runs(result)
