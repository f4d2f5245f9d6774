"""Punctuation in Chinese text written as Chinese text writes it (GB/T
15834), on request (--normalise-punctuation): a half-width comma, colon,
semicolon, question mark or exclamation mark right after a Chinese
character (or a full-width closing mark) becomes full-width (，：；？！); parentheses and double quotation
marks around text that holds a Chinese character become （） and “”. Figures
(1.5, 3:00), Latin text and URLs are left as they are: a mark is changed
only beside Chinese text."""

import re

_CHINESE = "\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff"
_AFTER_CHINESE = re.compile(r"(?<=[%s）”》】」])([,:;?!])(?![0-9A-Za-z/])" % _CHINESE)
_PARENTHESES = re.compile(r"\(([^()]*[%s][^()]*)\)" % _CHINESE)
_QUOTES = re.compile(r'"([^"]*[%s][^"]*)"' % _CHINESE)
FULL_WIDTH = {",": "，", ":": "：", ";": "；", "?": "？", "!": "！"}


def normalised(text):
    text = _PARENTHESES.sub(r"（\1）", text)
    text = _QUOTES.sub(r"“\1”", text)
    return _AFTER_CHINESE.sub(lambda found: FULL_WIDTH[found.group(1)], text)


def normalise_elements(elements):
    """The elements' text and runs' text normalised in place; how many
    strings changed."""
    changed = 0
    for element in elements if isinstance(elements, list) else ():
        if not isinstance(element, dict):
            continue  # the schema refuses it
        runs = element.get("runs")
        holders = [element] + [run for run in (runs if isinstance(runs, list) else ()) if isinstance(run, dict)]
        for holder in holders:
            text = holder.get("text")
            if isinstance(text, str):
                new = normalised(text)
                if new != text:
                    holder["text"] = new
                    changed += 1
    return changed
