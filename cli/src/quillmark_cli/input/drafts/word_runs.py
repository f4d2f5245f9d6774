"""A Word paragraph's text as it prints, in runs with their bold, italic
and underline: tracked insertions kept and deletions left out (the changes
accepted), field codes left out and their results kept, hidden text left
out, footnote and endnote references written [1], [2] with their notes'
text kept for a paragraph of its own, comments left out, pictures and
drawings set aside for the reader (see word_pictures), of content Word
writes in alternatives the first choice read. What is left out or changed
is counted, for the reader's warnings."""

import collections

from quillmark_cli.input.drafts.word_styles import on, value, w
from quillmark_cli.input.recognition.paragraphs import Run

M = "http://schemas.openxmlformats.org/officeDocument/2006/math"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
_CONTAINERS = {w(name) for name in ("hyperlink", "smartTag", "sdt", "sdtContent", "customXml", "fldSimple", "bdo",
                                    "dir", "ins", "moveTo")}
_REMOVED = {w("del"): "deletion", w("moveFrom"): "deletion"}
_BREAKS = {w("cr"): "\n", w("tab"): "\t", w("noBreakHyphen"): "-", w("softHyphen"): ""}


def note_texts(root, tag):
    """{id: text} of a footnotes or endnotes part."""
    texts = {}
    for note in root.iter(w(tag)) if root is not None else ():
        text = "".join(t.text or "" for t in note.iter(w("t"))).strip()
        if text:
            texts[note.get(w("id"))] = text
    return texts


def _chosen(parent):
    """The children of `parent`, an alternative's (mc:AlternateContent)
    replaced by the children of its first choice: what Word shows."""
    for child in parent:
        if child.tag == "{%s}AlternateContent" % MC:
            chosen = child.find("{%s}Choice" % MC)
            if chosen is None:
                chosen = child.find("{%s}Fallback" % MC)
            if chosen is not None:
                yield from _chosen(chosen)
        else:
            yield child


class RunReader:
    """Reads paragraphs' runs; keeps the field state between paragraphs (a
    field may span them), the notes met and what was changed or left out."""

    def __init__(self, footnotes, endnotes, comments):
        self.notes = {"footnoteReference": footnotes, "endnoteReference": endnotes}
        self.comments = comments
        self.in_field_code = []  # one flag for each open field: still in its code
        self.counts = collections.Counter()
        self.pending_notes = []  # (mark, text) met in the paragraph being read
        self.note_number = 0
        self.dropped = []  # (what, text) left out of the paragraph being read
        self.drawings = []  # w:drawing, w:pict and w:object elements met in the paragraph being read

    def paragraph(self, p):
        runs = []
        self._children(p, runs)
        return runs

    def _children(self, parent, runs):
        for child in parent:
            tag = child.tag
            if tag == w("r"):
                self._run(child, runs)
            elif tag in _CONTAINERS:
                if tag in (w("ins"), w("moveTo")):
                    self.counts["insertion"] += 1
                self._children(child, runs)
            elif tag in _REMOVED:
                self.counts[_REMOVED[tag]] += 1
            elif tag == w("commentRangeStart"):
                self._comment(child.get(w("id")))
            elif tag == "{%s}oMath" % M or tag == "{%s}oMathPara" % M:
                runs.append(Run("".join(t.text or "" for t in child.iter("{%s}t" % M))))

    def _comment(self, identifier):
        text = self.comments.get(identifier)
        if text is not None:
            self.counts["comment"] += 1
            self.dropped.append(("comment", text))

    def _run(self, r, runs):
        properties = r.find(w("rPr"))
        if on(properties, w("vanish")):
            text = "".join(t.text or "" for t in r.iter(w("t")))
            if text:
                self.dropped.append(("hidden text", text))
            return
        underline = value(properties, w("u"))
        style = (bool(on(properties, w("b"))), bool(on(properties, w("i"))), underline not in (None, "none"))
        for child in _chosen(r):
            text = self._text_of(child)
            if text:
                if runs and (runs[-1].bold, runs[-1].italic, runs[-1].underline) == style:
                    runs[-1].text += text
                else:
                    runs.append(Run(text, *style))

    def _text_of(self, child):
        tag = child.tag
        if tag == w("fldChar"):
            kind = child.get(w("fldCharType"))
            if kind == "begin":
                self.in_field_code.append(True)
            elif kind == "separate" and self.in_field_code:
                self.in_field_code[-1] = False
            elif kind == "end" and self.in_field_code:
                self.in_field_code.pop()
            return ""
        if any(self.in_field_code):
            return ""
        if tag == w("t"):
            return child.text or ""
        if tag in _BREAKS:
            return _BREAKS[tag]
        if tag == w("br"):
            return "" if child.get(w("type")) in ("page", "column") else "\n"
        if tag == w("sym"):
            code = child.get(w("char")) or ""
            return chr(int(code, 16)) if code and all(c in "0123456789abcdefABCDEF" for c in code) else ""
        local = tag.rsplit("}", 1)[-1]
        if local in self.notes:
            text = self.notes[local].get(child.get(w("id")))
            if text is None:
                return ""
            self.note_number += 1
            mark = "[%d]" % self.note_number
            self.pending_notes.append((mark, text))
            self.counts["footnoteReference" == local and "footnote" or "endnote"] += 1
            return mark
        if local in ("drawing", "pict", "object"):
            self.drawings.append(child)
            inside = "".join(t.text or "" for t in child.iter(w("t")))
            if inside:
                self.dropped.append(("text box", inside))
        return ""
