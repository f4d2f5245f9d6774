"""WordprocessingML as the checks read it: the namespace, and children and
attributes that may be missing."""

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def child(element, path):
    """The first child at `path` ("ind", or "numPr/{w}numId"), or None."""
    if element is None:
        return None
    return element.find(W + path)


def attribute(element, name):
    return None if element is None else element.get(W + name)


def number(text, default=0.0):
    try:
        return float(text)
    except (TypeError, ValueError):
        return default
