"""Rendering packages until their record block falls where it should. A
package is rendered as it is. Where the record block alone spilled onto a
last page of its own, the package is rendered again with the block
tightened (see official/record_block_room) and kept so where that saves
the page (and, for a block that must fall on an even page, leaves it on
one). Then, where the record block must fall on an even page and the PDF
has an odd number of pages, the block (always on the last page) is moved
to the next page and the package rendered again; where the count is still
odd, the text ended on an even page with the block on a page of its own,
and a blank page goes before the block."""

import re

from quillmark_cli.official.record_block_page import on_even_page
from quillmark_cli.official.record_block_room import block_text, tightened
from quillmark_cli.output.pdf.batch import Batch
from quillmark_cli.output.pdf.faults import RenderError

# The page objects of a PDF as LibreOffice writes it (no object streams):
# /Type /Page, not /Pages.
_PAGE_OBJECT = re.compile(rb"/Type\s*/Page(?![A-Za-z])")
# A page number as the footers print it ("—2—"), at either end of a page's text.
_PAGE_NUMBER = re.compile(r"^[—-]\d+[—-]|[—-]\d+[—-]$")


def page_count(pdf):
    return len(_PAGE_OBJECT.findall(pdf))


def render_on_even_pages(packages, even, rendering):
    """(packages, results, stand_ins): each package as it is to be written
    (its record block tightened or moved: see above; moved only where
    `even[i]` asks for the record block on an even page), its PDF (bytes)
    or RenderError, and the (font, face) pairs the rendering stood in.
    Raises RenderError when LibreOffice cannot render here at all."""
    packages = list(packages)
    stand_ins = []

    def render(indices, chosen):
        with Batch([chosen[index] for index in indices], rendering.program, rendering.processes,
                   rendering.pdf_a, rendering.limit) as batch:
            stand_ins[:] = stand_ins or batch.stand_ins
            return dict(zip(indices, batch.results()))

    results = render(range(len(packages)), packages)
    results = [results[index] for index in range(len(packages))]
    spilled = [index for index, pdf in enumerate(results) if _counted(pdf) and page_count(pdf) > 1 and
               (not even[index] or page_count(pdf) % 2) and _block_alone(pdf, packages[index])]
    if spilled:
        tight = {index: tightened(packages[index]) for index in spilled}
        for index, pdf in render(spilled, tight).items():
            if _counted(pdf) and page_count(pdf) < page_count(results[index]):
                packages[index], results[index] = tight[index], pdf
    laid_out = list(packages)
    waiting = [index for index, pdf in enumerate(results) if even[index] and _counted(pdf) and page_count(pdf) % 2]
    for blank in (False, True):  # to the next page; after a blank page
        if not waiting:
            break
        for index in waiting:
            packages[index] = on_even_page(laid_out[index], blank=blank)
        rendered = render(waiting, packages)
        for index, pdf in rendered.items():
            results[index] = pdf
        waiting = [index for index, pdf in rendered.items() if not blank and _counted(pdf) and page_count(pdf) % 2]
    return packages, results, stand_ins


def _counted(pdf):
    return not isinstance(pdf, RenderError)


def _block_alone(pdf, package):
    """Whether the last page of `pdf` prints the record block of `package`
    and nothing else (its page number aside)."""
    block = block_text(package)
    if not block:
        return False
    import pypdfium2  # only where a record block may have spilled

    document = pypdfium2.PdfDocument(pdf)
    try:
        page = document[len(document) - 1]
        text = "".join(page.get_textpage().get_text_range().split())
    finally:
        document.close()
    return _PAGE_NUMBER.sub("", text) == block
