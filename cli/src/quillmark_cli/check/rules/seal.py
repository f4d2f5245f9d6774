"""The seal over the signature and date (7.3.5.1): centred on them and
pressing both (下压署名和成文日期), which sit below the seal's centre, its
lower edge over the date (骑年盖月); its top edge within one line of the
text (or the attachment list) above, and not over it (上不压正文). Measured
on the date's page: the seal is the red ink, taller than a line, beside the
signature and date; the text above is the line printed over the signature."""

from quillmark_cli.check import figures as f

SEAL_HEIGHT = 15.0  # mm: red ink taller than this near the date is a seal, not a red line
CENTRE_TOLERANCE = 0.5  # of a character, between the seal's middle and the date's
OVER_TEXT = 0.5  # mm the seal's ink may reach into the line above (antialiasing)


def rules(subject):
    return [_seal(subject)]


def _seal(subject):
    date, signature = subject.pages.date, subject.pages.signature
    if date is None or signature is None or subject.kind == "order":
        return subject.judge.absent("seal")
    page = subject.pages.date_page
    red = [band for band in subject.rendered.bands(page.number, "red", signature.top - 5 * f.LINE_PITCH,
                                                   date.bottom + 3 * f.LINE_PITCH, f.LEFT + 40)
           if band.height > SEAL_HEIGHT]
    if not red:
        return subject.judge.absent("seal", "no-seal")
    seal = max(red, key=lambda band: band.height)
    above = [line for line in page.lines if f.TOP - 2 < line.top and line.bottom < signature.top]
    if not above:  # 7.3.5.5: a seal stands with text on its page
        return subject.page("seal", False, "seal-alone", page=page.number)
    gap = seal.top - above[-1].bottom
    middle = (seal.top + seal.bottom) / 2
    below = (signature.top + date.bottom) / 2 - middle  # + when the signature and date sit below the centre
    offset = ((seal.left + seal.right) / 2 - date.middle) / f.CHAR_3
    presses = seal.top <= signature.top and seal.bottom >= date.bottom
    ok = presses and below > 0 and abs(offset) <= CENTRE_TOLERANCE and -OVER_TEXT <= gap <= f.LINE_PITCH
    return subject.page("seal", ok, "seal", gap=gap, below=below,
                        offset=offset, cover=seal.bottom - date.bottom)
