"""No page for the closing alone and no page for a line: every example's
printed pages, and a document whose record block spills by less than a
line. The seal, signature and date stand on a page with text, the seal
pressing them within a line of the text; a page holds more than one line
unless it is the record block's own back face; a record block that a page
before can hold, its rows closed up, goes there."""

import json
import re
import zipfile

import pytest
from lxml import etree

from pdf_pages import MM, Pixels, convert_with_libreoffice, pages, red
from schema import assert_schema_valid
from test_cli import EXAMPLES, run
from test_official import LEFT, TOP, needs_libreoffice

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
NAMES = sorted(path.stem for path in EXAMPLES.glob("*.md"))
LINE = 579 / 20  # the body's line pitch, in points
TEXT_BOTTOM = TOP + 225 * MM
DATE = re.compile(r"^\d{4}年\d{1,2}月\d{1,2}日$")
PAGE_NUMBER = re.compile(r"^—\d+—$")
RECORD_BLOCK = ("抄送：", "主送：")


def _with_template(work, record_block):
    template = json.loads((EXAMPLES / "official-template.json").read_text(encoding="utf-8"))
    template["page"] = dict(template.get("page") or {}, record_block=record_block)
    path = work / (record_block + ".json")
    path.write_text(json.dumps(template, ensure_ascii=False), encoding="utf-8")
    return path


@pytest.fixture(scope="module")
def work(tmp_path_factory):
    """Every example as PDF, the record block on the last face (the
    default) and on the last page ("last")."""
    work = tmp_path_factory.mktemp("closing")
    last = _with_template(work, "last")
    for kind, args in (("even", ()), ("last", ("-t", last))):
        done = run(*sorted(str(path) for path in EXAMPLES.glob("*.md")), "--to", "pdf", "-d", work / kind, *args,
                   cwd=EXAMPLES)
        assert done.returncode == 0, done.stderr
    return work


def _text(page):
    return [line for line in page.lines if not PAGE_NUMBER.match(line.text)]


def _record_block_only(page):
    lines = _text(page)
    return bool(lines) and lines[0].text.startswith(RECORD_BLOCK) and lines[-1].y_max > TEXT_BOTTOM - LINE


def _closing(page):
    """The signature's date on `page` (a right-aligned date, not the
    record block's) and the lines above it, or None."""
    lines = _text(page)
    for index, line in enumerate(lines):
        if DATE.match(line.text) and line.x_max > 150 * MM:
            return line, lines[:index]
    return None


@needs_libreoffice
class TestEveryExample:
    @pytest.mark.parametrize("name", NAMES)
    def test_the_signature_and_date_stand_with_text(self, work, name):
        for number, page in enumerate(pages(work / "even" / (name + ".pdf")), 1):
            found = _closing(page)
            if found is None:
                continue
            date, above = found
            # Text: a line of the body (flush with the text block or two characters in), not the
            # attachment list, the signature or the empty lines' place.
            text = [line for line in above if line.x_min < LEFT + 2 * 16 + 2 * MM and
                    not line.text.startswith("附件") and not re.match(r"^\d+\.", line.text)]
            assert text, (name, number, [line.text for line in above])

    def test_the_seal_presses_the_signature_within_a_line_of_the_text(self, work, tmp_path):
        pdf = work / "even" / "sealed-notice.pdf"
        shown = pages(pdf)
        number, (date, above) = next((number, found) for number, found in
                                     ((number, _closing(page)) for number, page in enumerate(shown, 1)) if found)
        seal = Pixels(pdf, number, tmp_path, 150).bands(red, top=TOP)
        top, bottom = seal[0][0], seal[-1][1]
        signature = above[-1]
        assert top <= signature.y_min and date.y_max <= bottom  # over both
        assert (signature.middle + date.middle) / 2 > (top + bottom) / 2  # below its centre
        text = [line for line in above[:-1] if line.y_max < top]
        assert text and top - text[-1].y_max < LINE  # within a line of the text (or the attachment list)

    @pytest.mark.parametrize("kind", ["even", "last"])
    @pytest.mark.parametrize("name", NAMES)
    def test_no_page_for_a_line_or_for_a_record_block_that_fits_before(self, work, kind, name):
        shown = pages(work / kind / (name + ".pdf"))
        for number, page in enumerate(shown, 1):
            if _record_block_only(page):
                # Only as the last face of a document printed on both sides, after an odd page.
                assert kind == "even" and number == len(shown) and number % 2 == 0, (name, number)
            else:
                assert len(_text(page)) != 1, (name, number, [line.text for line in page.lines])

    @pytest.mark.parametrize("name", ["letter", "minutes"])
    def test_a_record_block_on_the_last_page_stays_with_the_text(self, work, name):
        shown = pages(work / "last" / (name + ".pdf"))
        assert len(shown) == 1
        block = [line for line in _text(shown[0]) if line.text.startswith("抄送：")]
        assert block and _text(shown[0])[-1].y_max == pytest.approx(TEXT_BOTTOM, abs=LINE / 2 + 1)


def _one_line_longer(name):
    """An example with a one-line paragraph more after its first."""
    text = (EXAMPLES / name).read_text(encoding="utf-8")
    first = text.index("\n\n", text.index("\n---", 4) + 4)
    return text[:first] + "\n\n会议强调，各单位要认真落实会议精神。" + text[first:]


@needs_libreoffice
class TestASpillingRecordBlock:
    def test_closed_up_onto_the_texts_last_page(self, tmp_path):
        (tmp_path / "minutes.md").write_text(_one_line_longer("minutes.md"), encoding="utf-8")
        last = _with_template(tmp_path, "last")
        for args in (("--to", "pdf", "-o", "tight.pdf"), ("-o", "as-laid-out.docx")):
            done = run("minutes.md", "-t", last, *args, cwd=tmp_path)
            assert done.returncode == 0, done.stderr
        # As laid out, the block spills onto a page of its own; rendered, its rows close up.
        spilled = pages(convert_with_libreoffice(tmp_path / "as-laid-out.docx", tmp_path / "plain", stand_ins=True))
        assert len(spilled) == 2 and _record_block_only(spilled[1])
        tight = pages(tmp_path / "tight.pdf")
        assert len(tight) == 1
        # The body's lines stand where they stood (the body is never closed up).
        assert [round(line.y_min) for line in _text(tight[0])][:-3] == [round(line.y_min)
                                                                         for line in _text(spilled[0])]
        rows = [line for line in _text(tight[0]) if line.y_min > _text(spilled[0])[-1].y_max]
        assert rows[0].text.startswith("抄送：") and rows[-1].y_max <= TEXT_BOTTOM + 1
        assert rows[-1].y_min - rows[0].y_min < 2 * LINE  # three rows in two body lines

    def test_the_tightened_package_is_valid_and_keeps_its_text(self, tmp_path):
        from quillmark_cli.official.record_block_room import TIGHT_LINE, block_text, tightened

        assert run(EXAMPLES / "minutes.md", "-o", "minutes.docx", cwd=tmp_path).returncode == 0
        data = (tmp_path / "minutes.docx").read_bytes()
        tight = tightened(data)
        assert_schema_valid(tight, laid_out=True)
        assert block_text(tight) == block_text(data) and block_text(data).startswith("抄送：")
        with zipfile.ZipFile(__import__("io").BytesIO(tight)) as package:
            body = etree.fromstring(package.read("word/document.xml")).find(W + "body")
        table = body.findall(W + "tbl")[-1]
        assert {spacing.get(W + "line") for spacing in table.iter(W + "spacing")} == {str(TIGHT_LINE)}


def test_the_closing_is_kept_with_the_texts_last_paragraph_for_word_too(tmp_path):
    assert run(EXAMPLES / "sealed-notice.md", "-o", "sealed.docx", cwd=tmp_path).returncode == 0
    with zipfile.ZipFile(str(tmp_path / "sealed.docx")) as package:
        body = etree.fromstring(package.read("word/document.xml")).find(W + "body")
    paragraphs = list(body.iterchildren(W + "p"))
    texts = ["".join(paragraph.itertext()) for paragraph in paragraphs]
    date = texts.index("2026年12月10日")
    last_text = texts.index("附件：1.安全生产检查要点") - 2  # above the empty line under the text
    kept = [paragraph.find(W + "pPr/" + W + "keepNext") is not None for paragraph in paragraphs]
    note = date + 1  # the note under the date ends the closing
    assert texts[last_text].endswith("。") and texts[note] == "（此件公开发布）"
    assert all(kept[last_text:note]) and not kept[note] and not any(kept[:last_text - 1])
