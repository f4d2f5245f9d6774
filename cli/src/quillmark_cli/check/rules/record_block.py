"""The record block (7.4): its rules as wide as the text block, the last on
the block's bottom edge of the last page (7.4.1); 抄送 and 印发 in 4号仿宋,
one character in from the block's sides (7.4.2, 7.4.3); the block on the
last face of the document, the back of the last sheet: an even page (7.4,
printed on both sides)."""

from quillmark_cli.check import figures as f

EDGE_TOLERANCE = 1.0  # mm between the last rule and the block's bottom edge
INDENT_TOLERANCE = 0.3  # of a character


THICK, THIN = 0.35, 0.25  # mm: 7.4.1 recommends the first and last rules thick, those between thin
WEIGHT_TOLERANCE = 0.05  # mm; Word's border widths go by eighths of a point (0.044 mm)


def rules(subject):
    return [_rules(subject), _weights(subject), _text(subject), _page(subject)]


def _weights(subject):
    """The rules' widths, where the record block is a table whose borders
    draw them (the widths a page at print resolution cannot tell apart)."""
    if subject.package is None or subject.kind == "letter":
        return subject.judge.absent("record-weights", "pdf-only" if subject.package is None else "not-in-format")
    tables = [table for table in subject.package.tables if "抄送" in table.text or "印发" in table.text]
    if not tables or not tables[-1].rules["top"]:
        return subject.judge.absent("record-weights")
    rules = tables[-1].rules
    ok = all(abs(rules[side] - THICK) <= WEIGHT_TOLERANCE for side in ("top", "bottom")) and (
        not rules["insideH"] or abs(rules["insideH"] - THIN) <= WEIGHT_TOLERANCE)
    shown = {name: "%.2f" % rules[side] for name, side in (("top", "top"), ("middle", "insideH"),
                                                          ("bottom", "bottom"))}  # to the hundredth, as asked
    return subject.judge.file("record-weights", ok, "weights", **shown)


def _rules(subject):
    page = subject.pages.record_page
    if page is None or subject.kind == "letter":
        return subject.judge.absent("record-rules", "not-in-format" if subject.kind == "letter" else "absent")
    top = min(line.top for line in subject.pages.record_lines) - 8
    bottom = max([f.BLOCK_BOTTOM] + [line.bottom for line in subject.pages.record_lines]) + 6
    rules = [band for band in subject.rendered.bands(page.number, "dark", top, bottom)
             if band.height < 1.2 and band.width > f.BLOCK_WIDTH / 2]
    if not rules:
        return subject.page("record-rules", False, "no-rules")
    last = rules[-1].bottom
    narrow = [band for band in rules if abs(band.width - f.BLOCK_WIDTH) > f.RULE_WIDTH_TOLERANCE]
    ok = abs(last - f.BLOCK_BOTTOM) <= EDGE_TOLERANCE and not narrow
    return subject.page("record-rules", ok, "rules", count=len(rules), last=last - f.BLOCK_BOTTOM,
                        width=(narrow or rules)[0].width)


def _text(subject):
    if subject.file is None or not subject.file.record_block:
        return subject.judge.absent("record-text", "pdf-only" if subject.file is None else "absent")
    wrong = [p for p in subject.file.record_block if p.size != f.SIZE_4 or "仿宋" not in p.face or abs(
        p.start - f.RECORD_IN * f.CHAR_4) > INDENT_TOLERANCE * f.CHAR_4]
    sample = wrong[0] if wrong else subject.file.record_block[0]
    return subject.judge.file("record-text", not wrong, "face-size-start", face=sample.face, size=sample.size,
                              start=sample.start / f.CHAR_4)


def _page(subject):
    page = subject.pages.record_page
    if page is None:
        return subject.judge.absent("record-page")
    count = len(subject.rendered.pages)
    ok = page.number == count and count % 2 == 0 or count == 1
    return subject.page("record-page", ok, "record-page", page=page.number, count=count)
