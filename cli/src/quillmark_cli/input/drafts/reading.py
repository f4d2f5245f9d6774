"""A draft's bytes into the Markdown its recognition writes, with the
warnings of its reading and recognition."""

from quillmark_cli.errors import InputError
from quillmark_cli.input.recognition.markdown_writing import write_markdown
from quillmark_cli.input.recognition.recognise import recognise


def draft_paragraphs(data, kind, suffix=".doc"):
    """(DraftParagraphs, warnings) of a draft of `kind`."""
    if not data:
        raise InputError(None, "empty (0 bytes): there is no draft to read")
    if kind == "text":
        from quillmark_cli.input.drafts.text import decode_draft, text_paragraphs

        text, warnings = decode_draft(data)
        return text_paragraphs(text), warnings
    if kind == "legacy":
        from quillmark_cli.input.drafts.legacy import converted_to_docx

        data = converted_to_docx(data, suffix)
    from quillmark_cli.input.drafts.word import word_paragraphs

    return word_paragraphs(data)


def draft_markdown(data, kind, suffix=".doc"):
    """(the Markdown text, warnings) a draft of `kind` becomes; `suffix` is
    an old format's extension, for LibreOffice."""
    paragraphs, warnings = draft_paragraphs(data, kind, suffix)
    recognised = recognise(paragraphs)
    return write_markdown(recognised), warnings + recognised.warnings
