"""A Word package (.docx, .docm, .dotx) read as a draft: its body's
paragraphs and tables in order, each paragraph with its text as it prints
(see word_runs), its alignment, size, style, heading level and the number
its automatic numbering shows (see word_numbering). Macros are never run
(they are never even read); headers, footers, comments and text boxes are
left out with a warning that says what they held; footnotes become
paragraphs after the paragraph that refers to them; pictures become
paragraphs of their own right after theirs (see word_pictures), those in a
table's cells right after the table."""

from quillmark_cli.input.drafts.word_numbering import Numbering
from quillmark_cli.input.drafts.word_parts import WordParts
from quillmark_cli.input.drafts.word_pictures import drawing_pictures
from quillmark_cli.input.drafts.word_runs import RunReader, note_texts
from quillmark_cli.input.drafts.word_styles import ALIGNMENTS, BODY_LEVEL, Styles, value, w
from quillmark_cli.input.recognition.numbers import label_level
from quillmark_cli.input.recognition.paragraphs import DraftParagraph, Run

SHOWN = 40  # characters of left-out text a warning quotes


def _quoted(text):
    text = " ".join(text.split())
    return "«%s»" % (text if len(text) <= SHOWN else text[:SHOWN] + "…")


class WordReader:
    def __init__(self, parts):
        self.parts = parts
        self.styles = Styles(parts.styles)
        self.numbering = Numbering(parts.numbering)
        self.runs = RunReader(note_texts(parts.footnotes, "footnote"), note_texts(parts.endnotes, "endnote"),
                              note_texts(parts.comments, "comment"))
        self.paragraphs = []
        self.warnings = list(parts.warnings)
        self.number = 0

    def body(self, parent):
        for child in parent:
            if child.tag == w("p"):
                self.number += 1
                self._paragraph(child)
            elif child.tag == w("tbl"):
                self.number += 1
                self._table(child)
            elif child.tag in (w("sdt"), w("sdtContent"), w("customXml")):
                self.body(child)

    def _table(self, table):
        rows = []
        for row in table.iter(w("tr")):
            cells = []
            for cell in row.findall(w("tc")):
                texts = ["".join(r.text for r in self.runs.paragraph(p)) for p in cell.iter(w("p"))]
                cells.append(" ".join(text.strip() for text in texts if text.strip()))
            rows.append(cells)
        if rows:  # the Markdown converter says how it keeps a table
            self.paragraphs.append(DraftParagraph(self.number, table=rows))
        if self.runs.drawings:
            count = len(self.runs.drawings)
            self.warn("%s in the table's cells set under the table: a cell holds text only" %
                      ("a picture" if count == 1 else "%d pictures" % count))
        self._pictures()

    def _pictures(self):
        """The pictures of the drawings met, as paragraphs of their own."""
        for drawing in self.runs.drawings:
            for picture in drawing_pictures(drawing, self.parts):
                if picture.image is None:
                    self.warn(picture.reason)
                else:
                    self.paragraphs.append(DraftParagraph(self.number, picture=picture.image))
        self.runs.drawings = []

    def warn(self, message):
        self.warnings.append("paragraph %d: %s" % (self.number, message))

    def _paragraph(self, p):
        properties = p.find(w("pPr"))
        style = value(properties, w("pStyle"))
        runs = self.runs.paragraph(p)
        for what, text in self.runs.dropped:
            self.warn("%s left out: %s" % (what, _quoted(text)))
        self.runs.dropped = []
        paragraph = DraftParagraph(self.number, runs, style=self.styles.name(style) if style else None)
        paragraph.alignment = ALIGNMENTS.get(value(properties, w("jc")) or self.styles.alignment(style) or "left")
        size = next((value(r, "%s/%s" % (w("rPr"), w("sz"))) for r in p.iter(w("r"))
                     if r.find(w("t")) is not None), None)
        paragraph.size = int(size) / 2 if size and size.isdigit() else self.styles.size(style)
        outline = value(properties, w("outlineLvl"))
        paragraph.outline = int(outline) + 1 if outline and outline.isdigit() and int(outline) < BODY_LEVEL \
            else self.styles.outline(style)
        self._number(paragraph, properties, style)
        self.paragraphs.append(paragraph)
        self._pictures()
        for mark, text in self.runs.pending_notes:
            self.warn("note %s set as a paragraph after its paragraph: the official layout has no footnotes" % mark)
            self.paragraphs.append(DraftParagraph(self.number, [Run("%s %s" % (mark, text))]))
        self.runs.pending_notes = []

    def _number(self, paragraph, properties, style):
        num_pr = properties.find(w("numPr")) if properties is not None else None
        reference = (value(num_pr, w("numId")), value(num_pr, w("ilvl")) or "0") if num_pr is not None \
            else self.styles.numbering(style)
        if reference is None or reference[0] in (None, "0"):
            return
        label = self.numbering.label(*reference)
        if not label:
            return
        if label_level(label) is not None:
            paragraph.label = label
        else:  # a number that is no heading's, a bullet say: it prints, so it is kept as text
            paragraph.runs.insert(0, Run(label + " "))

    def headers(self, parts):
        for kind, root in parts.headers:
            text = "".join(t.text or "" for t in root.iter(w("t"))).strip()
            if text.strip("0123456789-—－ \u3000第页共/"):
                self.warnings.append("the draft's %s %s left out: the official layout sets its own page numbers "
                                     "and no header" % (kind, _quoted(text)))

    def counted(self):
        counts = self.runs.counts
        if counts["insertion"] or counts["deletion"]:
            self.warnings.append("tracked changes accepted: %d insertions kept, %d deletions left out" %
                                 (counts["insertion"], counts["deletion"]))


def word_paragraphs(data):
    """(DraftParagraphs, warnings) of a Word package's bytes."""
    parts = WordParts(data)
    reader = WordReader(parts)
    body = parts.document.find(w("body"))
    if body is not None:
        reader.body(body)
    reader.headers(parts)
    reader.counted()
    return reader.paragraphs, reader.warnings
