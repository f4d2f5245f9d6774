"""An input's checked description turned into the host's model objects: the
config, the document, the template (with its page layout) and the official
mapping, ready for the generator. Nothing is refused here: the description
was checked first (see validation)."""

from typing import NamedTuple, Optional

from tolvek.doc.generator.core.enums import ElementTypes, StyleNames
from tolvek.doc.generator.generate.models import Config, Document, Element, Run, Template

from quillmark_cli.input.dates import read_date, written_date
from quillmark_cli.input.json_parsing import read_json
from quillmark_cli.input.objects import take_objects
from quillmark_cli.input.templates import load_template, template_names  # noqa: F401 - where callers found it
from quillmark_cli.input.validation import check_description
from quillmark_cli.official.page import Page


# The host's element types by their names in the description.
_ELEMENT_TYPES = {member.value: member for member in ElementTypes}


def _integer(value):
    """An integer field's value as an int: JSON Schema counts 1.0 as an
    integer, the generator does not."""
    return int(value) if isinstance(value, float) else value


def build_document(data):
    elements = []
    for item in data["elements"]:
        runs = item.get("runs")
        elements.append(Element(
            type=_ELEMENT_TYPES.get(item["type"]) or item["type"],
            style_name=item.get("style_name"),
            text=item.get("text"),
            runs=None if runs is None else [Run(**run) for run in runs],
            level=_integer(item.get("level")),
        ))
    return Document(elements=elements)


class Loaded(NamedTuple):
    """An input, ready for the generator."""
    config: Config
    document: Document
    template: Template
    page: Optional[Page]  # the template's page layout
    official: Optional[dict]  # the masthead and record block
    objects: dict = {}  # the tables and pictures the generator does not see, by key (see objects)


def official_mapping(data):
    """The validated `official` mapping as the layout takes it: the printing
    date written as the standard writes dates (2026年12月8日)."""
    if data is None or "printed_on" not in data:
        return data
    return dict(data, printed_on=written_date(read_date(data["printed_on"])))


def load_checked(data, template, markdown=None, converted=False):
    """The Loaded input from an input's checked JSON value (see
    validation.check_description) and the CommandTemplate it is written
    with; `markdown`, when given, takes the place of the input's own."""
    names = template_names(template.model)
    config = Config(**data.get("config", {}))
    if markdown is not None:
        config.markdown = markdown
    document, objects = take_objects(data["document"], "", placeholder_style(names), converted)
    return Loaded(config, build_document(document), template.model, template.page,
                  official_mapping(data.get("official")), objects)


def load_description(data, template=None, markdown=None, converted=False):
    """The Loaded input from an input's JSON value, checked then loaded.
    `template` (a CommandTemplate) and `markdown`, when given, take the
    place of the input's own."""
    return load_checked(data, check_description(data, template, converted), markdown, converted)


def load_attachment(document, prefix, template, markdown_source):
    """(the Document, its tables and pictures by keys starting with `prefix`,
    the text of the title it opened with or None) of an attachment text's
    checked `document` object, written with `template` (a Template). Its
    title is left out: the attachment's name heads its pages."""
    document, objects = take_objects(document, prefix, placeholder_style(template_names(template)), markdown_source)
    elements = document["elements"]
    title = None
    if elements and elements[0].get("type") == "title":
        item = elements.pop(0)
        title = item.get("text") or "".join(run.get("text", "") for run in item.get("runs") or ())
    return build_document(document), objects, title


def placeholder_style(names):
    """The style of the paragraphs that stand for tables and pictures until
    the layout puts them in: any the template has."""
    return StyleNames.TEXT.value if StyleNames.TEXT.value in names or not names else min(names)


def load_input(path, template=None, markdown=None):
    """The Loaded input from one input file."""
    return load_description(read_json(path), template, markdown)
