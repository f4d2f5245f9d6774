"""The draft's rules applied to a Markdown input's elements, where the
Markdown does not say it itself (what it says always wins):

- paragraphs that begin with a typed heading number (一、 （一） 1. （1）)
  become headings of that level, the number taken away, when the file has
  no headings of its own (## and below);
- the closing: when no paragraph is in the signature's style yet, the last
  paragraphs, plain or quoted, the last of them a date and the ones above it
  up to three short lines ending in no punctuation, are the signature and
  date, in the style "落款", the date written as the standard writes it.

Both need the template's styles for headings and for the signature."""

from quillmark_cli.input.markdown.front_matter import DEFAULT_STYLES
from quillmark_cli.input.recognition.closing import SIGNATURE_LINES, may_sign
from quillmark_cli.input.recognition.dates import draft_date
from quillmark_cli.input.recognition.numbers import shown_number, typed_number

SIGNATURE_STYLE = "落款"


def _text(element):
    if "text" in element:
        return element["text"] or ""
    return "".join(run.get("text") or "" for run in element.get("runs") or [])


def _without_number(element, length):
    """The element without the first `length` characters, or None where the
    number does not lie within its first run."""
    if "text" in element:
        return dict(element, text=element["text"][length:].lstrip(" \u3000"))
    runs = element.get("runs") or []
    if not runs or len(runs[0].get("text") or "") <= length:
        return None
    first = dict(runs[0], text=runs[0]["text"][length:].lstrip(" \u3000"))
    return dict(element, runs=[first] + runs[1:])


def _plain_line(converter, element):
    """The line of a plain paragraph's element, or None for another."""
    found = converter.plain_paragraphs.get(id(element))
    return found[1] if found is not None and found[0] is element else None


def _headings(converter, names):
    elements = converter.elements
    if any(element["type"] == "header" for element in elements):
        return
    counts = [0] * 5
    for index, element in enumerate(elements):
        line = _plain_line(converter, element)
        typed = typed_number(_text(element)) if line is not None else None
        if typed is None:
            continue
        level, value, length = typed
        style = converter.styles["heading%d" % level]
        changed = _without_number(element, length)
        if changed is None or style not in names:
            continue
        elements[index] = dict(changed, type="header", style_name=style, level=level)
        counts[level] += 1
        counts[level + 1:] = [0] * (4 - level)
        if value != counts[level]:
            converter.warn(line, "typed number %s replaced by %s, the number of its place" %
                           (shown_number(level, value), shown_number(level, counts[level])))


def _closing(converter, names):
    elements = converter.elements
    if SIGNATURE_STYLE not in names or any(e.get("style_name") == SIGNATURE_STYLE for e in elements):
        return
    # A quote in a style the front matter chose is what it chose.
    quoted = converter.styles["quote"] if converter.styles["quote"] == DEFAULT_STYLES["quote"] else None

    def candidate(element):
        return _plain_line(converter, element) is not None or (element["type"] == "paragraph"
                                                             and element.get("style_name") == quoted)

    if not elements or not candidate(elements[-1]):
        return
    date = draft_date(_text(elements[-1])) if "text" in elements[-1] else None
    if date is None:
        return
    first = len(elements) - 1
    while first > 0 and len(elements) - first <= SIGNATURE_LINES and candidate(elements[first - 1]) \
            and may_sign(_text(elements[first - 1])):
        first -= 1
    for index in range(first, len(elements)):
        elements[index] = dict(elements[index], style_name=SIGNATURE_STYLE)
    elements[-1]["text"] = date
    converter.warnings.append("%s: the last %d paragraphs taken for the signature and date" %
                              (converter.name, len(elements) - first))


def recognise_elements(converter, settings):
    """Applies the rules to the converter's elements."""
    if settings.given_styles is not None:
        names = settings.given_styles
    else:
        names = {style["name"] for style in (settings.template or settings.official_template())["styles"]}
    _headings(converter, names)
    _closing(converter, names)
