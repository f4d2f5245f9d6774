"""Every word the check prints, written in English: each rule's clause,
name and what the standard asks; each measurement's form (its {figures}
filled with one decimal); the report's own words. Their Chinese is in the
gettext catalogue messages/zh_CN/check.po (domain "check"), each message
under a context (rule, asks, measured, report) so that the same English
word may read differently where it stands. The language is the locale's
(LC_ALL, LC_MESSAGES, LANG: zh… gives Chinese) or, over HTTP, the
request's."""

from typing import NamedTuple

from quillmark_cli import messages

DOMAIN = "check"


class Text(NamedTuple):
    """A message as written (the msgid) and the context it is translated in."""
    message: str
    context: str


def _rule(clause, name, asks):
    return clause, Text(name, "rule"), Text(asks, "asks")


# rule: (clause, its name, what the standard asks)
RULES = {
    "page-size": _rule("5.1", "paper", "A4, 210 × 297 mm"),
    "margins": _rule("5.2.1", "margins", "top 37, bottom 35, left 28, right 26 mm (± 1)"),
    "grid-lines": _rule("5.2.3", "lines a page (grid)", "22 lines"),
    "line-pitch": _rule("5.2.3", "line pitch on the page", "10.2 mm, 22 lines filling the block (± 0.3 mm)"),
    "characters": _rule("5.2.3", "characters a line", "28 characters"),
    "line-width": _rule("5.2.3", "lines within the block", "no glyph past 184 mm (+0.5)"),
    "body-face": _rule("5.2.2", "body face", "3号仿宋 (16 pt)"),
    "black-text": _rule("5.2.4", "text colour", "black, except the mark"),
    "marks-above": _rule("7.2.1-7.2.3", "copy number, secrecy, urgency", "3号; secrecy and urgency in 黑体"),
    "mark-face": _rule("7.2.4", "mark's face and colour", "centred, red 小标宋"),
    "mark-position": _rule("7.2.4, 10", "mark's position",
                           "top 35 mm under the block's top (order 20; letter 30 from the page top) ± 1 mm"),
    "copy-marks": _rule("7.2.1-7.2.3", "copy number, secrecy, urgency: place",
                        "flush left, the copy number (6 digits) on the block's first line, secrecy and urgency under "
                        "it, one a line, in that order; the period in Arabic numerals"),
    "joint-mark": _rule("7.2.4", "joint mark's arrangement",
                        "names one under another, 文件 to their right centred on them; centred, within the block (± "
                        "1.5 mm)"),
    "number": _rule("7.2.5", "document number", "centred; year in 〔〕, no 第, no leading zeros"),
    "red-line": _rule("7.2.7", "red line", "4 mm under the number (± 0.6), 156 mm wide"),
    "title": _rule("7.3.1", "title", "2号小标宋 (22 pt), centred"),
    "title-lines": _rule("7.3.1", "title's lines",
                         "centred, a trapezoid or a diamond; no line under 3 characters, none starting with closing "
                         "or ending with opening punctuation, no word of Latin letters or numerals broken"),
    "addressees": _rule("7.3.2", "addressees", "flush left, full-width colon"),
    "headings": _rule("7.3.3", "headings' faces", "一、黑体, （一）楷体, 1. and （1）仿宋, 3号"),
    "body-indent": _rule("7.3.3", "paragraph indents", "first line 2 characters in, other lines flush left"),
    "attachment-list": _rule("7.3.4", "attachment list", "2 characters in, no final punctuation"),
    "signature": _rule("7.3.5", "signature and date",
                       "sealed: date 4 characters from the right, signature centred over it; unsealed: 2, the date "
                       "2 characters right of the signature"),
    "seal": _rule("7.3.5.1", "seal",
                  "centred on the signature and date, pressing both, which sit below its centre; its top within one "
                  "line of the text above, not over it"),
    "signature-stamp": _rule("7.3.5.3, 10.2", "signature stamp",
                             "stamp and date 4 characters from the right, the signer's title 2 characters left of "
                             "the stamp and centred on it, the date one empty line under the stamp"),
    "date-form": _rule("7.3.5.4", "date's form", "Arabic numerals, full year, no leading zeros"),
    "note": _rule("7.3.6", "note", "in parentheses, 2 characters in"),
    "attachment-heading": _rule("7.3.7", "attachment's heading", "附件N in 3号黑体, flush left"),
    "attachment-page": _rule("7.3.7", "attachment on its own page", "附件N on a new page's first line"),
    "record-rules": _rule("7.4.1", "record block's rules",
                          "as wide as the block; the last on the block's bottom edge (± 1 mm)"),
    "record-weights": _rule("7.4.1", "record block's rule widths", "first and last 0.35 mm, those between 0.25 mm"),
    "record-text": _rule("7.4.2, 7.4.3", "record block's text", "4号仿宋, 1 character in"),
    "record-page": _rule("7.4", "record block's page", "the last page, an even one (the back of the last sheet)"),
    "page-number-form": _rule("7.5", "page numbers' form",
                              "4号宋体 \"— 1 —\"; odd pages right, even pages left, 1 character in"),
    "page-number-position": _rule("7.5", "page numbers' sides", "1 character in: right on odd pages, left on even"),
    "page-number-dash": _rule("7.5", "page number's dash", "7 mm under the block's bottom edge (± 0.5)"),
    "landscape-numbers": _rule("8", "landscape pages' numbers",
                               "where the other pages have them: along the page's left edge (the sheet's foot), the "
                               "dash 7 mm beyond the block, 1 character in: at the lower end on odd pages, the upper "
                               "end on even"),
    "letter-lines": _rule("10.1", "letter's red lines",
                          "4 mm under the mark and 20 mm above the page's bottom, 170 mm wide"),
    "letter-first-page": _rule("10.1", "letter's first page", "no page number"),
    "minutes-participants": _rule("10.3", "minutes' participants", "出席/请假/列席 in 3号黑体"),
}

# measurement: its form, {figures} with one decimal
MEASURED = {
    "absent": "not in the document",
    "pdf-only": "not measurable in a PDF",
    "not-in-format": "not in this format",
    "size": "{width} × {height} mm",
    "margins": "top {top}, bottom {bottom}, left {left}, right {right} mm",
    "text-edges": "text from {left} mm at the left to {right} mm from the right",
    "no-grid": "no line grid",
    "lines": "{lines} lines of {pitch} pt",
    "pitch": "{pitch} mm ({lines} lines)",
    "characters": "{count} characters of {size} pt",
    "widest": "widest line ends at {right} mm (page {page})",
    "faces": "{face} {size} pt; {wrong} of {count} paragraphs otherwise",
    "colours": "{count} paragraphs in {colours} {text}",
    "mark": "{colour} {face}, {alignment}",
    "mark-ink": "red ink: {red} ({text})",
    "mark-top": "top {top} mm under the block's top (asked {target})",
    "mark-top-page": "top {top} mm from the page's top (asked {target})",
    "number": "{text} {alignment}",
    "no-red-line": "no red line found",
    "red-line": "{under} mm under the number, {width} mm wide",
    "face-size-alignment": "{face} {size} pt, {alignment}",
    "indent-colon": "{start} characters in, ends with {colon}",
    "heading-faces": "{wrong} of {count}: {text} in {face} {size} pt (asked {asked})",
    "indents": "{wrong} of {count}: first line {start}, others {left} characters in ({text})",
    "list": "{start} characters in; {punctuated} names end with punctuation",
    "start": "{start} characters in",
    "face-size-start": "{face} {size} pt, {start} characters in",
    "page-line": "page {page}, {top} mm under the block's top",
    "sealed": "date {right} characters from the right; signature {offset} characters off its centre",
    "unsealed":
        "date {right} characters from the right, {after} right of the signature; signature {signature} from the right",
    "text": "{text}",
    "no-rules": "no rules found",
    "rules": "{count} rules, the last {last} mm off the block's bottom edge (+ below), {width} mm wide",
    "weights": "top {top}, between {middle}, bottom {bottom} mm",
    "record-page": "page {page} of {count}",
    "no-page-numbers": "no footer",
    "footer-text": "footer says {text}",
    "footers": "{face} {size} pt; odd pages {odd}, even pages {even}",
    "sides": "page {page}: {gap} characters in ({count} numbered pages)",
    "dash": "{under} mm under the block (page {page})",
    "letter-lines": "{under} mm under the mark, {above} mm above the page's bottom, {width} mm wide",
    "first-page": "page number on page 1: {numbered}",
    "face-size": "{face} {size} pt",
    "centre": "{offset} mm off the block's centre",
    "text-face-size": "{text} in {face} {size} pt",
    "copy-marks": (
        "{text}: {left} characters off the block's left edge, the first {top} mm under the block's top; in order, "
        "one a line: {ordered}"),
    "single-authority": "one authority",
    "joint-mark": (
        "{count} names, one under another: {stacked}; {word} {offset} mm off their middle; {width} mm wide, {centre} "
        "mm off the block's centre"),
    "one-line": "on one line",
    "title-lines": "{count} lines of {lengths} characters, up to {offset} mm off the centre; broken: {broken}",
    "no-seal": "no seal printed",
    "seal-alone": "no text above the seal on page {page}",
    "seal": (
        "top {gap} mm under the text above; signature and date {below} mm below its centre; {offset} characters off "
        "the date's centre; lower edge {cover} mm under the date"),
    "no-signer-title": "date {right} characters from the right; no signer's title over it",
    "no-stamp": "no stamp printed; {title} over the date, {right} characters from the right",
    "stamp": (
        "stamp {stamp} characters from the right, the title {before} characters left of it, {centred} lines off its "
        "middle; date {under} lines under it, {right} characters from the right"),
    "no-landscape": "no landscape page",
    "landscape-unnumbered": "page {page} (landscape) has no page number",
    "landscape-across": (
        "page {page} (landscape): the number across the page at {left} mm from the left, {top} mm from the top (the "
        "sheet's side)"),
    "landscape-along": (
        "page {page} (landscape): the number along the left edge, its middle {edge} mm from it, its end {off} "
        "characters off"),
}

# the report's own words
WORDS = {
    "summary": "{passed} passed, {failed} failed, {warned} differ only as rendered here, {absent} not measured",
    "substituted": "rendered by LibreOffice with stand-ins: {faces}; rules marked ~ depend on that rendering",
    "rendered": "rendered by LibreOffice; rules marked ~ depend on that rendering",
    "kind": "format: {kind}",
    "common": "common",
    "letter": "letter",
    "order": "order",
    "minutes": "minutes",
    "asks": "asks",
    "true": "yes",
    "false": "no",
    "center": "centred",
    "left": "left",
    "right": "right",
    "justify": "justified",
}


def chinese(environ=None):
    """Whether the locale asks for Chinese messages."""
    return messages.from_environment(environ) == messages.CHINESE


class Wording:
    def __init__(self, zh):
        translations = messages.translations(messages.CHINESE if zh else messages.ENGLISH, DOMAIN)
        self._text = lambda text: translations.pgettext(text.context, text.message)

    def clause(self, rule):
        return RULES[rule][0]

    def name(self, rule):
        return self._text(RULES[rule][1])

    def asks(self, rule):
        return self._text(RULES[rule][2])

    def _word(self, key):
        return self._text(Text(WORDS[key], "report"))

    def word(self, key, **values):
        return self._word(key).format(**values)

    def measured(self, key, values):
        shown = {}
        for name, value in values.items():
            if isinstance(value, bool):
                value = self._word(str(value).lower())
            elif isinstance(value, float):
                value = "%.1f" % (round(value, 1) + 0.0)  # never "-0.0"
            elif isinstance(value, str) and value in WORDS and name in ("alignment", "odd", "even"):
                value = self._word(value)
            shown[name] = value
        return self._text(Text(MEASURED[key], "measured")).format(**shown)
