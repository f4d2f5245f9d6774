"""A PDF into an OFD package (see the package's opening): `to_ofd` gives
the package's bytes and a line for each face that could not be embedded."""

import hashlib

from lxml import etree

from quillmark_cli.output.ofd import content, fonts, package, pages
from quillmark_cli.output.ofd.resources import RESOURCE_FOLDER, Resources


class OFDError(Exception):
    """The PDF cannot be read (pdfium refuses it): one line why."""


class OFD:
    def __init__(self, data, notes):
        self.data, self.notes = data, notes


def to_ofd(pdf_bytes):
    import pypdfium2

    try:
        read = pages.read(pdf_bytes)
    except pypdfium2.PdfiumError as error:
        raise OFDError("cannot read LibreOffice's PDF: %s" % str(error).rstrip(".")) from None
    resources = Resources()
    notes, members = [], []
    for key, font in read.fonts.items():
        embedded = fonts.embed(resources.identifiers.next(), font)
        resources.fonts[key] = embedded.resource
        if embedded.data is None:
            notes.append("the font %s is not embedded in the OFD (%s): it is referenced by name" %
                         (font.name, embedded.why))
        else:
            resources.files[embedded.resource.file_name] = embedded.data
    page_ids = [resources.identifiers.next() for _ in read.pages]
    for number, page in enumerate(read.pages):
        image_ids = [resources.add_image(image.png) for image in page.images]
        root = content.page_content(page, resources.fonts, image_ids, resources.identifiers)
        members.append(("Doc_0/Pages/Page_%d/Content.xml" % number,
                        etree.tostring(root, xml_declaration=True, encoding="UTF-8")))
    doc_id = hashlib.md5(pdf_bytes).hexdigest()
    head = [("OFD.xml", package.entry(read.metadata, doc_id)),
            (package.DOCUMENT, package.document(read.pages, page_ids, resources.identifiers.last, read.outline)),
            ("Doc_0/" + package.PUBLIC_RES, package.public_res(list(resources.fonts.values()))),
            ("Doc_0/" + package.DOCUMENT_RES, package.document_res(resources.images))]
    files = [(RESOURCE_FOLDER + "/" + name, data) for name, data in resources.files.items()]
    return OFD(package.zipped(head + members + files), notes)
