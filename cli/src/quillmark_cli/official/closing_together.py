"""The closing kept on a page with the text (7.3.5.5 of the standard's
special cases: a page never carries the seal, the signature or the date
without text; where the room left under the text cannot hold them, the
layout is adjusted so that they stand with it).

From the text's last paragraph to the date (or the note under it), every
paragraph is kept with the next (`w:keepNext`): the attachment list, the
empty lines the layout puts between the text and the signature, and the
signatures. Where the closing does not fit under the text, the text's
last lines go to the next page with it, so that the seal still presses
text: the paragraph itself may break, its lines kept together as the
body's widow and orphan control keeps them (two at least), both in Word
and in LibreOffice, which read `keepNext` alike. A text whose last
element is a table keeps the closing with the table's end instead (a
table's rows are text the seal may stand under).
"""

from quillmark_cli.official.wordml import child, paragraph_properties, qn


def keep_with_text(text, last):
    """Keeps every paragraph from `text` (the text's last element) up to `last`
    (the date's paragraph or the note's) with the next one."""
    if text is None or last is None:
        return
    element = text
    while element is not None and element is not last:
        if element.tag == qn("w:p"):
            child(paragraph_properties(element), "keepNext")
        elif element.tag == qn("w:tbl"):
            rows = element.findall(qn("w:tr"))
            for paragraph in rows[-1].iter(qn("w:p")) if rows else ():
                child(paragraph_properties(paragraph), "keepNext")
        element = element.getnext()

