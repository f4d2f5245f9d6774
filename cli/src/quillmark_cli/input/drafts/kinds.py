"""Which kind of draft an input is: by `--from` (text, docx), else by its
name's extension. Markdown and JSON inputs are no drafts."""

# The extension's kind: text, a Word package, or a file LibreOffice
# converts into a Word package first.
SUFFIXES = {
    ".txt": "text", ".text": "text",
    ".docx": "docx", ".docm": "docx", ".dotx": "docx", ".dotm": "docx",
    ".doc": "legacy", ".dot": "legacy", ".wps": "legacy", ".wpt": "legacy", ".rtf": "legacy", ".odt": "legacy",
}
FORMATS = ("text", "docx")


def draft_kind(path, input_format, standard_input):
    """"text", "docx", "legacy" or None (not a draft)."""
    if input_format is not None:
        return input_format if input_format in FORMATS else None
    if standard_input:
        return None
    return SUFFIXES.get(path.suffix.lower())
