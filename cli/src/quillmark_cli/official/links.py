"""Links in an official document: text is black unless the standard says
otherwise, so a link prints as the text around it, black and not
underlined, and stays a link a reader can follow; the mark a link's
"🔗" becomes, "(查看原文)", takes full-width parentheses, as punctuation
in Chinese text does."""

from quillmark_cli.official.figures import BLACK
from quillmark_cli.official.wordml import child, qn

HALF_WIDTH_MARK = "(查看原文)"
FULL_WIDTH_MARK = "（查看原文）"


def plain_links(body):
    """Every hyperlink's runs under `body` black and plain, its link mark
    in full-width parentheses."""
    for link in body.iter(qn("w:hyperlink")):
        for run in link.iter(qn("w:r")):
            properties = run.find(qn("w:rPr"))
            if properties is None:
                properties = run.makeelement(qn("w:rPr"), {})
                run.insert(0, properties)
            child(properties, "color").attrib.clear()
            properties.find(qn("w:color")).set(qn("w:val"), BLACK)
            child(properties, "u").attrib.clear()
            properties.find(qn("w:u")).set(qn("w:val"), "none")
        for text in link.iter(qn("w:t")):
            if text.text and HALF_WIDTH_MARK in text.text:
                text.text = text.text.replace(HALF_WIDTH_MARK, FULL_WIDTH_MARK)
