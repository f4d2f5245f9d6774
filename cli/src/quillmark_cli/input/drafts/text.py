"""A text draft: its encoding told from its bytes, never guessed silently.
A byte-order mark names UTF-8, UTF-16 or UTF-32; without one, text that is
valid UTF-8 is UTF-8, and text that is not is read as GB18030 (what Windows
Notepad writes for Chinese) when it is valid GB18030, with a warning saying
so; text that is neither is refused, with the offset of the first byte that
is not UTF-8. Each line is a paragraph; lines of cells separated by tabs,
as a table pasted from Word gives them, are a table."""

from quillmark_cli.errors import InputError
from quillmark_cli.input.reading import decode_text
from quillmark_cli.input.recognition.paragraphs import DraftParagraph, plain

GB18030 = "gb18030"


def decode_draft(data):
    """(text, warnings)."""
    try:
        return decode_text(data), []
    except InputError as error:
        if "not UTF-8" not in str(error):
            raise
        utf8_error = error
    try:
        return data.decode(GB18030), ["not UTF-8: read as GB18030 (Chinese text as Windows saves it)"]
    except UnicodeDecodeError as error:
        raise InputError("byte %d" % error.start, "neither UTF-8 (%s) nor GB18030 text" % utf8_error) from None


def _cells(line):
    stripped = line.strip(" \u3000")
    return stripped.split("\t") if "\t" in stripped.strip("\t") else None


def text_paragraphs(text):
    """The DraftParagraphs of a text, numbered by line."""
    paragraphs, table = [], None
    for number, line in enumerate(text.splitlines(), 1):
        cells = _cells(line)
        if cells is not None:
            if table is None:
                table = DraftParagraph(number, table=[])
                paragraphs.append(table)
            table.table.append([cell.strip(" \u3000") for cell in cells])
            continue
        table = None
        paragraphs.append(plain(number, line))
    return paragraphs
