"""A paragraph holding a run of Latin letters, numerals and their
punctuation with no space in it, long enough to leave a line short when it
moves whole to the next one: an e-mail or web address, a telephone number.
Word breaks such a run where the line ends (w:wordWrap 0, set in the
styles' defaults); LibreOffice ignores that, moves the run whole to the
next line and, in a justified paragraph, spreads the line above over the
room it left (2 mm between every two characters for an e-mail address).
Such a paragraph is set flush left: its lines stand as before, and the one
that ends short ends short instead of spread. The text stays as written:
break opportunities put into the address (U+200B after "@" and ".") would
travel with it when a reader copies it, and an address pasted with them is
no longer the address.
"""

import re

from quillmark_cli.official.wordml import child, paragraph_properties, qn, text_of

# A run of this many half-width characters (5 body characters) leaves at most
# a fifth of a character (1 mm) between the characters of a spread line.
LONG_RUN = 10
_RUN = re.compile(r"[!-~]{%d,}" % LONG_RUN)


def align_long_runs(body, table):
    """Every justified paragraph under `body` that holds a long run flush
    left; `table` (a StyleTable) says how paragraphs are justified."""
    for paragraph in body.iter(qn("w:p")):
        if _RUN.search(text_of(paragraph)) and table.justification(paragraph) == "both":
            child(paragraph_properties(paragraph), "jc").set(qn("w:val"), "left")
