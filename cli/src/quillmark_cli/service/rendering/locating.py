"""LibreOffice and the Python its bridge runs in, found as the server's
settings say, or the reason the server renders nothing (said by the health
check and in every 503 `no-renderer`)."""

import shutil

from quillmark_cli.service.rendering.renderer import INSTALL_HINT, find_uno_python


def locate(settings):
    """(the LibreOffice program, the bridge's Python, None), or (..., the
    problem) when there is nothing to render with."""
    if settings.renderers < 1:
        return None, None, "rendering is turned off (--renderers 0): the server gives .docx only"
    from quillmark_cli.output.pdf.program import find_libreoffice

    given = settings.libreoffice
    program = shutil.which(given) if given else find_libreoffice()
    if program is None:
        return None, None, INSTALL_HINT if not given else "%s: no such program" % given
    uno_python = find_uno_python(program, settings.uno_python)
    if uno_python is None:
        return program, None, INSTALL_HINT if settings.uno_python is None else (
            "%s cannot import LibreOffice's uno module" % settings.uno_python)
    return program, uno_python, None
