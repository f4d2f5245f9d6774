"""The way a source travels through input/ stays straight: whatever its kind
(JSON, Markdown, a Word package, text), it is read and described by the
reader for its kind, checked once, loaded once, and then the files it names
are read, never going back to a step it has left.

A conversion is watched in this process with sys.setprofile (read only):
each call into a module of input/ from another module is a step of the
way. Helpers that any step may use (decoding, limits, characters, dates,
the template, a named file) are opaque: what they call is theirs, and so
is what a module runs as it is imported. An attachment's text
(official.attachments[i].file) is a document of its own and travels the
same way, watched as a way of its own. A module added to input/ must be
placed among the steps or the helpers here, as in docs/source-layout.md."""

import base64
import io
import json
import sys
from pathlib import Path

import pytest

from drafts_corpus import NOTICE_TEXT, typed_notice

from quillmark_cli.conversion import OK, convert, source_of

EXAMPLES = Path(__file__).resolve().parent.parent / "examples"
INPUT = "quillmark_cli.input."

# The steps, in the order a source takes them, and the modules of each.
STEPS = (
    ("read", ("describing", "json_parsing", "markdown", "drafts", "recognition")),
    ("check", ("validation", "schema", "style_checks", "official_formats")),
    ("load", ("loading", "objects")),
    ("files", ("official_files", "picture_sources", "images")),
)
HELPERS = ("reading", "characters", "dates", "links", "limits", "templates", "uploaded_files")
# A file the input names, found and read where the official files are, for
# the pictures too.
HELPER_FUNCTIONS = {("official_files", "named_path"), ("official_files", "read_named")}
# The Markdown reader checks its front matter's official mapping against
# the schema as it reads it, so that a mistake there is named in the front
# matter's own terms (front matter: official: seal) before the text is
# converted, and a refused input gets that one line and no warnings.
READERS_OWN_CHECKS = {("markdown.front_matter", "schema")}


def _name(module):
    """`module`'s name inside input/ ("markdown.front_matter"), or None."""
    return module[len(INPUT):] if module.startswith(INPUT) else None


def _step(name):
    top = name.split(".")[0]
    for index, (_, modules) in enumerate(STEPS):
        if top in modules:
            return index
    assert top in HELPERS, "input/%s is neither a step nor a helper of the way through input/" % name
    return None


class Way:
    """The modules of input/ a conversion enters, in order: (the module it
    came from, the module entered), one list per document (the input's,
    then each attachment text's)."""

    def __init__(self):
        self.ways = [[]]
        self._open = [self.ways[0]]  # the way of each document being converted, innermost last
        self._frames = []  # per frame on the stack: (its input/ module or None, opaque, whether it opened a way)

    def __call__(self, frame, event, arg):
        if event == "return":
            if self._frames and self._frames.pop()[2]:
                self._open.pop()
            return
        if event != "call":
            return
        name = _name(frame.f_globals.get("__name__", ""))
        opaque = bool(self._frames) and self._frames[-1][1]
        opened = False
        if frame.f_code.co_name == "<module>":
            opaque = True  # a module imported on the way: its import is not a step
        elif name is not None and not opaque:
            if name.split(".")[0] in HELPERS or (name, frame.f_code.co_name) in HELPER_FUNCTIONS:
                opaque = True
            else:
                if name == "official_files" and frame.f_code.co_name == "_attachment":
                    self.ways.append([])
                    self._open.append(self.ways[-1])
                    opened = True
                caller = next((entry[0] for entry in reversed(self._frames) if entry[0] is not None), None)
                way = self._open[-1]
                if caller != name and (not way or way[-1][1] != name):
                    way.append((caller, name))
        self._frames.append((name, opaque, opened))


def watched(path):
    """(Outcome, Way) of converting `path` in this process."""
    source = source_of(path, path.name, None)
    way = Way()
    sys.setprofile(way)
    try:
        outcome = convert(source, None, None)
    finally:
        sys.setprofile(None)
    assert outcome.status == OK, outcome.message
    return outcome, way


def steps_back(way):
    """The places where `way` goes back: (the module entered, why that is
    going back). The readers' own walk (a Markdown block's module calling
    back into the converter) stays inside the read step; a module of a
    later step is entered once."""
    back, left, last_step = [], set(), 0
    current = None
    for caller, name in way:
        step = _step(name)
        if step is None:
            continue
        if (caller, name) not in READERS_OWN_CHECKS:
            if step < last_step:
                back.append((name, "step %s after %s" % (STEPS[step][0], STEPS[last_step][0])))
            elif step > 0 and name in left and name != current:
                back.append((name, "entered again"))
            last_step = max(last_step, step)
        if current is not None and current != name:
            left.add(current)
        current = name
    return back




def _png():
    """A small picture, base64."""
    from PIL import Image

    out = io.BytesIO()
    Image.new("RGB", (40, 30), (200, 30, 30)).save(out, "PNG")
    return base64.b64encode(out.getvalue()).decode()


ATTACHED = """---
official:
  authority: 某市应急管理局文件
  attachments:
    - name: 检查表
      file: list.md
---

# 关于开展安全检查的通知

各区县应急管理局：

现将有关事项通知如下。

![现场](data:image/png;base64,{png})
"""


@pytest.fixture(scope="module")
def drafts(tmp_path_factory):
    folder = tmp_path_factory.mktemp("drafts")
    png = _png()
    for picture in EXAMPLES.glob("*.png"):  # the pictures notice.json names
        (folder / picture.name).write_bytes(picture.read_bytes())
    (folder / "draft.docx").write_bytes(typed_notice())
    (folder / "draft.txt").write_text(NOTICE_TEXT, encoding="utf-8")
    (folder / "list.md").write_text("# 检查表\n\n一、检查项目\n\n![图](data:image/png;base64,%s)\n" % png,
                                    encoding="utf-8")
    (folder / "attached.md").write_text(ATTACHED.format(png=png), encoding="utf-8")
    description = json.loads((EXAMPLES / "notice.json").read_text(encoding="utf-8"))
    description["document"]["elements"].append({"type": "picture", "source": "data:image/png;base64," + png})
    description.setdefault("official", {})["attachments"] = [{"name": "检查表", "file": "list.md"}]
    (folder / "attached.json").write_text(json.dumps(description, ensure_ascii=False), encoding="utf-8")
    return folder


class TestTheWayThroughInput:
    @pytest.mark.parametrize("name", ["notice.md", "notice.json", "letter.md", "order.json", "sealed-notice.md"])
    def test_an_example_takes_each_step_once_in_order(self, name):
        _, way = watched(EXAMPLES / name)
        assert steps_back(way.ways[0]) == []
        assert {_step(name) for _, name in way.ways[0]} >= {0, 1, 2}, way.ways[0]

    @pytest.mark.parametrize("name", ["draft.docx", "draft.txt"])
    def test_a_draft_takes_each_step_once_in_order(self, drafts, name):
        _, way = watched(drafts / name)
        assert steps_back(way.ways[0]) == []
        readers = [name for _, name in way.ways[0] if _step(name) == 0]
        assert readers[:2] == ["describing", "drafts.reading"], readers
        assert {_step(name) for _, name in way.ways[0]} >= {0, 1, 2}

    @pytest.mark.parametrize("name", ["attached.md", "attached.json"])
    def test_an_attachment_and_pictures_take_the_same_way(self, drafts, name):
        _, way = watched(drafts / name)
        assert len(way.ways) == 2, way.ways
        for each in way.ways:
            assert steps_back(each) == []
        assert {_step(name) for _, name in way.ways[0]} == {0, 1, 2, 3}
        assert {_step(name) for _, name in way.ways[1]} >= {0, 1, 2, 3}
