"""Whether the system programs some tests need are here, and the one line
their skips give: what to install. scripts/test installs them itself where
it may (as root or with passwordless sudo, on Debian or Ubuntu)."""

import os
import shutil

# LibreOffice does not start in reasonable time with a sanitizer's runtime
# preloaded (the sanitizer runs preload it for the interpreter, and the
# command's children inherit it); the plain runs render.
SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")
LIBREOFFICE = shutil.which("soffice") is not None and not SANITIZED
RENDERS = LIBREOFFICE and shutil.which("pdftotext") is not None


def _needs(what, packages):
    if SANITIZED:
        return "%s: LibreOffice does not start under the sanitizers' runtime" % what
    return "%s; to install: `apt-get install --no-install-recommends %s` (scripts/test installs it where it may)" \
        % (what, packages)


LIBREOFFICE_REASON = _needs("LibreOffice renders the PDF", "libreoffice-writer-nogui")
RENDER_REASON = _needs("LibreOffice and poppler-utils render and read the PDF",
                       "libreoffice-writer-nogui poppler-utils fonts-noto-cjk")
UNO_REASON = _needs("LibreOffice with its Python bridge renders the service's PDFs",
                    "libreoffice-writer-nogui python3-uno")
BROWSER_REASON = _needs("Debian's chromium and chromium-driver run the browser tests", "chromium chromium-driver")
