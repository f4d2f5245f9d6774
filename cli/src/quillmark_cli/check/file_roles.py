"""What each paragraph of a package is, told from its place, text, face and
alignment alone, as a reviewer tells it (any document, not only ours): the
masthead's mark and number, the title, the addressees, the headings and the
body, the attachment list, the signature and date, the note, attachments'
headings and the record block."""

from quillmark_cli.check import patterns
from quillmark_cli.check.figures import SIZE_2

MASTHEAD_REACH = 8  # paragraphs with text the mark and number may be among


class FileRoles:
    def __init__(self, package):
        self.flow = [p for p in package.paragraphs if not p.in_table]
        self.written = [p for p in self.flow if not p.blank]
        start = self._masthead(package.paragraphs)
        start = self._title(start)
        end = self._closing(start)
        self.attachment_headings = [p for p in self.written[end:] if patterns.ATTACHMENT_HEADING.fullmatch(p.text)]
        self._text(self.written[start:end - (1 if self.signature is not None else 0)])
        self.record_block = [p for p in package.paragraphs if p.in_table and not p.blank and (
            patterns.COPIES.match(p.text) or patterns.PRINTED.match(p.text))]
        self.kind = patterns.format_of_mark(self.mark.text if self.mark is not None else "")

    def _masthead(self, paragraphs):
        """The mark (the first paragraph, centred, larger than a title or
        coloured) and the number under it; where the mark's paragraphs
        end."""
        written, start = self.written, 0
        self.mark = self.number = None
        if written and written[0].alignment == "center" and (
                written[0].size > SIZE_2 or any(c and c != "000000" for c in written[0].colours)):
            self.mark, start = written[0], 1
        for index, paragraph in enumerate(written[start:MASTHEAD_REACH], start):
            if paragraph.red_rule or patterns.NUMBER.match(paragraph.text) or (
                    self.mark is not None and patterns.ORDER_NUMBER.fullmatch(paragraph.text)):
                self.number, start = paragraph, index + 1
                break
        # All set larger than a title before the number are the mark's (a joint mark's names are often a
        # table's cells).
        head = paragraphs[:paragraphs.index(self.number)] if self.number is not None else (
            [self.mark] if self.mark is not None else [])
        self.mark_paragraphs = [p for p in head if not p.blank and p.size > SIZE_2]
        if self.mark is None and self.mark_paragraphs:
            self.mark = self.mark_paragraphs[0]
        if self.mark is not None and self.number is None:
            while start < len(written) and written[start].size > SIZE_2:
                start += 1
        return start

    def _title(self, start):
        """The first centred paragraph, and the addressees under it (ending
        in a colon) and under the centred paragraphs that follow it (the
        title's further lines, a subtitle)."""
        self.title = self.addressees = None
        for index, paragraph in enumerate(self.written[start:], start):
            if paragraph.alignment == "center":
                self.title, start = paragraph, index + 1
                break
        while self.title is not None and start < len(self.written) and self.written[start].alignment == "center" \
                and not self.written[start].text.rstrip().endswith(("：", ":")):
            start += 1
        if self.title is not None and start < len(self.written) and self.written[start].text.rstrip().endswith(
                ("：", ":")):
            self.addressees, start = self.written[start], start + 1
        return start

    def _closing(self, start):
        """The date (the first paragraph written as a date and not
        justified), the signature over it, a seal's picture near them, the
        note under; where the text ends."""
        self.date = self.signature = self.note = None
        self.sealed = False
        written = self.written
        dates = [i for i, p in enumerate(written) if i >= start and patterns.DATE.fullmatch(p.text)
                 and p.alignment != "justify"]
        if not dates:
            return len(written)
        end = dates[0]
        self.date = written[end]
        if end - 1 >= start and not written[end - 1].text.rstrip().endswith("。"):
            self.signature = written[end - 1]
        near = self.flow.index(self.date)
        self.sealed = any(p.picture for p in self.flow[max(0, near - 4):near + 2])
        if end + 1 < len(written) and patterns.NOTE.fullmatch(written[end + 1].text):
            self.note = written[end + 1]
        return end

    def _text(self, text):
        """The attachment list (from 附件：on), the headings (by their
        numbers) and the body's paragraphs."""
        self.attachment_list = None
        lists = [i for i, p in enumerate(text) if patterns.ATTACHMENT_LIST.match(p.text)]
        if lists:
            self.attachment_list = text[lists[0]:]
            text = text[:lists[0]]
        self.headings = [p for p in text if patterns.level_of(p.text) is not None]
        self.body = [p for p in text if p not in self.headings and p.alignment in ("justify", "left")
                     and not patterns.PARTICIPANTS.match(p.text)]
