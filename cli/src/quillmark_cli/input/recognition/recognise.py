"""The decisions on a whole draft: the masthead at its top, then the title
and addressees, the closing at its end, and the headings and body between;
each doubtful decision a warning with the paragraph's number."""

from dataclasses import dataclass, field
from typing import Dict, List, Optional

from quillmark_cli.input.recognition.closing import Closing, take_closing
from quillmark_cli.input.recognition.headings import Numbering, heading_of
from quillmark_cli.input.recognition.masthead import take_masthead
from quillmark_cli.input.recognition.paragraphs import Run, strip_runs
from quillmark_cli.input.recognition.pictures import is_caption
from quillmark_cli.input.recognition.title import body_size, take_title


@dataclass
class Block:
    kind: str  # "heading", "paragraph", "table" or "picture"
    runs: List[Run] = field(default_factory=list)
    level: Optional[int] = None  # a heading's
    rows: Optional[List[List[str]]] = None  # a table's
    picture: Optional[object] = None  # a picture's CheckedImage
    caption: Optional[str] = None  # a picture's


@dataclass
class Recognised:
    title: List[str] = field(default_factory=list)  # its lines
    subtitle: List[str] = field(default_factory=list)  # its lines
    addressees: Optional[str] = None
    blocks: List[Block] = field(default_factory=list)
    official: Dict[str, object] = field(default_factory=dict)  # the masthead's and record block's fields
    closing: Closing = field(default_factory=Closing)
    warnings: List[str] = field(default_factory=list)


def _cleaned(paragraphs):
    """The paragraphs with text, a table or a picture, their runs without the
    spaces at their ends: blank lines and indents are dropped."""
    kept = []
    for paragraph in paragraphs:
        if not paragraph.is_text:
            kept.append(paragraph)
            continue
        paragraph.runs = strip_runs(paragraph.runs)
        if paragraph.runs:
            kept.append(paragraph)
    return kept


def recognise(paragraphs):
    """The Recognised draft of `paragraphs` (DraftParagraphs, in order)."""
    result = Recognised()
    said = []

    def warn(paragraph, message):
        said.append((paragraph.number, len(said), message))

    paragraphs = _cleaned(paragraphs)
    size = body_size(paragraphs)
    rest = take_masthead(paragraphs, result.official, warn)
    result.title, result.subtitle, result.addressees, rest = take_title(rest, size, warn)
    rest, result.closing = take_closing(rest, warn)
    numbering = Numbering(warn)
    captions = set()
    for index, paragraph in enumerate(rest):
        if index in captions:
            continue
        if paragraph.table is not None:
            result.blocks.append(Block("table", rows=paragraph.table))
            continue
        if paragraph.picture is not None:
            below = rest[index + 1] if index + 1 < len(rest) else None
            caption = below.text if below is not None and is_caption(below) else None
            if caption is not None:
                captions.add(index + 1)
                warn(below, "taken for the caption of the picture above")
            result.blocks.append(Block("picture", picture=paragraph.picture, caption=caption))
            continue
        heading = heading_of(paragraph, paragraph.runs)
        if heading is None:
            result.blocks.append(Block("paragraph", paragraph.runs))
            continue
        level, runs, typed, how = heading
        if how is not None:
            warn(paragraph, "taken for a heading of level %d by %s" % (level, how))
        numbering.count(paragraph, level, typed)
        result.blocks.append(Block("heading", runs, level))
    result.warnings = ["paragraph %d: %s" % (number, message) for number, _, message in sorted(said)]
    return result
