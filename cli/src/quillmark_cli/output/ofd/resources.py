"""The IDs of an OFD package and its resources.

Every object that carries an ID (pages, fonts, colour spaces, images,
page objects) takes it from one counter per document, so that IDs are
unique across the package, as readers resolve references by ID alone;
the largest is recorded as Document.xml's MaxUnitID. The resources (the
fonts and the images) are listed here and written into the document's
DocumentRes.xml; their files go into the package's Res folder.
"""

from dataclasses import dataclass, field
from typing import Dict, List, Optional

RESOURCE_FOLDER = "Doc_0/Res"


class Identifiers:
    """Hands out IDs: 1, 2, 3 ... for the whole document."""

    def __init__(self):
        self.last = 0

    def next(self):
        self.last += 1
        return self.last


@dataclass
class FontResource:
    identifier: int
    name: str  # the face's PostScript name, or the PDF's name for it
    family: str
    file_name: Optional[str] = None  # in the Res folder; None when it is referenced by name only
    bold: bool = False
    italic: bool = False


@dataclass
class ImageResource:
    identifier: int
    file_name: str


@dataclass
class Resources:
    identifiers: Identifiers = field(default_factory=Identifiers)
    fonts: Dict[object, FontResource] = field(default_factory=dict)  # by the PDF's font key
    images: List[ImageResource] = field(default_factory=list)
    files: Dict[str, bytes] = field(default_factory=dict)  # file name in the Res folder -> content

    def add_image(self, data):
        image = ImageResource(self.identifiers.next(), "image_%d.png" % (len(self.images) + 1))
        self.files[image.file_name] = data
        self.images.append(image)
        return image.identifier
