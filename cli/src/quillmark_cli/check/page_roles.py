"""What each printed line is, told from the rendered pages alone: the
mark (the tallest line at the top of page 1), the document number, the
body's full lines, the signature and date, the record block and the page
numbers. Works for a PDF of any document as for our own."""

from quillmark_cli.check import figures, patterns

MASTHEAD_LINES = 6  # lines at the top of page 1 the mark and number may be among
MARK_HEIGHT = 13.0  # mm: a line taller than this, at the top of page 1, is the mark's
FOOT = figures.BLOCK_BOTTOM + 1.0  # below this, a line is in the page's foot


class PageRoles:
    def __init__(self, rendered):
        self.rendered = rendered
        pages = rendered.pages
        self.page_numbers = {}  # page number: its line
        for page in pages:
            for line in page.lines:
                if line.top > FOOT and patterns.PAGE_NUMBER.fullmatch(line.text):
                    self.page_numbers[page.number] = line
        first = [line for line in pages[0].lines if line.top < FOOT] if pages else []
        # The mark is set larger than anything else (a 2号 title's line is 10 mm high): the first such line,
        # the lead authority's where several issue the document together.
        self.mark = next((line for line in first[:MASTHEAD_LINES] if line.bottom - line.top > MARK_HEIGHT), None)
        self.number = None
        for line in first[:MASTHEAD_LINES + 2]:
            if self.mark is not None and line.top > self.mark.top and (
                    patterns.NUMBER.match(line.text) or patterns.ORDER_NUMBER.fullmatch(line.text)):
                self.number = line
                break
        self.record_page, self.record_lines = None, []
        for page in pages:
            # Anywhere on the page: a block that slipped under the text block is still the record block.
            lines = [line for line in page.lines if patterns.COPIES.match(line.text)
                     or patterns.PRINTED.match(line.text)]
            if lines:
                self.record_page, self.record_lines = page, lines
        self.date = self.signature = None
        for page in pages:
            for index, line in enumerate(page.lines):
                if line.top < FOOT and patterns.DATE.fullmatch(line.text) and line.left > figures.LEFT + 20 \
                        and line not in self.record_lines:
                    self.date, self.date_page = line, page
                    self.signature = self._lead_signature(page.lines[:index], line)
                    break
            if self.date is not None:
                break
        self.kind = self._kind()

    @staticmethod
    def _lead_signature(above, date):
        """The signature over the date; where several authorities sign,
        one under another, the first (7.3.5.2), which the date is placed by."""
        signature = None
        for line in reversed(above):
            lower = signature or date
            if lower.top - line.bottom > figures.LINE_PITCH or line.left < figures.LEFT + 40:
                break
            signature = line
        return signature

    def _kind(self):
        kind = patterns.format_of_mark(self.mark.text if self.mark is not None else "")
        if kind != "common":
            return kind
        foot = self.rendered.bands(1, "red", top=figures.PAGE_HEIGHT - 40) if self.mark is not None else []
        if any(band.width > figures.BLOCK_WIDTH - 6 for band in foot):
            # The letter's red double line at the foot of its first page.
            return "letter"
        return "common"

    def body_lines(self):
        """The lines of running text: within the block, starting at its left
        edge or two characters in, not in the masthead or record block."""
        below = self.number.bottom if self.number is not None else 0
        for page in self.rendered.pages:
            if page.landscape:
                continue
            for line in page.lines:
                if page.number == 1 and line.top <= below or line.top > figures.BLOCK_BOTTOM:
                    continue
                if line in self.record_lines:
                    continue
                if abs(line.left - figures.LEFT) < 1.5 or abs(line.left - figures.LEFT - 2 * figures.CHAR_3) < 1.5:
                    yield page, line
