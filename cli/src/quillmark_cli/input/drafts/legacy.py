"""An old draft (.doc, .wps, .rtf, .odt) converted into a Word package by
LibreOffice, through the machinery the PDF output uses: a private profile,
the process under its keeper (so that it never outlives the command), the
same time allowed, and what went wrong said in one line. Macros are not
run: LibreOffice converting headless runs none that is not signed by a
trusted source."""

import os
import select
import shutil
import tempfile
import time
from pathlib import Path

from quillmark_cli.errors import InputError, ReadFailure
from quillmark_cli.output.pdf.batch import DOCUMENT_SECONDS, START_SECONDS, TICK
from quillmark_cli.output.pdf.faults import ending_message
from quillmark_cli.output.pdf.process import Ending, Place, Process
from quillmark_cli.output.pdf.profile import installed_version, make_profile
from quillmark_cli.output.pdf.program import find_libreoffice

INSTALL_HINT = ("reading a .doc, .wps, .rtf or .odt draft needs LibreOffice (soffice) on PATH: install it, for "
                "example with 'apt-get install libreoffice-writer-nogui' on Debian or Ubuntu, or save the draft as "
                ".docx")
NAME = "draft"


class Conversion(Process):
    convert_to = "docx:MS Word 2007 XML"


def _environment(root):
    home = os.path.join(root, "home")
    os.mkdir(home)
    environment = dict(os.environ)
    environment.setdefault("XDG_DATA_HOME", os.path.join(os.path.expanduser("~"), ".local", "share"))
    environment.update(HOME=home, TMPDIR=os.path.join(root, "p", "tmp"))
    return environment


def _run(process, limit):
    """Runs `process` until it ends, or stops it when it takes longer than
    `limit` seconds."""
    deadline = time.monotonic() + limit
    process.start()
    while not process.finished:
        if time.monotonic() > deadline:
            process.stop(Ending("hung"))
            return
        streams = process.streams()
        ready, _, _ = select.select(streams, [], [], TICK)
        for stream in ready:
            process.read(stream)


def converted_to_docx(data, suffix, limit=DOCUMENT_SECONDS):
    """The Word package LibreOffice makes of an old draft's bytes."""
    program = find_libreoffice()
    if program is None:
        raise ReadFailure(None, INSTALL_HINT)
    root = tempfile.mkdtemp(prefix="quillmark-draft-")
    process = None
    try:
        place = Place(Path(root) / "p")
        environment = _environment(root)
        place.make()
        make_profile(place.profile, {}, False, installed_version(program))
        source = place.sources / (NAME + suffix)
        source.write_bytes(data)
        process = Conversion(program, place, [source], environment)
        _run(process, START_SECONDS + limit)
        result = place.out / (NAME + ".docx")
        if result.exists():
            return result.read_bytes()
        ending = process.ending or Ending("exit", 0)
        if ending.kind == "exit" and ending.number == 0:
            raise InputError(None, "LibreOffice could not read it as a %s document (damaged, encrypted, or of "
                                   "another kind)" % suffix.lstrip("."))
        raise ReadFailure(None, ending_message(ending, process.errors.decode("utf-8", "replace"), program, root,
                                               limit))
    except OSError as error:
        raise ReadFailure(None, "cannot convert it with LibreOffice: %s" % (error.strerror or error)) from None
    finally:
        if process is not None:
            process.stop()
        shutil.rmtree(root, ignore_errors=True)
