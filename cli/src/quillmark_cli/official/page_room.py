"""The least text block an official document's elements are placed in.
The masthead's mark, the signature four characters in from the right, the
record block of several lines and the title two lines under the red line
all need a page that holds a few lines of a few characters; a page set up
smaller than this is refused in the page's own terms, before an element
blames its own key for a line or a page that holds nothing."""

from quillmark_cli.official.figures import TWIPS_PER_MM
from quillmark_cli.official.parts import DoesNotFit

LEAST_CHARACTERS = 8  # body characters a line: the signature's inset and a date
LEAST_LINES = 8  # lines a page: the masthead, the title and a line of text, or the record block


def check_page_room(geometry, font_size):
    """Raises DoesNotFit("page", ...) when the text block holds fewer than
    LEAST_CHARACTERS body characters a line or LEAST_LINES lines a page."""
    characters = int(geometry.characters_a_line(font_size)) if geometry.width > 0 else 0
    lines = geometry.height // geometry.line if geometry.line > 0 else 0
    if characters >= LEAST_CHARACTERS and lines >= LEAST_LINES:
        return
    raise DoesNotFit("page", "a text block of %.1f mm by %.1f mm holds %d characters a line and %d lines a page; "
                             "an official document needs at least %d and %d (set the page's paper, margins or "
                             "grid.lines)" % (geometry.width / TWIPS_PER_MM, geometry.height / TWIPS_PER_MM,
                                              characters, lines, LEAST_CHARACTERS, LEAST_LINES))
