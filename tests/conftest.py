"""Fixtures shared by the tests, and how pytest-xdist deals them out."""

import docx
import pytest

from helpers import Config, Quillmark, official_template


@pytest.hookimpl(tryfirst=True)
def pytest_collection_modifyitems(items):
    """Under pytest-xdist (scripts/test: -n, --dist loadgroup), a module's
    tests that share a fixture of its scope (a batch rendered by LibreOffice,
    a server) go to one worker, so that the fixture is made once. (Timed
    tests are marked `serial`: scripts/test runs them after the rest.)"""
    for item in items:
        if item.get_closest_marker("xdist_group"):
            continue
        info = getattr(item, "_fixtureinfo", None)
        definitions = info.name2fixturedefs.values() if info is not None else ()
        if any(d.scope == "module" for defs in definitions for d in defs):
            item.add_marker(pytest.mark.xdist_group(item.module.__name__))


@pytest.fixture
def generator():
    return Quillmark(Config(markdown=True))


@pytest.fixture
def blank():
    """A fresh python-docx document with our numbering and the official styles."""
    doc = docx.Document()
    q = Quillmark(Config(markdown=True))
    q._init_numbering(doc)
    q.set_styles(doc, official_template())
    return doc
