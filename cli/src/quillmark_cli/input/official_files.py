"""The files an input's `official` mapping names: the picture of the seal or
the signer's signature stamp (`seal_image`, a PNG), and the texts of the
attachments (`attachments[i].file`, Markdown or JSON). A relative path
starts at the input's folder (the working folder for standard input).

An attachment's text is written with the document's template; its own
front matter or template is not read. Its title, when it opens with one,
gives way to the attachment's name, which heads its pages as it does in the
list of attachments.
"""

from pathlib import Path

from quillmark_cli.errors import InputError
from quillmark_cli.input.images import ImageRefused, checked_image
from quillmark_cli.input.reading import read_file
from quillmark_cli.input.uploaded_files import UploadedFile, UploadedFiles

MARKDOWN_SUFFIXES = (".md", ".markdown")


class OfficialFiles:
    """What the files hold: the seal's picture (bytes or None), for each
    attachment its text as a Document, or None, and the tables and
    pictures of the attachments' texts (see objects), by key."""

    def __init__(self, seal_image=None, attachments=(), warnings=()):
        self.seal_image, self.attachments, self.warnings = seal_image, list(attachments), list(warnings)
        self.objects = {}


def read_official_files(official, base, template, markdown_source):
    """The OfficialFiles of `official` (the input's mapping), paths starting
    at `base` (a Path; UploadedFiles where the files came with the input;
    None where no file may be read); `template` is the
    Template the input is written with."""
    official = official or {}

    def where(*path):
        if markdown_source:
            return "front matter: official: " + ": ".join(str(step) for step in path)
        text = "official"
        for step in path:
            text += "[%d]" % step if isinstance(step, int) else "." + step
        return text

    files = OfficialFiles()
    seal = official.get("seal") or "none"
    if seal == "signature" and not official.get("signer_title"):
        raise InputError(where("signer_title"), "missing: a document signed with the signer's signature stamp "
                                                "gives the signer's title (e.g. 局长)")
    if official.get("seal_image") and seal == "none":
        raise InputError(where("seal_image"), "a picture of a seal needs seal: stamp (the authority's seal) or "
                                              "seal: signature (the signer's signature stamp)")
    if official.get("seal_image"):
        path = named_path(official["seal_image"], base, where("seal_image"))
        data = read_named(path, where("seal_image"))
        try:
            files.seal_image = checked_image(data, ("PNG",)).data
        except ImageRefused as error:
            raise InputError(where("seal_image"), error.of(official["seal_image"])) from None
    for index, item in enumerate(official.get("attachments") or ()):
        if not isinstance(item, dict) or not item.get("file"):
            files.attachments.append(None)
            continue
        place = where("attachments", index, "file")
        path = named_path(item["file"], base, place)
        document, objects = _attachment(path, item["name"], template, place, files.warnings, "a%d." % index)
        files.attachments.append(document)
        files.objects.update(objects)
    return files


def named_path(name, base, place):
    if base is None:
        raise InputError(place, "files are not read here: give the document without file names")
    if isinstance(base, UploadedFiles):
        return base.file(name, place)
    path = Path(name)
    return path if path.is_absolute() else base / path


def read_named(path, place):
    if isinstance(path, UploadedFile):
        return path.data
    try:
        return read_file(path)
    except InputError as error:
        raise type(error)(place, str(error)) from None


def _attachment(path, name, template, place, warnings, prefix):
    """(the attachment's text as a Document of the template's styles, its
    tables and pictures, read, by keys starting with `prefix`). The text
    takes the way an input takes: read, checked, loaded, then its pictures
    read."""
    from quillmark_cli.input.describing import described_text
    from quillmark_cli.input.loading import load_attachment
    from quillmark_cli.input.picture_sources import read_pictures
    from quillmark_cli.input.templates import template_names
    from quillmark_cli.input.validation import check_attachment

    data = read_named(path, place)
    label = "%s: %s" % (place, path.name)
    markdown_source = path.suffix.lower() in MARKDOWN_SUFFIXES
    try:
        description, found = described_text(data, str(path), path.parent, markdown_source, template_names(template))
        warnings.extend(found)
        check_attachment(description, template, markdown_source)
    except InputError as error:
        raise type(error)(label, str(error)) from None
    document, objects, title = load_attachment(description["document"], prefix, template, markdown_source)
    try:
        objects = read_pictures(objects, path.parent, warnings)
    except InputError as error:
        raise type(error)(label, str(error)) from None
    if title is not None and title.strip() != name.strip():
        warnings.append("%s: its title %r gives way to the attachment's name %r" % (label, title, name))
    return document, objects
