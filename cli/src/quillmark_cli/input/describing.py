"""An input read by the reader for its kind into the one description all
readers produce: the JSON value the schema describes (a Markdown input's,
or the Markdown a draft's recognition writes, converted; a JSON input's
parsed), with the warnings of its reading.

JSON is parsed (`json_parsing`); Markdown is converted (`markdown`); a
draft (text, a Word package, an old format) is read and recognised
(`drafts`, `recognition`) into Markdown, then converted as Markdown. What
follows, whatever the kind, is one validation (`validation`) and one
loading (`loading`)."""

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


def _described(source, template):
    if not source.markdown_format:
        from quillmark_cli.input.json_parsing import parse_json

        return parse_json(source.read()), []
    from quillmark_cli.input.markdown.converter import markdown_to_description

    base = source.path.parent if source.path is not None else Path()
    given = None if template is None else {style.name.value for style in template.model.styles}
    if source.draft is None:
        return markdown_to_description(source.read(), source.name, base, given)
    text, warnings = source_markdown(source)
    description, more = markdown_to_description(text.encode("utf-8"), source.name, base, given)
    # The converter's lines are the Markdown's, which --print-markdown shows.
    prefix = source.name + ":"
    more = [line.replace(prefix, "%s: Markdown line " % source.name, 1) if line.startswith(prefix) else line
            for line in more]
    return description, warnings + more
