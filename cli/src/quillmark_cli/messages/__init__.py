"""Messages in the reader's language: gettext catalogues, one per domain
(`quillmark` for the messages of the command and the HTTP API, `check`
for the report of `quillmark check`, `editor` for the words of the web
page), written as .po files beside this module (zh_CN/DOMAIN.po) and
compiled when first used with Babel, so that a translation is edited in one
place and the wheel carries the source it is made from. English is the
language the messages are written in: it needs no catalogue.

The language is chosen from an HTTP Accept-Language header or the locale's
environment (LANG, LC_ALL, LC_MESSAGES), as a browser or a shell asks.
Babel is a dependency of the command on every Python it runs on; where it
is missing all the same (an installation without dependencies), every
message stays in English."""

import gettext
import io
import os
import re
from functools import lru_cache
from pathlib import Path

from quillmark_cli.negotiation import weighted

ENGLISH, CHINESE = "en", "zh_CN"
LANGUAGES = (CHINESE, ENGLISH)
HERE = Path(__file__).parent


@lru_cache(maxsize=None)
def _source(language, domain):
    """The Babel Catalog of zh_CN/DOMAIN.po, or None for English or a
    language without a catalogue."""
    source = HERE / language / (domain + ".po")
    if language == ENGLISH or not source.is_file():
        return None
    try:
        from babel.messages.pofile import read_po
    except ImportError:  # no catalogues without Babel: English
        return None

    with source.open("rb") as po:
        return read_po(po, locale=language, domain=domain)


@lru_cache(maxsize=None)
def translations(language, domain):
    """The gettext translations of `domain` in `language` (NullTranslations,
    which give the message as written, for English or a language without a
    catalogue), compiled from the .po in memory."""
    catalog = _source(language, domain)
    if catalog is None:
        return gettext.NullTranslations()
    from babel.messages.mofile import write_mo

    compiled = io.BytesIO()
    write_mo(compiled, catalog)
    compiled.seek(0)
    return gettext.GNUTranslations(compiled)


def translate(language, domain, message):
    return translations(language, domain).gettext(message)


@lru_cache(maxsize=None)
def catalogue(language, domain):
    """Every message of `domain` with its translation, {msgid: msgstr}, for
    a page that translates in the browser (not to be changed: it is
    shared)."""
    catalog = _source(language, domain)
    if catalog is None:
        return {}
    return {message.id: message.string for message in catalog if message.id and message.string}


def _chinese(tag):
    return tag.lower().replace("_", "-").split("-")[0] == "zh"


def from_accept_language(header, default=ENGLISH):
    """The language an Accept-Language header prefers among ours, or
    `default` when it names neither (or is absent)."""
    for tag in weighted(header):
        if _chinese(tag):
            return CHINESE
        if tag.lower().split("-")[0] == "en":
            return ENGLISH
    return default


def from_environment(environ=None):
    """The language of the locale (LC_ALL, LC_MESSAGES, LANG, as gettext
    reads them): Chinese for zh_*, English otherwise."""
    environ = os.environ if environ is None else environ
    for name in ("LC_ALL", "LC_MESSAGES", "LANG"):
        value = environ.get(name)
        if value:
            return CHINESE if _chinese(value.split(".")[0]) else ENGLISH
    return ENGLISH


_PLACEHOLDER = re.compile(r"%[sdgr]")


@lru_cache(maxsize=None)
def _patterns(language, domain):
    """(regex, msgstr) for each message of `domain` with placeholders: a
    message formatted in English is read back into its values, which are
    put into the translation."""
    found = []
    for message, translated in catalogue(language, domain).items():
        if not _PLACEHOLDER.search(message):
            continue
        pieces = _PLACEHOLDER.split(message.replace("%%", "\0"))
        pattern = "(.+?)".join(re.escape(piece.replace("\0", "%")) for piece in pieces)
        found.append((re.compile("^%s$" % pattern, re.S), _PLACEHOLDER.sub("%s", translated)))
    # The longest first: the more words a message fixes, the surer the match.
    found.sort(key=lambda item: -len(item[0].pattern))
    return found


def translate_said(language, domain, text):
    """`text`, a message already formatted in English (an exception's), in
    `language`: a message of the catalogue as it is, or one with its values
    filled in (a value that is itself a message is translated too); a
    message "WHERE: DETAIL" part by part. What the catalogue lacks stays
    as it is."""
    if language == ENGLISH or not text:
        return text
    exact = translations(language, domain).gettext(text)
    if exact != text:
        return exact
    for pattern, translated in _patterns(language, domain):
        match = pattern.match(text)
        if match:
            return translated % tuple(translate_said(language, domain, value) for value in match.groups())
    if ": " in text:
        head, rest = text.split(": ", 1)
        return "%s: %s" % (translations(language, domain).gettext(head), translate_said(language, domain, rest))
    return text


@lru_cache(maxsize=1)
def _locale_language():
    return from_environment()


def for_the_locale(text):
    """`text`, one of the command's messages, in the locale's language."""
    return translate_said(_locale_language(), "quillmark", text)
