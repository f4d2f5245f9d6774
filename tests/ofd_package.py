"""Reading an OFD package back: each XML member checked against the OFD
schemas (kept in tests/schemas/ofd/), what a schema cannot check (IDs
unique across the package, every reference resolving, every character a
text object shows mapped by the face it names), and the package read and
drawn by easyofd, an OFD reader the team did not write."""

import functools
import io
import logging
import re
import zipfile
from pathlib import Path

from lxml import etree

SCHEMAS = Path(__file__).resolve().parent / "schemas" / "ofd"
OFD = "{http://www.ofdspec.org/2016}"
NS = {"ofd": OFD[1:-1]}


@functools.lru_cache(maxsize=None)
def schema(name):
    return etree.XMLSchema(etree.parse(str(SCHEMAS / name)))


def schema_for(member, root):
    """The schema a member follows, from its root element."""
    return {"OFD": "OFD.xsd", "Document": "Document.xsd", "Page": "Page.xsd", "Res": "Res.xsd"}[
        etree.QName(root).localname]


class Package:
    def __init__(self, data):
        self.data = data
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            self.members = {name: archive.read(name) for name in archive.namelist()}
        self.xml = {name: etree.fromstring(content) for name, content in self.members.items()
                    if name.endswith(".xml")}

    def schema_errors(self):
        """{member: first error} for each XML member that does not validate."""
        errors = {}
        for name, root in self.xml.items():
            checker = schema(schema_for(name, root))
            if not checker.validate(root):
                errors[name] = str(checker.error_log.last_error)
        return errors

    @property
    def entry(self):
        return self.xml["OFD.xml"]

    @property
    def document_path(self):
        return self.entry.findtext("ofd:DocBody/ofd:DocRoot", namespaces=NS)

    @property
    def document(self):
        return self.xml[self.document_path]

    def info(self, name):
        return self.entry.findtext("ofd:DocBody/ofd:DocInfo/ofd:" + name, namespaces=NS)

    def page_paths(self):
        base = self.document_path.rsplit("/", 1)[0]
        return [base + "/" + page.get("BaseLoc") for page in self.document.iterfind("ofd:Pages/ofd:Page", NS)]

    def resources(self):
        """(Res.xml path, root) for each resource file the document names."""
        base = self.document_path.rsplit("/", 1)[0]
        common = self.document.find("ofd:CommonData", NS)
        for tag in ("PublicRes", "DocumentRes"):
            for place in common.iterfind("ofd:" + tag, NS):
                yield base + "/" + place.text, self.xml[base + "/" + place.text]

    def fonts(self):
        """ID -> (FontName, the font file's bytes or None)."""
        found = {}
        for path, root in self.resources():
            folder = path.rsplit("/", 1)[0] + "/" + root.get("BaseLoc")
            for font in root.iterfind("ofd:Fonts/ofd:Font", NS):
                file_name = font.findtext("ofd:FontFile", namespaces=NS)
                found[font.get("ID")] = (font.get("FontName"),
                                         self.members[folder + "/" + file_name] if file_name else None)
        return found

    def images(self):
        found = {}
        for path, root in self.resources():
            folder = path.rsplit("/", 1)[0] + "/" + root.get("BaseLoc")
            for medium in root.iterfind("ofd:MultiMedias/ofd:MultiMedia", NS):
                found[medium.get("ID")] = self.members[folder + "/" + medium.findtext("ofd:MediaFile", namespaces=NS)]
        return found

    def integrity_errors(self):
        """What a schema cannot check: IDs unique across the package and no
        larger than MaxUnitID, each reference resolving, each page and
        resource file present."""
        errors, seen = [], set()
        for name, root in self.xml.items():
            for element in root.iter():
                identifier = element.get("ID") if isinstance(element.tag, str) else None
                if identifier is not None and etree.QName(element).localname != "Version":
                    if identifier in seen:
                        errors.append("%s: ID %s used twice" % (name, identifier))
                    seen.add(identifier)
        maximum = int(self.document.findtext("ofd:CommonData/ofd:MaxUnitID", namespaces=NS))
        if seen and max(map(int, seen)) > maximum:
            errors.append("an ID above MaxUnitID %d" % maximum)
        try:
            fonts, images = self.fonts(), self.images()
        except KeyError as missing:
            return errors + ["a resource file is missing: %s" % missing]
        page_ids = {page.get("ID") for page in self.document.iterfind("ofd:Pages/ofd:Page", NS)}
        for path in self.page_paths():
            if path not in self.xml:
                errors.append("no page %s" % path)
                continue
            for text in self.xml[path].iter(OFD + "TextObject"):
                if text.get("Font") not in fonts:
                    errors.append("%s: font %s not a resource" % (path, text.get("Font")))
            for image in self.xml[path].iter(OFD + "ImageObject"):
                if image.get("ResourceID") not in images:
                    errors.append("%s: image %s not a resource" % (path, image.get("ResourceID")))
        for destination in self.document.iter(OFD + "Dest"):
            if destination.get("PageID") not in page_ids:
                errors.append("outline to page %s, not a page" % destination.get("PageID"))
        return errors

    def page_objects(self, number, kind):
        return list(self.xml[self.page_paths()[number]].iter(OFD + kind))

    def characters_by_font(self):
        """Font ID -> the characters text objects show in it."""
        shown = {}
        for path in self.page_paths():
            for text in self.xml[path].iter(OFD + "TextObject"):
                for code in text.iterfind("ofd:TextCode", NS):
                    shown.setdefault(text.get("Font"), set()).update(code.text or "")
        return shown


def pdf_pages(data):
    """Each page of a PDF: its text without white space, and its count of
    image objects."""
    import pypdfium2 as pdfium

    document = pdfium.PdfDocument(data)
    pages = []
    for page in document:
        text = "".join(page.get_textpage().get_text_range().split())
        images = sum(1 for item in page.get_objects(max_depth=3) if item.type == 3)
        pages.append((text, images))
    return pages


def _quiet_easyofd():
    logging.disable(logging.WARNING)
    try:
        from loguru import logger

        logger.remove()
    except ImportError:
        pass


# easyofd draws every character in the face it calls 宋体; where that is not
# installed (it is on Windows), a free TrueType face stands in, registered
# under that name, as a Chinese Windows machine has SimSun there.
STAND_IN_FACE = "/usr/share/fonts/truetype/arphic/ukai.ttc"


@functools.lru_cache(maxsize=1)
def easyofd_reader():
    _quiet_easyofd()
    from reportlab.pdfbase import pdfmetrics
    from reportlab.pdfbase.ttfonts import TTFont

    try:
        pdfmetrics.getFont("宋体")
    except KeyError:
        pdfmetrics.registerFont(TTFont("宋体", STAND_IN_FACE, subfontIndex=0))
    from easyofd.ofd import OFD as Reader

    return Reader


class ReadBack:
    """What easyofd reads from a package: per page, the text, the lines
    (with their colours) and the images; and its drawing of the pages, as
    PDF."""

    def __init__(self, data):
        import contextlib

        reader = easyofd_reader()()
        with contextlib.redirect_stdout(io.StringIO()):  # it prints what it parses
            reader.read(data, fmt="binary")
            self.document = reader.data[0]
            self.drawn = reader.to_pdf()
        contents = self.document["page_content_info"]
        self.pages = [contents.get(number, {}) for number in range(len(self.document["page_size"]))]
        self.fonts = self.document["fonts"]

    def text(self, number):
        return "".join("".join(item["text"] for item in self.pages[number].get("text_list", [])).split())

    def lines(self, number):
        return self.pages[number].get("line_list", [])

    def images(self, number):
        return self.pages[number].get("img_list", [])


def red(colour):
    values = [value for value in colour if value not in ("", None)]
    return len(values) >= 3 and [int(value) for value in values[:3]] == [255, 0, 0]


# Pages are compared on a grid of 2 mm cells, each the mean ink of its
# pixels: a character drawn in another face at the same place and size
# (easyofd draws all text in one face) changes a cell little, a line or a
# character that is missing or out of place by a couple of millimetres
# changes many.
CELLS = (105, 149)


def ink_difference(first, second):
    """The mean difference of two page images' ink, cell by cell (0-255)."""
    from PIL import Image, ImageChops, ImageOps, ImageStat

    def cells(image):
        return ImageOps.invert(image.convert("L")).resize(CELLS, Image.BOX)

    return ImageStat.Stat(ImageChops.difference(cells(first), cells(second.resize(first.size)))).mean[0]


def rendered_pages(pdf, scale=2):
    import pypdfium2 as pdfium

    document = pdfium.PdfDocument(pdf)
    return [page.render(scale=scale).to_pil() for page in document]


def shifted(image, millimetres, scale=2):
    """The page moved down by `millimetres`."""
    from PIL import ImageChops

    return ImageChops.offset(image, 0, round(millimetres / 25.4 * 72 * scale))


TAG = re.compile(r"^[A-Z]{6}\+")
