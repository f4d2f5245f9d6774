"""A recognised draft written as the command's Markdown: front matter with
the `official` fields the draft gave (its subtitle among them), the title
as a level-1 heading, the addressees' line under it, headings a level deeper than their own (## for
一、), body paragraphs with their bold, italic and underline, tables as
Markdown tables, pictures as images with their captions, and the signature
and date as the closing block quote, which the Markdown converter lays out
as the signature (see markdown_elements) where the template has the style
for it. Every ASCII punctuation character of the text is escaped, so that
the draft's text reads back as it is.

A picture's data is a data: URI, so that the Markdown stands alone (it
converts the same wherever it is kept, and no file is written beside it);
the URI is a reference defined at the end, `![图1 ……][picture-1]` in the
text, so that the text a user corrects stays readable."""

import base64
import json
import string
import unicodedata

_ESCAPED = {ord(c): "\\" + c for c in string.punctuation}
_HARD_BREAK = "\\\n"


def escape(text):
    return text.translate(_ESCAPED)


def _lines(text):
    return _HARD_BREAK.join(escape(line) for line in text.split("\n"))


def _is_punctuation(character):
    return unicodedata.category(character)[0] in "PSZ"


def _marked(text, opening, closing):
    """`text` between emphasis marks, its punctuation and spaces at either
    end left outside them: Markdown takes `**` beside punctuation for a
    literal asterisk."""
    start, end = 0, len(text)
    while start < end and _is_punctuation(text[start]):
        start += 1
    while end > start and _is_punctuation(text[end - 1]):
        end -= 1
    if start == end:
        return _lines(text)
    return _lines(text[:start]) + opening + _lines(text[start:end]) + closing + _lines(text[end:])


def inline(runs, breaks=True):
    parts = []
    for run in runs:
        text = run.text if breaks else run.text.replace("\n", "")
        opening = ("<u>" if run.underline else "") + ("**" if run.bold else "") + ("*" if run.italic else "")
        closing = ("*" if run.italic else "") + ("**" if run.bold else "") + ("</u>" if run.underline else "")
        parts.append(_marked(text, opening, closing) if opening else _lines(text))
    return "".join(parts)


def _table(rows):
    width = max(len(row) for row in rows)
    cells = [[escape(" ".join(cell.split())) for cell in row] + [""] * (width - len(row)) for row in rows]
    lines = ["| %s |" % " | ".join(cells[0]), "|%s" % (" --- |" * width)]
    lines += ["| %s |" % " | ".join(row) for row in cells[1:]]
    return "\n".join(lines)


def _front_matter(recognised):
    official = dict(recognised.official)
    if recognised.subtitle:
        official["subtitle"] = "\n".join(recognised.subtitle)
    closing = recognised.closing
    for key in ("attachments", "copies_to"):
        if getattr(closing, key):
            official[key] = getattr(closing, key)
    for key in ("note", "printed_by", "printed_on"):
        if getattr(closing, key):
            official[key] = getattr(closing, key)
    lines = ["---"]
    if official:
        lines.append("official:")
        for key, value in official.items():
            lines.append("  %s: %s" % (key, json.dumps(value, ensure_ascii=False)))
    lines.append("---")
    return "\n".join(lines) + "\n\n" if len(lines) > 2 else ""


def _picture_uri(image):
    return "data:%s;base64,%s" % (image.content_type, base64.b64encode(image.data).decode("ascii"))


def write_markdown(recognised):
    """The Markdown text of a Recognised draft."""
    blocks, pictures = [], []
    if recognised.title:
        if len(recognised.title) == 1:
            blocks.append("# " + escape(recognised.title[0]))
        else:
            blocks.append(_HARD_BREAK.join(escape(line) for line in recognised.title) + "\n===")
    if recognised.addressees is not None:
        blocks.append(escape(recognised.addressees) + "：")
    for block in recognised.blocks:
        if block.kind == "heading":
            blocks.append("#" * (block.level + 1) + " " + inline(block.runs, breaks=False))
        elif block.kind == "table":
            if block.rows:
                blocks.append(_table(block.rows))
        elif block.kind == "picture":
            pictures.append("[picture-%d]: %s" % (len(pictures) + 1, _picture_uri(block.picture)))
            blocks.append("![%s][picture-%d]" % (escape(block.caption or ""), len(pictures)))
        else:
            blocks.append(inline(block.runs))
    closing = recognised.closing
    if closing.date:
        blocks.append("\n>\n".join("> " + escape(line) for line in closing.signature + [closing.date]))
    if pictures:
        blocks.append("\n".join(pictures))
    return _front_matter(recognised) + "\n\n".join(blocks) + "\n"
