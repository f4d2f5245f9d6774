"""POST /api/check: a .docx or a PDF in the body, its measurement against
GB/T 9704-2012 out as JSON (the command's `quillmark check --json`). A
.docx is rendered by the server's LibreOffices, with the faces that stand
in for the official fonts; the rules that depend on that rendering are
warnings where it stood faces in. Nothing is kept: the body and its PDF
live in memory and in a temporary directory removed before the answer."""

import functools

from starlette.concurrency import run_in_threadpool
from starlette.responses import JSONResponse

from quillmark_cli.service.bodies import UnsupportedType, read_body

DOCX = "application/vnd.openxmlformats-officedocument.wordprocessingml.document"


class Unmeasurable(Exception):
    """A body that is a .docx or PDF in name only (422)."""


@functools.lru_cache(maxsize=1)
def _substitutions():
    from quillmark_cli.output.pdf import fonts

    installed = fonts.installed_families(None)
    return fonts.substitutions(installed) if installed is not None else {}


def _stand_ins(package):
    from quillmark_cli.output.pdf import fonts

    chosen = _substitutions()
    return sorted((font, chosen[font].shown) for font in fonts.NamedFonts().of(package) if font in chosen)


def _measured(source, chinese):
    from quillmark_cli.check.measure import measure
    from quillmark_cli.check.package import NotAPackage
    from quillmark_cli.check.pages import UnreadablePdf
    from quillmark_cli.check.report import json_document
    from quillmark_cli.check.sources import Unusable
    from quillmark_cli.check.wording import Wording

    try:
        kind, results = measure(source)
    except (NotAPackage, UnreadablePdf, Unusable) as error:
        raise Unmeasurable(str(error)) from None
    return json_document("document", kind, results, source.stand_ins, source.rendered_here, Wording(chinese))


async def check(request):
    from quillmark_cli.check.sources import Source, Unusable, kind_of

    body = await read_body(request, request.app.state.settings.max_body)
    try:
        kind = kind_of(body, "")
    except Unusable:
        kind = None
    if kind not in ("docx", "pdf"):
        raise UnsupportedType("send a .docx (%s) or a PDF (application/pdf), not %s" % (
            DOCX, request.headers.get("content-type") or "a body without a Content-Type"), exact=True)
    if kind == "pdf":
        source = Source(None, body, False)
    else:
        source = Source(body, await request.app.state.pool.render_pdf(body), True, _stand_ins(body))
    chinese = request.headers.get("accept-language", "").strip().lower().startswith("zh")
    return JSONResponse(await run_in_threadpool(_measured, source, chinese))
