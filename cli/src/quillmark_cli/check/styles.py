"""The properties a paragraph or run has in effect: its own, then its
style's and the styles that style is based on, then the defaults, as Word
resolves them (styles.xml), and the numbers list numbering writes in
front of a paragraph (numbering.xml)."""

from quillmark_cli.check.wordml import W, attribute, child

# Number formats that write Chinese numerals (一、二、三).
CHINESE_FORMATS = {"chineseCounting", "chineseCountingThousand", "chineseLegalSimplified", "ideographTraditional",
                   "ideographDigital", "japaneseCounting", "taiwaneseCounting", "taiwaneseCountingThousand"}


class Styles:
    def __init__(self, styles, numbering):
        self.by_id, self.default_paragraph = {}, None
        self.default_pPr = self.default_rPr = None
        if styles is not None:
            for style in styles.iter(W + "style"):
                self.by_id[style.get(W + "styleId")] = style
                if style.get(W + "type") == "paragraph" and style.get(W + "default") in ("1", "true"):
                    self.default_paragraph = style.get(W + "styleId")
            defaults = child(styles, "docDefaults")
            self.default_pPr = child(child(defaults, "pPrDefault"), "pPr")
            self.default_rPr = child(child(defaults, "rPrDefault"), "rPr")
        self.numbering = numbering

    def chain(self, style_id):
        """The style and those it is based on, nearest first."""
        seen = []
        while style_id is not None and style_id in self.by_id and style_id not in seen:
            seen.append(style_id)
            style_id = attribute(child(self.by_id[style_id], "basedOn"), "val")
        return [self.by_id[found] for found in seen]

    def paragraph_chain(self, pPr):
        """A paragraph's property elements, nearest first: its own, its
        style's, the defaults."""
        style_id = attribute(child(pPr, "pStyle"), "val") or self.default_paragraph
        styles = self.chain(style_id)
        return [pPr] + [child(style, "pPr") for style in styles] + [self.default_pPr], styles

    def run_chain(self, rPr, paragraph_styles):
        styles = self.chain(attribute(child(rPr, "rStyle"), "val"))
        return ([rPr] + [child(style, "rPr") for style in styles] + [child(style, "rPr") for style in paragraph_styles]
                + [self.default_rPr])

    @staticmethod
    def first(chain, name, key="val"):
        """The first element of `chain` that has the child `name` with the
        attribute `key`, and that attribute's value."""
        for properties in chain:
            value = attribute(child(properties, name), key)
            if value is not None:
                return value
        return None

    def label(self, pPr_chain):
        """The text list numbering puts in front of the paragraph, with 一 or
        1 for each number, or ""."""
        number_id = self.first(pPr_chain, "numPr/" + W + "numId")
        if number_id in (None, "0") or self.numbering is None:
            return ""
        level = self.first(pPr_chain, "numPr/" + W + "ilvl") or "0"
        for number in self.numbering.iter(W + "num"):
            if number.get(W + "numId") == number_id:
                abstract_id = attribute(child(number, "abstractNumId"), "val")
                break
        else:
            return ""
        for abstract in self.numbering.iter(W + "abstractNum"):
            if abstract.get(W + "abstractNumId") != abstract_id:
                continue
            for lvl in abstract.iter(W + "lvl"):
                if lvl.get(W + "ilvl") == level:
                    text = attribute(child(lvl, "lvlText"), "val") or ""
                    numeral = "一" if attribute(child(lvl, "numFmt"), "val") in CHINESE_FORMATS else "1"
                    for index in range(1, 10):
                        text = text.replace("%%%d" % index, numeral)
                    return text
        return ""
