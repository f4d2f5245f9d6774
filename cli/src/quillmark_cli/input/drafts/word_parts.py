"""The parts of a Word package the draft reader needs, found through the
package's relationships and parsed without entities, DTDs or the network:
the document, its styles, numbering, footnotes, endnotes and comments, and
its headers and footers. Relationships to external targets (a linked
picture, an attached template) are never fetched; a warning says they were
left."""

import posixpath

from lxml import etree

from quillmark_cli.errors import InputError
from quillmark_cli.input.drafts.package_checks import Package

R = "http://schemas.openxmlformats.org/package/2006/relationships"
DOCUMENT = "/officeDocument"
_PARSER = etree.XMLParser(resolve_entities=False, no_network=True, load_dtd=False, huge_tree=True)
PARTS = ("styles", "numbering", "footnotes", "endnotes", "comments")


def _parse(package, name):
    data = package.read(name)
    if data is None:
        return None
    try:
        return etree.fromstring(data, _PARSER)
    except etree.XMLSyntaxError as error:
        raise InputError(None, "a damaged Word package: %s: %s" % (name, error)) from None


def _relationships(package, part):
    folder, base = posixpath.split(part)
    root = _parse(package, posixpath.join(folder, "_rels", base + ".rels"))
    found = []
    for item in root.iter("{%s}Relationship" % R) if root is not None else ():
        target = item.get("Target") or ""
        external = item.get("TargetMode") == "External"
        if not external:
            target = posixpath.normpath(target.lstrip("/") if target.startswith("/") else posixpath.join(folder,
                                                                                                         target))
        found.append((item.get("Type") or "", target, external, item.get("Id")))
    return found


class WordParts:
    """The parsed parts (None where the package has none), the headers' and
    footers' roots, the document's pictures' relationships ({id: (target,
    external)}), the package to read them from, and warnings."""

    def __init__(self, data):
        package = Package(data)
        main = next((target for kind, target, external, _ in _relationships(package, "")
                     if kind.endswith(DOCUMENT) and not external), None)
        if main is None:
            raise InputError(None, "not a Word document (the package has no main document)")
        self.document = _parse(package, main)
        if self.document is None:
            raise InputError(None, "a damaged Word package: its document %s is missing" % main)
        self.warnings = []
        self.headers = []
        self.package = package
        self.images = {}
        for name in PARTS:
            setattr(self, name, None)
        for kind, target, external, identifier in _relationships(package, main):
            kind = kind.rsplit("/", 1)[-1]
            if kind == "image":
                self.images[identifier] = (target, external)
            if external:
                if kind != "hyperlink":
                    self.warnings.append("a %s outside the package (%s) not fetched" % (kind, target))
            elif kind in PARTS and getattr(self, kind) is None:
                setattr(self, kind, _parse(package, target))
            elif kind in ("header", "footer"):
                root = _parse(package, target)
                if root is not None:
                    self.headers.append((kind, root))
