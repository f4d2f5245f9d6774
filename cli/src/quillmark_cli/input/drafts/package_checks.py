"""A Word package opened with its risks bounded before anything is
inflated: an empty file, an old binary document (.doc) or an encrypted
package (both OLE compound files) named as a package, a file that is no zip
at all, a package whose members would inflate past a bound (a zip bomb: the
sizes its directory declares are checked first, and each member is inflated
with that size as its cap, so that a member lying about its size stops at
it), members encrypted with a password. Each is refused with one line."""

import io
import zipfile
import zlib

from quillmark_cli.errors import InputError

OLE_MAGIC = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"
_ENCRYPTED_STREAM = "EncryptedPackage".encode("utf-16-le")
# What a package may inflate to, all members together: a long notice with
# pictures is a few megabytes of XML and media.
MAX_UNPACKED = 256 * 1024 * 1024
MAX_MEMBERS = 10000
CHUNK = 1 << 16


def _refuse_non_packages(data):
    if data.startswith(OLE_MAGIC):
        if _ENCRYPTED_STREAM in data:
            raise InputError(None, "an encrypted (password-protected) Word document: save it without a password")
        raise InputError(None, "an old Word document (.doc) named as a Word package: name it .doc to have it "
                               "converted, or save it as .docx")
    if not data.startswith(b"PK"):
        raise InputError(None, "not a Word package (no zip file)")


class Package:
    """A checked zip package; `read(name)` inflates one member up to its
    declared size, or None for a missing member."""

    def __init__(self, data):
        _refuse_non_packages(data)
        try:
            self.zip = zipfile.ZipFile(io.BytesIO(data))
            members = self.zip.infolist()
        except (zipfile.BadZipFile, EOFError, ValueError, NotImplementedError) as error:
            raise InputError(None, "a damaged Word package: %s" % error) from None
        if len(members) > MAX_MEMBERS:
            raise InputError(None, "a Word package of %d parts, more than %d" % (len(members), MAX_MEMBERS))
        if sum(member.file_size for member in members) > MAX_UNPACKED:
            raise InputError(None, "a Word package that would inflate to more than %d MiB" %
                             (MAX_UNPACKED >> 20))
        if any(member.flag_bits & 0x1 for member in members):
            raise InputError(None, "an encrypted (password-protected) Word package")
        self.members = {member.filename: member for member in members}

    def read(self, name):
        member = self.members.get(name)
        if member is None:
            return None
        chunks, size = [], 0
        try:
            with self.zip.open(member) as stream:
                while True:
                    chunk = stream.read(CHUNK)
                    if not chunk:
                        break
                    size += len(chunk)
                    if size > member.file_size:
                        raise InputError(name, "inflates past the size its package declares")
                    chunks.append(chunk)
        except (zipfile.BadZipFile, EOFError, ValueError, NotImplementedError, OSError, zlib.error) as error:
            raise InputError(None, "a damaged Word package: %s: %s" % (name, error)) from None
        return b"".join(chunks)
