"""The OFD package around the pages: OFD.xml, the entry, with the
document's metadata (title, author = the issuing authority, subject = the
document number, creation date, the creator application); Doc_0's
Document.xml with the page area, the pages and the outline of the
headings; PublicRes.xml with the fonts and DocumentRes.xml with the images; and the files they
name. Members are written in that order, the entry first.
"""

import io
import re
import zipfile

from lxml import etree

from quillmark_cli import __version__
from quillmark_cli.output.ofd.content import element, box

CREATOR = "quillmark"
DOCUMENT = "Doc_0/Document.xml"
PUBLIC_RES = "PublicRes.xml"  # the fonts, as readers look for them there
DOCUMENT_RES = "DocumentRes.xml"  # the images
_PDF_DATE = re.compile(r"D:(\d{4})(\d{2})(\d{2})")


def _xml(root):
    return etree.tostring(root, xml_declaration=True, encoding="UTF-8")


def entry(metadata, doc_id):
    root = element(None, "OFD", {"Version": "1.0", "DocType": "OFD"})
    body = element(root, "DocBody")
    info = element(body, "DocInfo")
    element(info, "DocID", text=doc_id)
    for name, key in (("Title", "Title"), ("Author", "Author"), ("Subject", "Subject")):
        if metadata.get(key):
            element(info, name, text=metadata[key])
    found = _PDF_DATE.match(metadata.get("CreationDate") or "")
    if found:
        element(info, "CreationDate", text="-".join(found.groups()))
    element(info, "Creator", text=CREATOR)
    element(info, "CreatorVersion", text=__version__)
    element(body, "DocRoot", text=DOCUMENT)
    return _xml(root)


def document(pages, page_ids, max_id, outline):
    """Document.xml: the first page's size as the page area (each page's
    own is in its Content.xml too), the pages, the outline."""
    root = element(None, "Document")
    common = element(root, "CommonData")
    element(common, "MaxUnitID", text=str(max_id))
    area = element(common, "PageArea")
    first = pages[0] if pages else None
    element(area, "PhysicalBox", text=box((0, 0, first.width, first.height) if first else (0, 0, 210, 297)))
    element(common, "PublicRes", text=PUBLIC_RES)
    element(common, "DocumentRes", text=DOCUMENT_RES)
    listed = element(root, "Pages")
    for number, identifier in enumerate(page_ids):
        element(listed, "Page", {"ID": str(identifier), "BaseLoc": "Pages/Page_%d/Content.xml" % number})
    if outline:
        _outline(element(root, "Outlines"), outline, page_ids)
    return _xml(root)


def _outline(parent, headings, page_ids):
    """The headings nested by level, each going to its place on its page."""
    stack = [(-1, parent)]
    for heading in headings:
        while stack[-1][0] >= heading.level:
            stack.pop()
        item = element(stack[-1][1], "OutlineElem", {"Title": heading.title})
        action = element(element(item, "Actions"), "Action", {"Event": "CLICK"})
        element(element(action, "Goto"), "Dest", {"Type": "XYZ", "PageID": str(page_ids[heading.page]),
                                                  "Left": "0", "Top": box((heading.top,))})
        stack.append((heading.level, item))


def public_res(fonts):
    root = element(None, "Res", {"BaseLoc": "Res"})
    if fonts:
        listed = element(root, "Fonts")
        for font in fonts:
            attributes = {"ID": str(font.identifier), "FontName": font.name, "FamilyName": font.family}
            for flag, value in (("Bold", font.bold), ("Italic", font.italic)):
                if value:
                    attributes[flag] = "true"
            made = element(listed, "Font", attributes)
            if font.file_name:
                element(made, "FontFile", text=font.file_name)
    return _xml(root)


def document_res(images):
    root = element(None, "Res", {"BaseLoc": "Res"})
    if images:
        listed = element(root, "MultiMedias")
        for image in images:
            made = element(listed, "MultiMedia", {"ID": str(image.identifier), "Type": "Image", "Format": "PNG"})
            element(made, "MediaFile", text=image.file_name)
    return _xml(root)


def zipped(members):
    """The package: (name, bytes) pairs, XML compressed, fonts and PNGs too
    (TrueType compresses by about half)."""
    stream = io.BytesIO()
    with zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)
    return stream.getvalue()


