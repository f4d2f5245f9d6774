"""Heading numbers written as text: "一、", "（一）", "1." and "（1）" computed
by the layout and put before each heading's text in the heading's own run
properties, with no list numbering, for offices whose format rules forbid
automatic numbering (不使用自动生成格式): a reader without list numbering
(AbiWord shows bullets, Calligra drops them) or a paragraph copied into
another document keeps its number. The template's `page.heading_numbers`
chooses ("text"; "list", the default, numbers through the numbering part,
see headings)."""

import copy

from quillmark_cli.official.roles import HEADING_LEVELS, heading_levels
from quillmark_cli.official.wordml import qn

FORMATS = ("%s、", "（%s）", "%s.", "（%s）")
CHINESE_DIGITS = "〇一二三四五六七八九"
_P, _P_PR, _P_STYLE, _NUM_PR, _VAL = qn("w:p"), qn("w:pPr"), qn("w:pStyle"), qn("w:numPr"), qn("w:val")


def chinese_number(number):
    """1 -> 一, 10 -> 十, 12 -> 十二, 20 -> 二十, 99 -> 九十九 (and beyond, in
    figures)."""
    if number < 10:
        return CHINESE_DIGITS[number]
    if number < 100:
        tens, units = divmod(number, 10)
        return (CHINESE_DIGITS[tens] if tens > 1 else "") + "十" + (CHINESE_DIGITS[units] if units else "")
    return str(number)


def heading_number(level, count):
    """The number of the `count`th heading of `level` (1 to 4), as text."""
    return FORMATS[level - 1] % (chinese_number(count) if level <= 2 else count)


def number_headings_as_text(paragraphs, roles):
    """Puts its number before each heading among `paragraphs` (the levels
    counting afresh under a heading of the level above) and drops any list
    numbering from them."""
    levels = heading_levels(roles)
    counts = [0] * HEADING_LEVELS
    for paragraph in paragraphs:
        if paragraph.tag != _P:
            continue
        p_pr = paragraph.find(_P_PR)
        style = p_pr.find(_P_STYLE) if p_pr is not None else None
        level = levels.get(style.get(_VAL)) if style is not None else None
        if level is None:
            continue
        numbering = p_pr.find(_NUM_PR)
        if numbering is not None:
            p_pr.remove(numbering)
        counts[level - 1] += 1
        counts[level:] = [0] * (HEADING_LEVELS - level)
        _prepend(paragraph, heading_number(level, counts[level - 1]))


def _prepend(paragraph, text):
    """A run of `text` before the paragraph's first run, in its properties."""
    first = paragraph.find(qn("w:r"))
    if first is None:
        first = next(paragraph.iter(qn("w:r")), None)
    run = paragraph.makeelement(qn("w:r"), {})
    properties = first.find(qn("w:rPr")) if first is not None else None
    if properties is not None:
        run.append(copy.deepcopy(properties))
    text_element = run.makeelement(qn("w:t"), {})
    text_element.text = text
    run.append(text_element)
    if first is not None:
        first.addprevious(run)
    else:
        paragraph.append(run)
