"""What a Word package's paragraph styles say of their paragraphs, with the
styles they are based on: the name, the heading level (the style's outline
level, or a name Heading N / 标题 N), the alignment, the font size and
boldness, and the automatic numbering the style carries."""

import re

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
_HEADING_NAME = re.compile(r"(?:heading|标题)\s*([1-9])\Z", re.IGNORECASE)
BODY_LEVEL = 9  # the outline level of body text
ALIGNMENTS = {"center": "center", "right": "right", "end": "right", "left": "left", "start": "left",
              "both": "both", "distribute": "both"}


def w(name):
    return "{%s}%s" % (W, name)


def value(element, path):
    """The w:val of the element at `path` under `element`, or None."""
    if element is None:
        return None
    found = element.find(path)
    return found.get(w("val")) if found is not None else None


def on(element, path):
    """Whether a toggle property (w:b, w:i) at `path` is on: present and not
    "0"/"false"; None when absent."""
    if element is None:
        return None
    found = element.find(path)
    if found is None:
        return None
    return found.get(w("val")) not in ("0", "false", "off")


class Styles:
    def __init__(self, root):
        self.styles = {}
        self.default_size = None
        if root is None:
            return
        size = value(root, "%s/%s/%s/%s" % (w("docDefaults"), w("rPrDefault"), w("rPr"), w("sz")))
        self.default_size = int(size) / 2 if size and size.isdigit() else None
        for style in root.iter(w("style")):
            if style.get(w("type")) == "paragraph":
                self.styles[style.get(w("styleId"))] = style

    def _chain(self, style_id):
        seen = set()
        while style_id in self.styles and style_id not in seen:
            seen.add(style_id)
            yield self.styles[style_id]
            style_id = value(self.styles[style_id], w("basedOn"))

    def _first(self, style_id, read):
        for style in self._chain(style_id):
            found = read(style)
            if found is not None:
                return found
        return None

    def name(self, style_id):
        return value(self.styles.get(style_id), w("name")) or style_id

    def outline(self, style_id):
        """The heading level 1-9 of the style, or None."""
        level = self._first(style_id, lambda s: value(s, "%s/%s" % (w("pPr"), w("outlineLvl"))))
        if level is not None and level.isdigit() and int(level) < BODY_LEVEL:
            return int(level) + 1
        for style in self._chain(style_id):
            found = _HEADING_NAME.match(value(style, w("name")) or "")
            if found:
                return int(found.group(1))
        return None

    def alignment(self, style_id):
        return self._first(style_id, lambda s: value(s, "%s/%s" % (w("pPr"), w("jc"))))

    def size(self, style_id):
        size = self._first(style_id, lambda s: value(s, "%s/%s" % (w("rPr"), w("sz"))))
        return int(size) / 2 if size and size.isdigit() else self.default_size

    def numbering(self, style_id):
        """(numId, ilvl) of the style's automatic numbering, or None."""
        for style in self._chain(style_id):
            num_pr = style.find("%s/%s" % (w("pPr"), w("numPr")))
            if num_pr is not None:
                return value(num_pr, w("numId")), value(num_pr, w("ilvl")) or "0"
        return None
