"""An input read by the reader for its kind into the one description all
readers produce: the JSON value the schema describes (a Markdown input's,
or the Markdown a draft's recognition writes, converted; a JSON input's
parsed), with the warnings of its reading.

JSON is parsed (`json_parsing`); Markdown is converted (`markdown`); a
draft (text, a Word package, an old format) is read and recognised
(`drafts`, `recognition`) into Markdown, then converted as Markdown. What
follows, whatever the kind, is one validation (`validation`) and one
loading (`loading`)."""

import re
from pathlib import Path


def source_markdown(source):
    """(the Markdown text of a Markdown input or of the Markdown a draft
    becomes, warnings)."""
    if source.draft is None:
        from quillmark_cli.input.reading import decode_text

        return decode_text(source.read()), []
    from quillmark_cli.input.drafts.reading import draft_markdown

    suffix = source.path.suffix.lower() if source.path is not None else ".doc"
    text, warnings = draft_markdown(source.read(), source.draft, suffix)
    return text, ["%s: %s" % (source.name, line) for line in warnings]


def describe(source, template=None):
    """(the input's JSON description, warnings); `template`, a
    CommandTemplate, is the command line's, when it gives one. A draft is
    described as the Markdown its recognition writes."""
    description, warnings = _described(source, template)
    if source.normalise_punctuation and isinstance(description, dict) and \
            isinstance(description.get("document"), dict):
        from quillmark_cli.input.recognition.punctuation import normalise_elements

        changed = normalise_elements(description["document"].get("elements"))
        if changed:
            warnings = warnings + ["%s: punctuation in Chinese text made full-width in %d places" %
                                   (source.name, changed)]
    return description, warnings


def described_text(data, name, base, markdown_source, given_styles=None):
    """(the JSON description, warnings) of the bytes of a Markdown or JSON
    text called `name`, whose relative paths start at `base`: an input's,
    or an attachment's text; `given_styles`, the style names of a template
    given from outside, when there is one."""
    if not markdown_source:
        from quillmark_cli.input.json_parsing import parse_json

        return parse_json(data), []
    from quillmark_cli.input.markdown.converter import markdown_to_description

    return markdown_to_description(data, name, base, given_styles)


def _described(source, template):
    base = source.path.parent if source.path is not None else Path()
    given = None if template is None else {style.name.value for style in template.model.styles}
    if source.draft is None:
        return described_text(source.read(), source.name, base, source.markdown_format, given)
    text, warnings = source_markdown(source)
    description, more = described_text(text.encode("utf-8"), source.name, base, True, given)
    # The converter's line numbers are the Markdown's, which --print-markdown
    # shows; its warnings without a line stay as they are.
    numbered = re.compile(re.escape(source.name) + r":(?=\d)")
    more = [numbered.sub(lambda _: "%s: Markdown line " % source.name, line, count=1) if numbered.match(line) else line
            for line in more]
    return description, warnings + more
