"""The signer's signature stamp (7.3.5.3), which signs an order (10.2):
the stamp 右空四字; the signer's title two characters to its left, centred
vertically on it; the date one empty line under the stamp, 右空四字.
Measured on the date's page: the stamp is the red ink beside the title's
line; where no stamp is printed (the room kept for one to be stamped by
hand), the date's place and the title over it alone are measured."""

from quillmark_cli.check import figures as f

TOLERANCE = 0.5  # of a character
STAMP_HEIGHT = 8.0  # mm: red ink taller than this beside the title is the stamp
CENTRE_TOLERANCE = 0.5  # of a line, between the title's middle and the stamp's
REACH = 6  # lines over the date the title may stand on


def rules(subject):
    if subject.kind != "order":
        return []
    return [_stamp(subject)]


def _stamp(subject):
    date = subject.pages.date
    if date is None:
        return subject.judge.absent("signature-stamp")
    page = subject.pages.date_page
    # The signer's title: the nearest line over the date, right of the text's start, within a few lines.
    over = [line for line in page.lines if date.top - REACH * f.LINE_PITCH < line.top < date.top - 1
            and line.left > f.LEFT + 40]
    date_right = (f.BLOCK_RIGHT - date.right) / f.CHAR_3
    date_ok = abs(date_right - f.SIGNATURE_STAMP_RIGHT) <= TOLERANCE
    if not over:
        return subject.page("signature-stamp", False, "no-signer-title", right=date_right)
    title = over[-1]
    red = [band for band in subject.rendered.bands(page.number, "red", title.top - 3 * f.LINE_PITCH, date.top,
                                                   title.right) if band.height > STAMP_HEIGHT]
    if not red:
        return subject.page("signature-stamp", date_ok, "no-stamp", right=date_right, title=title.text)
    stamp = max(red, key=lambda band: band.height)
    stamp_right = (f.BLOCK_RIGHT - stamp.right) / f.CHAR_3
    before = (stamp.left - title.right) / f.CHAR_3
    centred = ((title.top + title.bottom) - (stamp.top + stamp.bottom)) / 2 / f.LINE_PITCH
    under = (date.top - stamp.bottom) / f.LINE_PITCH  # one empty line: the date's line the second under the stamp
    ok = (date_ok and abs(stamp_right - f.SIGNATURE_STAMP_RIGHT) <= TOLERANCE
          and abs(before - f.TITLE_BEFORE_STAMP) <= TOLERANCE and abs(centred) <= CENTRE_TOLERANCE
          and 0.8 <= under < 2.0)
    return subject.page("signature-stamp", ok, "stamp", stamp=stamp_right, before=before, centred=centred,
                        under=under, right=date_right)
