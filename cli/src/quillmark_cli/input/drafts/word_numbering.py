"""The numbers a Word package's automatic numbering shows, counted as Word
counts them: each list (abstract numbering) keeps a count per level, a
level's count starting again under a new number of the level above it.
The number is written in its level's format (decimal, Chinese counting,
letters, Roman numerals) into its level's text ("%1、", "（%2）")."""

import re

from quillmark_cli.input.drafts.word_styles import value, w
from quillmark_cli.input.recognition.numbers import chinese_numeral

_PLACEHOLDER = re.compile(r"%([1-9])")
_CHINESE_FORMATS = ("chineseCounting", "chineseCountingThousand", "chineseLegalSimplified", "ideographTraditional",
                    "japaneseCounting", "taiwaneseCounting", "koreanCounting", "ideographDigital")


def _roman(number):
    result = ""
    for size, letters in ((1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"), (50, "l"),
                          (40, "xl"), (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")):
        while number >= size:
            result, number = result + letters, number - size
    return result


def formatted(number, kind):
    if kind in _CHINESE_FORMATS:
        return chinese_numeral(number)
    if kind in ("upperLetter", "lowerLetter"):
        letter = chr(ord("a") + (number - 1) % 26) * ((number - 1) // 26 + 1)
        return letter.upper() if kind == "upperLetter" else letter
    if kind in ("upperRoman", "lowerRoman"):
        return _roman(number).upper() if kind == "upperRoman" else _roman(number)
    if kind == "decimalFullWidth":
        return str(number).translate({0x30 + i: 0xFF10 + i for i in range(10)})
    if kind in ("decimalEnclosedParen", "decimalEnclosedFullstop"):
        return str(number)
    return str(number)


class Numbering:
    def __init__(self, root):
        self.abstracts, self.instances, self.counts = {}, {}, {}
        if root is None:
            return
        for abstract in root.iter(w("abstractNum")):
            levels = {}
            for level in abstract.iter(w("lvl")):
                start = value(level, w("start"))
                levels[level.get(w("ilvl"))] = (value(level, w("numFmt")) or "decimal", value(level, w("lvlText")),
                                                int(start) if start and start.isdigit() else 1)
            self.abstracts[abstract.get(w("abstractNumId"))] = levels
        for instance in root.iter(w("num")):
            self.instances[instance.get(w("numId"))] = value(instance, w("abstractNumId"))

    def label(self, num_id, ilvl):
        """The number the paragraph of (numId, ilvl) shows, counted; None
        for none (numId 0 takes numbering away)."""
        abstract = self.instances.get(num_id)
        levels = self.abstracts.get(abstract)
        if not levels or ilvl not in levels:
            return None
        counts = self.counts.setdefault(abstract, {})
        level = int(ilvl)
        kind, text, start = levels[ilvl]
        counts[level] = counts.get(level, start - 1) + 1
        for deeper in [key for key in counts if key > level]:
            del counts[deeper]
        if kind == "none" or text is None:
            return None
        if kind == "bullet":
            return text

        def number(found):
            shown = int(found.group(1)) - 1
            shown_kind, _, shown_start = levels.get(str(shown), ("decimal", None, 1))
            return formatted(counts.get(shown, shown_start), shown_kind)

        return _PLACEHOLDER.sub(number, text)
