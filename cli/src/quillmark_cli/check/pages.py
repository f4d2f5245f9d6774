"""What only the printed page says, read from a PDF as a reviewer reads the
pages: the text lines with their boxes (poppler's pdftotext -bbox-layout)
and the ink (poppler's pdftoppm, read with Pillow): where red or dark
pixels lie, row by row. Positions are in millimetres from each page's top
left corner."""

import subprocess
import tempfile
from array import array
from dataclasses import dataclass
from pathlib import Path
from typing import List

from lxml import etree

from quillmark_cli.check.figures import points_to_mm

RESOLUTION = 150  # dots an inch: a pixel is 0.17 mm, finer than any tolerance the rules use
TOOL_SECONDS = 120
_XHTML = "{http://www.w3.org/1999/xhtml}"


class UnreadablePdf(Exception):
    """poppler cannot read the PDF."""


@dataclass
class Line:
    left: float
    top: float
    right: float
    bottom: float
    text: str  # the words, joined without spaces

    @property
    def middle(self):
        return (self.left + self.right) / 2


@dataclass
class Band:
    """Rows of ink: its box, in mm."""
    top: float
    bottom: float
    left: float
    right: float

    @property
    def height(self):
        return self.bottom - self.top

    @property
    def width(self):
        return self.right - self.left


@dataclass
class Page:
    number: int  # from 1
    width: float
    height: float
    lines: List[Line]

    @property
    def landscape(self):
        """Set on its side (a wide table's page): its text block is the
        portrait one lying down, and its lines are not the body's."""
        return self.width > self.height


def _run(command):
    try:
        return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=TOOL_SECONDS, check=True).stdout
    except FileNotFoundError:
        raise UnreadablePdf("poppler's %s is needed to read PDF pages: install poppler-utils" % command[0]) from None
    except subprocess.CalledProcessError as error:
        said = error.stderr.decode("utf-8", "replace").strip().splitlines()
        raise UnreadablePdf("not a readable PDF%s" % (": " + said[-1] if said else "")) from None


class Rendered:
    """A PDF's pages, read once; a context manager that removes the copy
    poppler reads."""

    def __init__(self, pdf):
        self._directory = tempfile.TemporaryDirectory(prefix="quillmark-check-")
        self.path = Path(self._directory.name) / "document.pdf"
        self.path.write_bytes(pdf)
        self._ink = {}
        try:
            self.pages = self._pages()
        except BaseException:
            self._directory.cleanup()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self._directory.cleanup()

    def _pages(self):
        out = _run(["pdftotext", "-bbox-layout", str(self.path), "-"])
        try:
            root = etree.fromstring(out, etree.XMLParser(recover=True, huge_tree=True))
        except etree.XMLSyntaxError:
            raise UnreadablePdf("not a readable PDF") from None
        pages = []
        for number, page in enumerate(root.iter(_XHTML + "page"), 1):
            lines = []
            for line in page.iter(_XHTML + "line"):
                text = "".join(word.text or "" for word in line.iter(_XHTML + "word"))
                box = (points_to_mm(float(line.get(key))) for key in ("xMin", "yMin", "xMax", "yMax"))
                lines.append(Line(*box, text))
            lines.sort(key=lambda line: (round(line.top, 1), line.left))
            pages.append(Page(number, points_to_mm(float(page.get("width"))),
                              points_to_mm(float(page.get("height"))), lines))
        return pages

    def ink(self, number):
        """Page `number`'s pixels (a Pillow RGB image), rendered once."""
        if number not in self._ink:
            from PIL import Image

            root = self.path.with_name("page-%d" % number)
            _run(["pdftoppm", "-r", str(RESOLUTION), "-f", str(number), "-l", str(number), "-singlefile",
                  str(self.path), str(root)])
            with Image.open(str(root) + ".ppm") as image:
                self._ink[number] = image.convert("RGB")
        return self._ink[number]

    def bands(self, number, kind, top=0.0, bottom=None, left=0.0, right=None):
        """The runs of rows with `kind` ink ("red", "dark" or "any") on page
        `number` within the box, from the top."""
        from PIL import Image, ImageChops

        image = self.ink(number)
        scale = RESOLUTION / 25.4  # pixels a millimetre
        box = (max(0, int(left * scale)), max(0, int(top * scale)),
               min(image.width, int(right * scale)) if right is not None else image.width,
               min(image.height, int(bottom * scale)) if bottom is not None else image.height)
        if box[2] <= box[0] or box[3] <= box[1]:
            return []
        red, green, blue = image.crop(box).split()
        if kind == "red":
            mask = ImageChops.multiply(ImageChops.multiply(red.point(lambda v: 255 if v > 180 else 0),
                                                           green.point(lambda v: 255 if v < 100 else 0)),
                                       blue.point(lambda v: 255 if v < 100 else 0))
        else:  # dark: every channel under 100; any: some channel under half (an edge's pixel half covered)
            limit = 100 if kind == "dark" else 128
            channel = ImageChops.lighter if kind == "dark" else ImageChops.darker
            mask = channel(channel(red, green), blue).point(lambda v: 255 if v < limit else 0)
        # Each row averaged into one pixel, in floating point so that a single pixel of ink keeps its row
        # above zero.
        rows = array("f", mask.convert("F").resize((1, mask.height), Image.BOX).tobytes()) if mask.width else []
        found, start = [], None
        for y, value in enumerate(list(rows) + [0]):
            if value and start is None:
                start = y
            elif not value and start is not None:
                bbox = mask.crop((0, start, mask.width, y)).getbbox()
                if bbox:
                    found.append(Band((box[1] + start) / scale, (box[1] + y) / scale, (box[0] + bbox[0]) / scale,
                                      (box[0] + bbox[2]) / scale))
                start = None
        return found
