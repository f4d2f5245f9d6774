"""PDF pages as PNG images, drawn by PDFium (pypdfium2) and written by
Pillow, one document at a time: PDFium is not made for threads. The pixels
a request asks for (pages × dpi² × the pages' area) are counted before any
is drawn and bounded; the drawing keeps to the render's deadline, and the
memory it took is given back to the system when it is done."""

import ctypes
import io
import threading
import time

_LOCK = threading.Lock()
POINTS_PER_INCH = 72


class NoSuchPage(Exception):
    """A page number past the document's last page."""


class TooManyPixels(Exception):
    """Page images larger in all than the server draws for one request
    (413)."""


class TooLate(Exception):
    """The drawing passed the render's deadline."""


def page_images(pdf, dpi, pages=None, at_most=None, max_pixels=None, deadline=None):
    """(the number of pages, [(width, height, PNG bytes)]) for the pages of
    `pdf` numbered in `pages` (from 1), or for the first `at_most` pages
    when `pages` is None, drawn at `dpi`. Raises TooManyPixels when they
    would have more than `max_pixels` in all, and TooLate past `deadline`
    (a time.monotonic() value)."""
    import pypdfium2

    with _LOCK:
        document = pypdfium2.PdfDocument(pdf)
        try:
            count = len(document)
            numbers = range(1, min(count, at_most or count) + 1) if pages is None else pages
            for number in numbers:
                if not 1 <= number <= count:
                    raise NoSuchPage("page %d asked for, the document has %d" % (number, count))
            scale = dpi / POINTS_PER_INCH
            pixels = sum(round(width * scale) * round(height * scale)
                         for width, height in (document.get_page_size(n - 1) for n in numbers))
            if max_pixels is not None and pixels > max_pixels:
                raise TooManyPixels("%d pages at %d dpi are %d pixels, more than the server draws for one "
                                    "request (%d, --max-pixels): ask for a lower dpi or one page at a time" % (
                                        len(numbers), dpi, pixels, max_pixels))
            return count, [_drawn(document, number, scale, deadline) for number in numbers]
        finally:
            document.close()
            _give_back_memory()


def _drawn(document, number, scale, deadline):
    if deadline is not None and time.monotonic() > deadline:
        raise TooLate("the pages were not drawn within the render's time limit (--render-timeout)")
    page = document[number - 1]
    try:
        bitmap = page.render(scale=scale)
        image = bitmap.to_pil()
        bitmap.close()
    finally:
        page.close()
    out = io.BytesIO()
    # Pages are mostly white: the fastest compression costs little in size.
    image.save(out, format="PNG", compress_level=1)
    return image.width, image.height, out.getvalue()


def _give_back_memory():
    """Returns the C library's freed memory to the system: a large page's
    bitmap would otherwise stay in the process's heap after it is freed."""
    try:
        ctypes.CDLL(None).malloc_trim(0)
    except (AttributeError, OSError):
        pass  # not glibc
