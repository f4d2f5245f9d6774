"""The title, addressees and body (7.3.1–7.3.3): the title in 2号小标宋,
centred; the addressees flush left with a full-width colon; the body's
paragraphs two characters in, their other lines flush left; heading
numbers 一、 in 黑体, （一） in 楷体, 1. and （1） in 仿宋. Read from the file:
the faces and indents are what the file asks of any reader."""

from quillmark_cli.check import figures as f
from quillmark_cli.check import patterns


TITLE_HEIGHT = 8.0  # mm: a printed line taller than the body's (3号, 7.3 mm) is set larger
CENTRE_TOLERANCE = 1.5  # mm


def rules(subject):
    if subject.file is None:
        return _printed(subject) + [subject.judge.absent(rule, "pdf-only") for rule in ("headings", "body-indent")]
    return [_title(subject.judge, subject.file.title), _addressees(subject.judge, subject.file.addressees),
            _headings(subject.judge, subject.file.headings), _indents(subject.judge, subject.file.body)]


def song(face):
    return "宋" in face or "song" in face.lower()


def _title(judge, title):
    if title is None:
        return judge.absent("title")
    ok = song(title.face) and title.size == f.SIZE_2 and title.alignment == "center"
    return judge.file("title", ok, "face-size-alignment", face=title.face, size=title.size,
                      alignment=title.alignment)


def _addressees(judge, addressees):
    if addressees is None:
        return judge.absent("addressees")
    ok = abs(addressees.start) < 0.5 and abs(addressees.left) < 0.5 and addressees.text.rstrip().endswith("：")
    return judge.file("addressees", ok, "indent-colon", start=addressees.start / f.CHAR_3,
                      colon=addressees.text.rstrip()[-1:])


def _headings(judge, headings):
    if not headings:
        return judge.absent("headings")
    wrong = []
    for heading in headings:
        level = patterns.level_of(heading.text)
        face = patterns.LEVELS[level][1]
        if face not in heading.face or heading.size != f.SIZE_3:
            wrong.append((heading, face))
    sample, face = wrong[0] if wrong else (headings[0], patterns.LEVELS[patterns.level_of(headings[0].text)][1])
    return judge.file("headings", not wrong, "heading-faces", wrong=len(wrong), count=len(headings),
                      text=sample.text[:12], face=sample.face, size=sample.size, asked=face)


def _indents(judge, body):
    if not body:
        return judge.absent("body-indent")
    wrong = [p for p in body if abs(p.start - f.BODY_INDENT * p.size * f.points_to_mm(1)) > f.INDENT_TOLERANCE *
             f.CHAR_3 or abs(p.left) > f.INDENT_TOLERANCE * f.CHAR_3]
    sample = wrong[0] if wrong else body[0]
    size = f.points_to_mm(sample.size or f.SIZE_3)
    return judge.file("body-indent", not wrong, "indents", wrong=len(wrong), count=len(body),
                      start=sample.start / size, left=sample.left / size, text=sample.text[:12])


def _printed(subject):
    """The title and addressees of a PDF: the first line under the masthead
    set larger than the body (centred), and the line under it and the
    centred lines that follow it (flush left, ending in a full-width
    colon)."""
    above = subject.pages.number or subject.pages.mark
    lines = [line for line in subject.rendered.pages[0].lines if above is None or line.top > above.bottom]
    title = next((index for index, line in enumerate(lines) if line.bottom - line.top > TITLE_HEIGHT), None)
    if title is None:
        return [subject.judge.absent("title"), subject.judge.absent("addressees")]
    line = lines[title]
    offset = line.middle - (f.LEFT + f.BLOCK_RIGHT) / 2
    results = [subject.page("title", abs(offset) <= CENTRE_TOLERANCE, "centre", offset=offset)]
    under = title + 1
    while under < len(lines) and abs(lines[under].middle - (f.LEFT + f.BLOCK_RIGHT) / 2) <= CENTRE_TOLERANCE \
            and not lines[under].text.rstrip().endswith(("：", ":")):
        under += 1  # the title's further lines, a subtitle
    under = lines[under] if under < len(lines) else None
    if under is None or not under.text.rstrip().endswith(("：", ":")):
        return results + [subject.judge.absent("addressees")]
    start = (under.left - f.LEFT) / f.CHAR_3
    return results + [subject.page("addressees", abs(start) <= 0.25 and under.text.rstrip().endswith("："),
                                   "indent-colon", start=start, colon=under.text.rstrip()[-1:])]
