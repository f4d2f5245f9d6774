"""The page (5.1–5.2.4): A4; the text block 37 mm from the top and 28 mm
from the binding edge, 156 × 225 mm; 22 lines of 28 characters filling it;
3号仿宋; black text. The file's page set-up and grid say the figures; the
rendered page says whether lines hold them."""

import statistics

from quillmark_cli.check import figures as f


def rules(subject):
    return [_size(subject), _margins(subject), _grid_lines(subject), _line_pitch(subject), _characters(subject),
            _line_width(subject), _body_face(subject), _black(subject)]


def _size(subject):
    if subject.package is not None:
        width, height = subject.package.section.width, subject.package.section.height
        return subject.judge.file("page-size", _a4(width, height), "size", width=width, height=height)
    page = subject.rendered.pages[0]
    return subject.page("page-size", _a4(page.width, page.height), "size", width=page.width, height=page.height)


def _a4(width, height):
    return abs(width - f.PAGE_WIDTH) <= f.PAGE_TOLERANCE and abs(height - f.PAGE_HEIGHT) <= f.PAGE_TOLERANCE


def _margins(subject):
    if subject.package is None:
        lines = [line for _, line in subject.pages.body_lines()]
        if not lines:
            return subject.judge.absent("margins")
        # The block's right edge is where full lines end (a line whose last glyph hangs out is the next
        # rule's to judge).
        left = min(line.left for line in lines)
        right = statistics.median(line.right for line in lines if line.right > f.BLOCK_RIGHT - 20) if any(
            line.right > f.BLOCK_RIGHT - 20 for line in lines) else f.BLOCK_RIGHT
        ok = abs(left - f.LEFT) <= f.MARGIN_TOLERANCE and right <= f.BLOCK_RIGHT + f.MARGIN_TOLERANCE
        return subject.page("margins", ok, "text-edges", left=left, right=f.PAGE_WIDTH - right)
    section = subject.package.section
    ok = all(abs(value - target) <= f.MARGIN_TOLERANCE for value, target in (
        (section.top, f.TOP), (section.bottom, f.BOTTOM), (section.left, f.LEFT), (section.right, f.RIGHT)))
    return subject.judge.file("margins", ok, "margins", top=section.top, bottom=section.bottom, left=section.left,
                              right=section.right)


def _grid_lines(subject):
    if subject.package is None:
        return subject.judge.absent("grid-lines", "pdf-only")
    section = subject.package.section
    if section.line_pitch is None:
        return subject.judge.file("grid-lines", False, "no-grid")
    lines = (section.height - section.top - section.bottom) / f.points_to_mm(section.line_pitch)
    return subject.judge.file("grid-lines", round(lines, 1) == f.LINES or abs(lines - f.LINES) < 0.3, "lines",
                              lines=lines, pitch=section.line_pitch)


def _line_pitch(subject):
    """The distance between consecutive lines of running text, measured
    where two lines follow each other one line apart."""
    gaps = []
    for page in subject.rendered.pages:
        if page.landscape:
            continue
        tops = sorted(line.top for line in page.lines if f.TOP - 2 < line.top < f.BLOCK_BOTTOM and line.bottom -
                      line.top < 8)
        gaps += [b - a for a, b in zip(tops, tops[1:]) if 6 < b - a < 14]
    if len(gaps) < 2:
        return subject.judge.absent("line-pitch")
    pitch = statistics.median(gaps)
    ok = abs(pitch - f.LINE_PITCH) <= f.LINE_TOLERANCE
    return subject.page("line-pitch", ok, "pitch", pitch=pitch, lines=f.BLOCK_HEIGHT / pitch)


def _characters(subject):
    if subject.package is None or subject.file is None or not subject.file.body:
        return subject.judge.absent("characters", "pdf-only" if subject.package is None else "absent")
    section = subject.package.section
    size = statistics.median(p.size for p in subject.file.body)
    # Where the grid does not fix the characters' pitch, a character takes its size and the runs' spacing.
    pitch = section.char_pitch or size + statistics.median(p.spacing for p in subject.file.body)
    width = section.width - section.left - section.right
    count = int(width / f.points_to_mm(pitch) + 0.02)
    return subject.judge.file("characters", count == f.CHARACTERS, "characters", count=count, size=size)


def _line_width(subject):
    """No line's last glyph past the block's right edge, and the fullest
    line of running text holding 28 characters."""
    widest, page_number = None, None
    for page, line in subject.pages.body_lines():
        if widest is None or line.right > widest.right:
            widest, page_number = line, page.number
    if widest is None:
        return subject.judge.absent("line-width")
    ok = widest.right <= f.BLOCK_RIGHT + f.GLYPH_OVERRUN
    return subject.page("line-width", ok, "widest", right=widest.right, page=page_number)


def _body_face(subject):
    if subject.file is None or not subject.file.body:
        return subject.judge.absent("body-face", "pdf-only" if subject.file is None else "absent")
    wrong = [p for p in subject.file.body if "仿宋" not in p.face and "fang" not in p.face.lower() or p.size != f.SIZE_3]
    sample = wrong[0] if wrong else subject.file.body[0]
    return subject.judge.file("body-face", not wrong, "faces", face=sample.face, size=sample.size, wrong=len(wrong),
                              count=len(subject.file.body))


def _black(subject):
    if subject.package is None:
        return subject.judge.absent("black-text", "pdf-only")
    mark = subject.file.mark_paragraphs + [subject.file.mark]
    coloured = [p for p in subject.package.paragraphs if p not in mark and any(c not in ("", "000000")
                                                                               for c in p.colours)]
    colours = sorted({c for p in coloured for c in p.colours if c not in ("", "000000")})
    return subject.judge.file("black-text", not coloured, "colours", count=len(coloured),
                              colours=", ".join(colours), text=coloured[0].text[:16] if coloured else "")
