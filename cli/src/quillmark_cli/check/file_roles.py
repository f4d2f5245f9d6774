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
        flow = [p for p in package.paragraphs if not p.in_table]
        written = [p for p in flow if not p.blank]
        self.mark = self.number = self.title = self.addressees = None
        self.date = self.signature = self.attachment_list = self.note = None
        self.sealed = False
        start = 0
        if written and written[0].alignment == "center" and (
                written[0].size > SIZE_2 or any(c and c != "000000" for c in written[0].colours)):
            self.mark, start = written[0], 1
        for index, paragraph in enumerate(written[start:MASTHEAD_REACH], start):
            if paragraph.red_rule or patterns.NUMBER.match(paragraph.text) or (
                    self.mark is not None and patterns.ORDER_NUMBER.fullmatch(paragraph.text)):
                self.number, start = paragraph, index + 1
                break
        # The mark's paragraphs: all set larger than a title before the number (a joint mark's names are
        # often a table's cells).
        head = package.paragraphs[:package.paragraphs.index(self.number)] if self.number is not None else (
            [self.mark] if self.mark is not None else [])
        self.mark_paragraphs = [p for p in head if not p.blank and p.size > SIZE_2]
        if self.mark is None and self.mark_paragraphs:
            self.mark = self.mark_paragraphs[0]
        if self.mark is not None and self.number is None:
            while start < len(written) and written[start].size > SIZE_2:
                start += 1
        for index, paragraph in enumerate(written[start:], start):
            if paragraph.alignment == "center":
                self.title, start = paragraph, index + 1
                break
        if self.title is not None and start < len(written) and written[start].text.rstrip().endswith(("：", ":")):
            self.addressees, start = written[start], start + 1
        dates = [i for i, p in enumerate(written) if i >= start and patterns.DATE.fullmatch(p.text)
                 and p.alignment != "justify"]
        end = dates[0] if dates else len(written)
        if dates:
            self.date = written[dates[0]]
            if dates[0] - 1 >= start and not written[dates[0] - 1].text.rstrip().endswith("。"):
                self.signature = written[dates[0] - 1]
            near = flow.index(self.date)
            self.sealed = any(p.picture for p in flow[max(0, near - 4):near + 2])
            after = written[dates[0] + 1] if dates[0] + 1 < len(written) else None
            if after is not None and patterns.NOTE.fullmatch(after.text):
                self.note = after
        self.attachment_headings = [p for p in written[end:] if patterns.ATTACHMENT_HEADING.fullmatch(p.text)]
        text = written[start:end - (1 if self.signature is not None else 0)]
        lists = [i for i, p in enumerate(text) if patterns.ATTACHMENT_LIST.match(p.text)]
        if lists:
            self.attachment_list = text[lists[0]:]
            text = text[:lists[0]]
        self.headings = [p for p in text if patterns.level_of(p.text) is not None]
        self.body = [p for p in text if p not in self.headings and p.alignment in ("justify", "left")
                     and not patterns.PARTICIPANTS.match(p.text)]
        record = [p for p in package.paragraphs if p.in_table and not p.blank]
        self.record_block = [p for p in record if patterns.COPIES.match(p.text) or patterns.PRINTED.match(p.text)]
        self.kind = _kind(self.mark.text if self.mark is not None else "")


def _kind(mark):
    mark = mark.strip()
    if mark.endswith("令"):
        return "order"
    if mark.endswith("纪要"):
        return "minutes"
    return "common"
