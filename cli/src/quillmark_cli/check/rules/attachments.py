"""The attachment list, the note and the attachments (7.3.4, 7.3.6, 7.3.7):
附件： two characters in, the names without final punctuation; the note in
parentheses two characters in; each attachment on a new page, 附件N in
3号黑体 flush left on its first line."""

from quillmark_cli.check import figures as f
from quillmark_cli.check import patterns

FIRST_LINE = 2.0  # mm under the text block's top the first line's box may start


def rules(subject):
    if subject.file is None:
        return [subject.judge.absent(rule, "pdf-only") for rule in ("attachment-list", "note")] + [
            _heading_pages(subject)]
    return [_list(subject), _note(subject), _headings(subject), _heading_pages(subject)]


def _chars(paragraph):
    return paragraph.start / f.points_to_mm(paragraph.size or f.SIZE_3)


def _list(subject):
    items = subject.file.attachment_list
    if not items:
        return subject.judge.absent("attachment-list")
    punctuated = [p for p in items if p.text.rstrip()[-1:] in patterns.FINAL_PUNCTUATION]
    start = _chars(items[0])
    ok = abs(start - f.BODY_INDENT) <= f.INDENT_TOLERANCE and not punctuated
    return subject.judge.file("attachment-list", ok, "list", start=start, punctuated=len(punctuated))


def _note(subject):
    note = subject.file.note
    if note is None:
        return subject.judge.absent("note")
    start = _chars(note)
    return subject.judge.file("note", abs(start - f.BODY_INDENT) <= f.INDENT_TOLERANCE, "start", start=start)


def _headings(subject):
    headings = subject.file.attachment_headings
    if not headings:
        return subject.judge.absent("attachment-heading")
    wrong = [p for p in headings if "黑" not in p.face and "hei" not in p.face.lower() or p.size != f.SIZE_3
             or abs(p.start) > 0.5]
    sample = wrong[0] if wrong else headings[0]
    return subject.judge.file("attachment-heading", not wrong, "face-size-start", face=sample.face,
                              size=sample.size, start=_chars(sample))


def _heading_pages(subject):
    """Each 附件N stands on the first line of a page."""
    found = [(page, line) for page in subject.rendered.pages for line in page.lines
             if patterns.ATTACHMENT_HEADING.fullmatch(line.text) and abs(line.left - f.LEFT) < 1.0]
    if not found:
        return subject.judge.absent("attachment-page")
    first_lines = [(page, line) for page, line in found
                   if line is min(page.lines, key=lambda other: other.top) and line.top < f.TOP + FIRST_LINE + 5]
    page, line = found[0]
    return subject.page("attachment-page", len(first_lines) == len(found), "page-line", page=page.number,
                        top=line.top - f.TOP)
