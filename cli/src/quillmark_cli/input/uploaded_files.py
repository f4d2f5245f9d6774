"""Files sent with an input instead of read from disk (the web service's
uploads): what the file names in an input's `official` mapping (a seal's
picture, attachments) lead to when no file may be opened. A name is looked
up as it is given, among the names the files were sent under; a path never
reaches the file system."""

from pathlib import Path, PurePosixPath

from quillmark_cli.errors import InputError


class UploadedFile:
    """One file: its name and bytes, with the parts of a path the readers
    ask for (its folder is the working one, as for standard input, and
    nothing is read from it)."""

    def __init__(self, name, data):
        self.name, self.data = name, data
        self.suffix = PurePosixPath(name).suffix
        self.parent = Path()

    def __str__(self):
        return self.name


class UploadedFiles(dict):
    """{name: bytes} of the files sent with an input."""

    def file(self, name, place):
        """The UploadedFile named `name`; InputError at `place` when none was
        sent under that name."""
        if name not in self:
            raise InputError(place, "%s: not uploaded with the request" % name)
        return UploadedFile(name, self[name])
