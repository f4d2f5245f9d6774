"""POST /api/front-matter: the `official` mapping of a Markdown notice's
front matter as JSON, for the editor's form, which keeps its fields in step
with the text (the page writes the lines it changes; the YAML is read here,
by the parser the conversion uses, so that the form shows what the notice
will get)."""

import datetime

from starlette.concurrency import run_in_threadpool
from starlette.responses import JSONResponse

from quillmark_cli.service.bodies import read_body


def _plain(value):
    """A YAML value as JSON gives it (a date as YYYY-MM-DD)."""
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()[:10]
    if isinstance(value, dict):
        return {str(key): _plain(item) for key, item in value.items()}
    if isinstance(value, list):
        return [_plain(item) for item in value]
    return value


def official_of(body):
    """{"official": the mapping or null, "readable": whether the front
    matter could be read}."""
    import yaml

    from quillmark_cli.errors import InputError
    from quillmark_cli.input.markdown.parser import front_matter_only
    from quillmark_cli.input.reading import decode_text

    try:
        text = decode_text(body)
    except InputError:
        return {"official": None, "readable": False}
    tokens = front_matter_only().parse(text)
    if not tokens or tokens[0].type != "front_matter":
        return {"official": None, "readable": True}
    try:
        data = yaml.safe_load(tokens[0].content)
    except yaml.YAMLError:
        return {"official": None, "readable": False}
    official = data.get("official") if isinstance(data, dict) else None
    return {"official": _plain(official) if isinstance(official, dict) else None, "readable": True}


async def front_matter(request):
    body = await read_body(request, request.app.state.settings.max_body)
    return JSONResponse(await run_in_threadpool(official_of, body))
