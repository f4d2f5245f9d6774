"""The template an input is written with: a template file (the command
line's, or one a Markdown front matter names) read and checked, or the
template a JSON input holds, built into the host's Template with its page
layout; the bundled official template is made once per process.

A template is a small input of its own: whoever needs one (the Markdown
reader for its styles' names, the validation for the input's elements)
asks here, and nothing here goes back to the stages that ask."""

import functools
import json
from typing import NamedTuple, Optional

from tolvek.doc.generator.core.enums import AlignmentTypes, StyleNames
from tolvek.doc.generator.generate.models import Font, ParagraphFormat, Style, StyleName, Template

from quillmark_cli.input.json_parsing import parse_json, read_json
from quillmark_cli.input.schema import validate
from quillmark_cli.input.style_checks import check_style_kinds
from quillmark_cli.official.page import Page, page_from_data
from quillmark_cli.official.template import OFFICIAL_TEMPLATE_PATH


def _member(enum, value):
    for member in enum:
        if member.value == value:
            return member
    return None


def build_template(data):
    styles = []
    for item in data["styles"]:
        name = _member(StyleNames, item["name"]) or StyleName(item["name"])
        p_format = dict(item.get("p_format") or {})
        alignment = _member(AlignmentTypes, p_format.pop("alignment", "left"))
        styles.append(Style(name, Font(**item["font"]), ParagraphFormat(alignment=alignment, **p_format)))
    return Template(styles=styles)


class CommandTemplate(NamedTuple):
    """A template file: the model the generator takes and the page layout
    (None without a `page` object)."""
    model: Template
    page: Optional[Page]


@functools.lru_cache(maxsize=None)
def _official_template_text():
    return OFFICIAL_TEMPLATE_PATH.read_text(encoding="utf-8")


def official_template_data():
    """The bundled official template's JSON value, a fresh one each time."""
    return json.loads(_official_template_text())


def _exact(data):
    """A JSON value as text that tells apart what == does not (1, 1.0 and
    true)."""
    return json.dumps(data, ensure_ascii=False, separators=(",", ":"))


@functools.lru_cache(maxsize=None)
def _official_template():
    """(the bundled official template as exact text, as a CommandTemplate),
    made once per process: it is the command's own, and the tests check it
    as they check any template."""
    data = official_template_data()
    return _exact(data), CommandTemplate(build_template(data), page_from_data(data["page"], "page"))


def read_template(data, where):
    """A CommandTemplate from a template's validated JSON value; `where` is
    its place in messages. The bundled official template, given again, is
    the one made already."""
    official_text, official = _official_template()
    if _exact(data) == official_text:
        return official
    check_style_kinds(data["styles"], where + ".styles" if where else "styles")
    page = data.get("page")
    if page is not None:
        page = page_from_data(page, where + ".page" if where else "page")
    return CommandTemplate(build_template(data), page)


def load_template(path):
    data = read_json(path)
    validate(data, "template")
    return read_template(data, "")


def checked_template_file(content):
    """The JSON value of a template file's bytes, checked as a template (its
    styles' kinds among them), for a reader that needs its styles' names."""
    data = parse_json(content)
    validate(data, "template")
    check_style_kinds(data["styles"], "styles")
    return data


def template_names(template):
    return {style.name.value for style in template.styles}
