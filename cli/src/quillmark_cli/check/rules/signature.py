"""The signature and date (7.3.5): sealed, the date 右空四字 and the
signature centred over it; unsealed, the date 右空二字 with its first
character two to the right of the signature's (or the signature 右空二字
where the date is the shorter); dates in Arabic numerals with the full year
and no leading zeros (7.3.5.4). Positions from the printed lines."""

from quillmark_cli.check import figures as f
from quillmark_cli.check import patterns

TOLERANCE = 0.5  # of a character


def rules(subject):
    return [_position(subject), _date_form(subject)]


def _position(subject):
    date, signature = subject.pages.date, subject.pages.signature
    if date is None or signature is None or subject.kind == "order":
        return subject.judge.absent("signature")
    sealed = subject.file.sealed if subject.file is not None else bool(subject.rendered.bands(
        subject.pages.date_page.number, "red", signature.top - 20, date.bottom + 10, f.LEFT + 40))
    right = (f.BLOCK_RIGHT - date.right) / f.CHAR_3
    if sealed:
        offset = (signature.middle - date.middle) / f.CHAR_3
        ok = abs(right - f.SEALED_DATE_RIGHT) <= TOLERANCE and abs(offset) <= TOLERANCE
        return subject.page("signature", ok, "sealed", right=right, offset=offset)
    after = (date.left - signature.left) / f.CHAR_3
    signature_right = (f.BLOCK_RIGHT - signature.right) / f.CHAR_3
    if date.right - date.left >= signature.right - signature.left:
        ok = abs(right - f.UNSEALED_RIGHT) <= TOLERANCE and abs(after - f.DATE_AFTER_SIGNATURE) <= TOLERANCE
    else:
        ok = abs(signature_right - f.UNSEALED_RIGHT) <= TOLERANCE and abs(after - f.DATE_AFTER_SIGNATURE) <= TOLERANCE
    return subject.page("signature", ok, "unsealed", right=right, after=after, signature=signature_right)


def _date_form(subject):
    date = subject.file.date if subject.file is not None else subject.pages.date
    if date is None:
        return subject.judge.absent("date-form")
    text = date.text.replace(" ", "")
    ok = patterns.ARABIC_DATE.fullmatch(text) is not None
    if subject.file is not None:
        return subject.judge.file("date-form", ok, "text", text=text.strip())
    return subject.page("date-form", ok, "text", text=text.strip())
