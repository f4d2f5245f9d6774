"""The masthead (7.2): the mark centred, in red 小标宋, its top 35 mm under
the text block's top (20 mm for an order, 10.2; 30 mm from the page's top
for a letter, 10.1); the document number centred two lines under it, the
year in 〔〕 with no 第 and no leading zeros; the red line 4 mm under the
number, as wide as the text block. Positions are read from the ink."""

from quillmark_cli.check import figures as f
from quillmark_cli.check import patterns
from quillmark_cli.check.package import reddish

MARK_TOLERANCE = 1.0  # mm; the standard gives the mark's place to the millimetre
RED_LINE_TOLERANCE = 0.6  # mm
MASTHEAD_REACH = 4  # paragraphs with text 份号, 密级 and 紧急程度 may be among
TARGETS = {"common": f.TOP + f.MARK_BELOW_BLOCK_TOP, "minutes": f.TOP + f.MARK_BELOW_BLOCK_TOP,
           "order": f.TOP + f.ORDER_MARK_BELOW_BLOCK_TOP, "letter": f.LETTER_MARK_FROM_PAGE_TOP}


def rules(subject):
    return [_marks_above(subject), _mark_face(subject), _mark_position(subject), _number(subject),
            _red_line(subject)]


def _marks_above(subject):
    """份号 (six digits), 密级 and 紧急程度 (7.2.1-7.2.3): 3号, the last two
    in 黑体; in the first lines, before the mark or beside the number."""
    if subject.file is None:
        return subject.judge.absent("marks-above", "pdf-only")
    found = [p for p in subject.file.written[:MASTHEAD_REACH] if patterns.COPY_NUMBER.match(p.text)
             or patterns.SECRECY_URGENCY.match(p.text)]
    if not found:
        return subject.judge.absent("marks-above")
    wrong = [p for p in found if p.size != f.SIZE_3 or patterns.SECRECY_URGENCY.match(p.text) and "黑" not in p.face
             and "hei" not in p.face.lower()]
    sample = wrong[0] if wrong else found[0]
    return subject.judge.file("marks-above", not wrong, "text-face-size", text=sample.text.split("\t")[0].strip(),
                              face=sample.face, size=sample.size)


def _mark_face(subject):
    if subject.file is None:
        mark = subject.pages.mark
        if mark is None:
            return subject.judge.absent("mark-face")
        red = subject.rendered.bands(1, "red", mark.top, mark.bottom, mark.left, mark.right)
        return subject.page("mark-face", bool(red), "mark-ink",
                            red=bool(red), text=mark.text)
    mark = subject.file.mark
    if mark is None:
        return subject.judge.absent("mark-face")
    red = all(reddish(c) for c in mark.colours)
    song = "宋" in mark.face or "song" in mark.face.lower()
    centred = mark.alignment == "center" or mark.in_table  # a joint mark's cells place the names
    return subject.judge.file("mark-face", red and song and centred, "mark",
                              colour="/".join(sorted(c or "auto" for c in mark.colours)), face=mark.face,
                              alignment=mark.alignment)


def _mark_position(subject):
    mark = subject.pages.mark
    if mark is None:
        return subject.judge.absent("mark-position")
    ink = subject.rendered.bands(1, "any", mark.top - 3, mark.bottom + 3, f.LEFT - 5, f.BLOCK_RIGHT + 5)
    if not ink:
        return subject.judge.absent("mark-position")
    top, target = ink[0].top, TARGETS[subject.kind]
    measured = "mark-top-page" if subject.kind == "letter" else "mark-top"
    shown = top if subject.kind == "letter" else top - f.TOP
    return subject.page("mark-position", abs(top - target) <= MARK_TOLERANCE, measured, top=shown,
                        target=target if subject.kind == "letter" else target - f.TOP)


def _number(subject):
    paragraph = subject.file.number if subject.file is not None else None
    line = subject.pages.number
    text = paragraph.text if paragraph is not None else line.text if line is not None else None
    if text is None or patterns.ORDER_NUMBER.fullmatch(text):
        return subject.judge.absent("number")
    written = patterns.NUMBER_FORM.match(text.replace(" ", "")) is not None and "第" not in text
    if paragraph is not None:
        centred = paragraph.alignment == "center" or subject.kind == "letter"
        return subject.judge.file("number", written and centred, "number", text=text.strip(),
                                  alignment=paragraph.alignment)
    return subject.page("number", written, "text", text=text.strip())


def _red_line(subject):
    if subject.kind in ("letter", "order"):  # 10.1, 10.2: their formats draw no red line under the number
        return subject.judge.absent("red-line", "not-in-format")
    number = subject.pages.number
    if number is None:
        return subject.judge.absent("red-line")
    ink = subject.rendered.bands(1, "any", number.top, number.bottom + 1, number.left - 1, number.right + 1)
    red = [band for band in subject.rendered.bands(1, "red", number.bottom - 1, number.bottom + 15)
           if band.height < 2]
    if not ink or not red:
        return subject.page("red-line", False, "no-red-line")
    under = red[0].top - ink[-1].bottom
    ok = abs(under - f.RED_LINE_UNDER_NUMBER) <= RED_LINE_TOLERANCE and abs(
        red[0].width - f.BLOCK_WIDTH) <= f.RULE_WIDTH_TOLERANCE
    return subject.page("red-line", ok, "red-line", under=under, width=red[0].width)
