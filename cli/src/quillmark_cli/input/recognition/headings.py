"""Headings among a draft's body paragraphs, at four levels: by the number
typed before them (see numbers), by the number the draft's automatic
numbering shows, or by a heading style or outline level (Heading 1-4, 标题
1-4). The typed number is taken away: the document numbers its headings
itself, by their places, and a warning says where the typed number
differed. A heading that runs on into its paragraph ("（一）加强组织领导。
各单位……") stays one paragraph, its run-on text kept."""

from quillmark_cli.input.recognition.numbers import label_level, shown_number, typed_number
from quillmark_cli.input.recognition.paragraphs import drop_prefix

DEEPEST = 4
# A paragraph with a heading style but no number is a heading only when it
# is short: a long one is text a clerk styled by mistake.
STYLED_HEADING_LENGTH = 60


class Numbering:
    """The headings counted by level, as the document will number them."""

    def __init__(self, warn):
        self.counts = [0] * (DEEPEST + 1)
        self.warn = warn

    def count(self, paragraph, level, typed_value):
        if level > 1 and not self.counts[level - 1]:
            self.warn(paragraph, "a heading of level %d with no heading of level %d above it" % (level, level - 1))
        self.counts[level] += 1
        for deeper in range(level + 1, DEEPEST + 1):
            self.counts[deeper] = 0
        if typed_value is not None and typed_value != self.counts[level]:
            self.warn(paragraph, "typed number %s replaced by %s, the number of its place" %
                      (shown_number(level, typed_value), shown_number(level, self.counts[level])))


def heading_of(paragraph, runs):
    """(level, runs without the typed number, typed value or None, how it was
    told) for a heading, or None for a body paragraph."""
    text = "".join(run.text for run in runs)
    typed = typed_number(text)
    level = label_level(paragraph.label)
    if level is not None:
        return level, runs, None, "automatic numbering %s" % paragraph.label
    if typed is not None:
        return typed[0], drop_prefix(runs, typed[2]), typed[1], None
    if paragraph.outline is not None and paragraph.outline <= DEEPEST and len(text) <= STYLED_HEADING_LENGTH:
        return paragraph.outline, runs, None, "its heading style or outline level %d" % paragraph.outline
    return None
