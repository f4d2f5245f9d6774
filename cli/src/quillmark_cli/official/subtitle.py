"""The subtitle (副标题): right under the title, centred, in 3号 楷体, a line
of the grid each ("——在全市安全生产工作会议上的讲话", "（2026年12月13日）"),
as a speech or a draft for comment carries it under its title. The blank
line the title's style leaves under it moves under the subtitle, so that
the title and its subtitle read as one and the text starts a line lower,
on the same line of the grid as it would under the title alone."""

from quillmark_cli.official.figures import SIGNER_FONT, SIZE_3
from quillmark_cli.official.wordml import child, elements, qn, run, run_properties, w

SUBTITLE_FONT = SIGNER_FONT  # 楷体
SUBTITLE_SIZE = SIZE_3


def subtitle_lines(subtitle):
    """The subtitle's lines (text, its lines split at line breaks)."""
    return [line.strip() for line in (subtitle or "").split("\n") if line.strip()]


def place_subtitle(geometry, lines, title_paragraphs):
    """The subtitle's paragraphs after the title's (nothing without a title
    or lines); returns them."""
    if not lines or not title_paragraphs:
        return []
    made = elements(*(w("p", w("pPr", w("keepNext"), w("spacing", before=0, after=0, line=geometry.line,
                                                         lineRule="exact"),
                               w("ind", left=0, right=0, firstLine=0), w("jc", val="center")),
                        run(line, run_properties(SUBTITLE_FONT, SUBTITLE_SIZE))) for line in lines))
    anchor = title_paragraphs[-1]
    for paragraph in made:
        anchor.addnext(paragraph)
        anchor = paragraph
    return made


def move_title_space(title, title_paragraphs, subtitle_paragraphs):
    """The space under the title (its style's, or what the grid made of it)
    set under the subtitle instead; `title` is the title's style facts."""
    if title is None or not title_paragraphs or not subtitle_paragraphs:
        return
    spacing = child(child(title_paragraphs[-1], "pPr"), "spacing")
    after = spacing.get(qn("w:after"))
    after = int(after) if after is not None else title.after
    spacing.set(qn("w:after"), "0")
    child(child(subtitle_paragraphs[-1], "pPr"), "spacing").set(qn("w:after"), str(after))
