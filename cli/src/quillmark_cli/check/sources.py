"""A document to check, as its package and its pages. A PDF is its pages
as given. A .docx is rendered into PDF by LibreOffice as the command's PDF
output is (`output.pdf.batch`: a private profile, the faces that stand in
for fonts the machine lacks). A .doc, .wps, .rtf or .odt is first turned
into a .docx by LibreOffice, then read and rendered as one."""

import os
import signal
import subprocess
import tempfile
from dataclasses import dataclass, field
from pathlib import Path
from typing import List, Optional, Tuple

from quillmark_cli.check.package import read_package
from quillmark_cli.output.pdf.faults import RenderError

OLE = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"  # Word 97–2003 and WPS documents
NEEDS_LIBREOFFICE = ("a Word document is checked on its pages as LibreOffice renders them: install LibreOffice "
                     "(soffice), for example with 'apt-get install libreoffice-writer-nogui', or check its PDF")
CONVERTED = (".doc", ".wps", ".rtf", ".odt", ".wpt", ".dot")


class Unusable(Exception):
    """Input the check cannot read (exit status 2)."""


@dataclass
class Source:
    package: Optional[bytes]  # the .docx, or None for a PDF
    pdf: bytes
    rendered_here: bool
    stand_ins: List[Tuple[str, str]] = field(default_factory=list)  # (font, face) the rendering stood in


def kind_of(data, name):
    if data.startswith(b"%PDF-"):
        return "pdf"
    if data.startswith(b"PK"):
        return "docx"
    if data.startswith(OLE) or data.startswith(b"{\\rtf") or Path(name).suffix.lower() in CONVERTED:
        return "office"
    raise Unusable("neither a Word document (.docx, .doc, .wps) nor a PDF")


def source_of(data, name, program, seconds):
    """The Source for `data`; `program` is LibreOffice (or None: then only
    a PDF can be checked)."""
    kind = kind_of(data, name)
    if kind == "pdf":
        return Source(None, data, False)
    if program is None:
        raise RenderError(NEEDS_LIBREOFFICE)
    if kind == "office":
        data = to_docx(data, Path(name).suffix.lower() or ".doc", program, seconds)
    read_package(data)  # a package that cannot be read is refused before LibreOffice is started for it
    pdf, stand_ins = render(data, program, seconds)
    return Source(data, pdf, True, stand_ins)


def render(package, program, seconds):
    from quillmark_cli.output.pdf.batch import Batch

    with Batch([package], program, 1, False, seconds) as batch:
        [pdf] = list(batch.results())
        stand_ins = list(batch.stand_ins)
    if isinstance(pdf, RenderError):
        raise pdf
    return pdf, stand_ins


def to_docx(data, suffix, program, seconds):
    """A Word 97–2003, WPS, RTF or OpenDocument file as a .docx, converted
    by LibreOffice on a private profile; LibreOffice's process group is
    ended however the conversion ends."""
    from quillmark_cli.output.pdf.profile import make_profile

    with tempfile.TemporaryDirectory(prefix="quillmark-check-") as root:
        root = Path(root)
        make_profile(root / "profile", {}, False)
        source = root / ("document" + suffix)
        source.write_bytes(data)
        command = [program, "--headless", "--norestore", "--nolockcheck", "--nodefault", "--nologo",
                   "-env:UserInstallation=" + (root / "profile").as_uri(), "--convert-to", "docx:MS Word 2007 XML",
                   "--outdir", str(root / "out"), str(source)]
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True,
                                   env=dict(os.environ, TMPDIR=str(root), HOME=str(root)))
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise RenderError("LibreOffice took more than %g seconds to read the document" % seconds) from None
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        out = root / "out" / "document.docx"
        if not out.exists():
            raise Unusable("LibreOffice cannot read it as a word-processing document")
        return out.read_bytes()
