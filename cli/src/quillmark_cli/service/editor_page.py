"""The editor page at /: static/index.html with the bundled official notice
in its editor, escaped as HTML text (the page's script and styles are files
of their own, served from /static), in the reader's language: Chinese
unless the browser asks for English first (Accept-Language) or the page's
switch chose a language (?lang=). Each {{message}} of the page becomes its
translation from the `editor` catalogue, and the catalogue goes with the
page, in an attribute, for the words its script writes."""

import html
import json
import re
from pathlib import Path

from starlette.responses import HTMLResponse

from quillmark_cli.messages import CHINESE, LANGUAGES, catalogue, from_accept_language, translate

STATIC = Path(__file__).with_name("static")
DOMAIN = "editor"
_PLACE = "<!-- the notice -->"
_MESSAGE = re.compile(r"\{\{(.+?)\}\}", re.S)
_HTML_LANGUAGE = {"zh_CN": "zh-CN", "en": "en"}


def page_html(language=CHINESE):
    """The page's HTML in `language`: the bundled notice in the editor."""
    from quillmark_cli.planning import BUNDLED_EXAMPLE

    page = (STATIC / "index.html").read_text(encoding="utf-8")
    page = page.replace("{{language}}", _HTML_LANGUAGE[language]).replace("{{language code}}", language)
    page = page.replace("{{catalogue}}", html.escape(json.dumps(catalogue(language, DOMAIN), ensure_ascii=False)))
    page = _MESSAGE.sub(lambda found: html.escape(translate(language, DOMAIN, found.group(1))), page)
    notice = BUNDLED_EXAMPLE.read_text(encoding="utf-8")
    return page.replace(_PLACE, html.escape(notice, quote=False))


def page_language(request):
    chosen = request.query_params.get("lang")
    if chosen in LANGUAGES:
        return chosen
    return from_accept_language(request.headers.get("accept-language"), CHINESE)


def editor_page():
    """The endpoint for /."""
    bodies = {language: page_html(language).encode("utf-8") for language in LANGUAGES}

    async def page(request):
        return HTMLResponse(bodies[page_language(request)],
                            headers={"Cache-Control": "no-cache", "Vary": "Accept-Language"})

    return page
