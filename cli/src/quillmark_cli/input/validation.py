"""The one check of a description, whichever reader made it, before anything
is built of it: its size, the schema (for JSON written by a person; the
Markdown reader writes its elements as the schema has them and checks its
front matter as it reads it), the template it is written with, read and
checked, the style names its elements use, and the fields its format of
official document takes.

What comes out is the description (its official mapping as its format
takes it) and the template it is written with; the loading step then
builds the host's model objects without refusing anything."""

from quillmark_cli.errors import InputError
from quillmark_cli.input.limits import check_document_size
from quillmark_cli.input.official_formats import check_format
from quillmark_cli.input.schema import validate
from quillmark_cli.input.style_checks import check_styles
from quillmark_cli.input.templates import read_template, template_names


def check_description(data, template=None, converted=False):
    """The CommandTemplate the JSON value `data` is written with, once the
    value is checked; `template`, when given, takes the place of the
    input's own. A description `converted` from Markdown is not validated
    against the schema again."""
    if isinstance(data, dict):
        check_document_size(data.get("document"), None if converted else "document")
    if not converted:
        validate(data)
    if template is None:
        if "template" not in data:
            raise InputError("template", "missing (give one in the file or with --template)")
        template = read_template(data["template"], "template")
    check_styles(data["document"], template_names(template.model))
    return template


def check_attachment(data, template, converted):
    """Refuses an attachment text's JSON value `data` as an input's would
    be refused, written with the document's `template` (a Template)."""
    if not converted:
        validate(data)
    check_styles(data["document"], template_names(template))


def check_size(description, max_elements):
    """Refuses a document of more blocks than `max_elements` (None: no
    bound): its cost grows with them, and a server bounds what one request
    may cost."""
    document = description.get("document") if isinstance(description, dict) else None
    elements = document.get("elements") if isinstance(document, dict) else None
    if max_elements is not None and isinstance(elements, list) and len(elements) > max_elements:
        raise InputError("document.elements", "%d blocks (headings, paragraphs, list items...), more than the "
                         "server converts in one request (%d, --max-elements)" % (len(elements), max_elements))


def check_input(description, template, markdown_source, max_elements=None):
    """(the description checked, its official mapping as its format takes
    it; the CommandTemplate it is written with), refused with its first
    problem: its size, then the description, then the fields its format
    takes."""
    check_size(description, max_elements)
    checked = check_description(description, template, converted=markdown_source)
    if isinstance(description.get("official"), dict):
        description = dict(description, official=check_format(description["official"], markdown_source))
    return description, checked
