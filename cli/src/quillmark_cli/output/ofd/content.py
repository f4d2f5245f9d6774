"""One page's Content.xml: a layer holding a text object per run of
characters, a path object per path and an image object per image, in the
order a reader draws them (paths and images under the text, as LibreOffice
draws rules, lines and the seal's picture under or beside it; the seal
over the signature text is an image the text does not cover).

A text object places each character: TextCode's X and Y give the first
character's origin, relative to the object's boundary, and DeltaX the
advance to each next one, so that a reader selects, searches and reads
aloud the text where it is shown.
"""

from lxml import etree

NAMESPACE = "http://www.ofdspec.org/2016"
_OFD = "{%s}" % NAMESPACE
# A text object's boundary reaches from above the tallest glyph to below
# the deepest: the em above the baseline, and a fifth of it below.
ASCENT, DESCENT = 1.0, 0.2


def element(parent, name, attributes=None, text=None):
    made = etree.SubElement(parent, _OFD + name) if parent is not None else etree.Element(
        _OFD + name, nsmap={"ofd": NAMESPACE})
    for key, value in (attributes or {}).items():
        made.set(key, value)
    if text is not None:
        made.text = text
    return made


def number(value):
    """A length as OFD writes it: millimetres to a thousandth, no trailing zeros."""
    text = ("%.3f" % value).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def box(values):
    return " ".join(number(value) for value in values)


def colour(value):
    return "%d %d %d" % value


def page_content(page, fonts, image_ids, identifiers):
    """Content.xml of `page` (a pages.Page); `fonts` maps the PDF's font
    keys to their resources, `image_ids` gives the page's images' resource
    IDs in order."""
    root = element(None, "Page")
    area = element(root, "Area")
    element(area, "PhysicalBox", text=box((0, 0, page.width, page.height)))
    layer = element(element(root, "Content"), "Layer", {"ID": str(identifiers.next()), "Type": "Body"})
    for path in page.paths:
        _path(layer, path, identifiers)
    for image, resource in zip(page.images, image_ids):
        element(layer, "ImageObject", {"ID": str(identifiers.next()), "Boundary": box(image.box),
                                       "CTM": box(image.matrix), "ResourceID": str(resource)})
    for run in page.runs:
        _text(layer, run, fonts[run.font].identifier, identifiers)
    return root


def _path(layer, path, identifiers):
    attributes = {"ID": str(identifiers.next()), "Boundary": box(path.box), "LineWidth": number(path.width),
                  "Stroke": "true" if path.stroke else "false", "Fill": "true" if path.fill else "false"}
    if path.even_odd:
        attributes["Rule"] = "Even-Odd"
    made = element(layer, "PathObject", attributes)
    if path.fill:
        element(made, "FillColor", {"Value": colour(path.fill)})
    if path.stroke:
        element(made, "StrokeColor", {"Value": colour(path.stroke)})
    element(made, "AbbreviatedData", text=" ".join(
        " ".join([letter] + ["%s %s" % (number(x), number(y)) for x, y in points]) for letter, points in path.segments))


def _text(layer, run, font_id, identifiers):
    xs = [x for _, x in run.characters]
    left = min(xs)
    right = max(xs) + run.size
    top = run.y - run.size * ASCENT
    height = run.size * (ASCENT + DESCENT)
    made = element(layer, "TextObject", {"ID": str(identifiers.next()),
                                         "Boundary": box((left, top, right - left, height)),
                                         "Font": str(font_id), "Size": number(run.size)})
    if run.colour != (0, 0, 0):
        element(made, "FillColor", {"Value": colour(run.colour)})
    attributes = {"X": number(xs[0] - left), "Y": number(run.y - top)}
    if len(xs) > 1:
        attributes["DeltaX"] = " ".join(number(after - before) for before, after in zip(xs, xs[1:]))
    element(made, "TextCode", attributes, "".join(text for text, _ in run.characters))
