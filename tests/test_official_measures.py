"""Every example in examples/ measured as a reviewer of official documents
measures the printed pages, to the standard's figures: the mark's top
35 mm under the text block (an order's 20 mm), the red line 4 mm under the
number, the page number's dashes 7 mm under the text block, no character
past the text block's right edge, the first page's lines on the grid of
every other page, no space of the reader's own where Chinese text meets
numerals or Latin letters, and no line spread before an e-mail address; and the packages as Word and WPS read them: a font
table that gives every font a fall-back, no stale copy of the styles, and
valid against the schema."""

import json
import statistics
import zipfile

import pytest
from lxml import etree

from pdf_pages import MM, Pixels, convert_with_libreoffice, dark, dash_middle, glyph_line, glyphs, ink_bottom, \
    pages, red, script_boundaries
from schema import assert_schema_valid
from test_cli import EXAMPLES, run
from test_official import LEFT, TOP, needs_libreoffice

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
MC_NS = "http://schemas.openxmlformats.org/markup-compatibility/2006"
RIGHT_EDGE = 184.0 * MM
# A justified line's box ends at its last character's full em, which the
# character spacing (-0.25 pt) would have taken in: the box reaches that much
# (and a rounding's worth) past the edge, where a hanging stop reached 5 mm.
ADVANCE = 0.3
LINE = 579 / 20
BODY_LINE_HEIGHT = 7.35 * MM  # a 3号 line's box, as poppler gives it
MARK_TOPS = {"notice": 35, "sealed-notice": 35, "joint-notice": 35, "minutes": 35, "order": 20}
WITH_RED_LINE = ("notice", "sealed-notice", "joint-notice", "minutes")
NAMES = sorted(path.stem for path in EXAMPLES.glob("*.md"))
# Where Chinese text meets numerals: LibreOffice's own space is a fifth of an
# em (3.2 pt in a 3号 line); the room left there may exceed the room between
# two Chinese characters of the line by no more than this (Latin glyphs
# do not take in the body's -0.25 pt spacing, and advances round).
SCRIPT_ROOM = 1.0
NOT_A_BOUNDARY = 8.0  # room wider than half an em: a table's column, a tab
CONTACT = "联系人：王某某，电话：010-12345678，邮箱："


@pytest.fixture(scope="module")
def examples(tmp_path_factory):
    """Every Markdown example, as the command writes it: the .docx and the
    PDF, in one run each."""
    work = tmp_path_factory.mktemp("examples")
    for kind in ("docx", "pdf"):
        done = run(*sorted(str(path) for path in EXAMPLES.glob("*.md")), "--to", kind, "-d", work / kind,
                   cwd=EXAMPLES)
        assert done.returncode == 0, done.stderr
    return work


@pytest.fixture(scope="module")
def rendered(examples):
    return {name: pages(examples / "pdf" / (name + ".pdf")) for name in NAMES}


@needs_libreoffice
class TestThePrintedPages:
    @pytest.mark.parametrize("name", sorted(MARK_TOPS))
    def test_the_marks_top(self, examples, name, tmp_path):
        bands = Pixels(examples / "pdf" / (name + ".pdf"), 1, tmp_path, 300).bands(red)
        assert bands[0][0] == pytest.approx(TOP + MARK_TOPS[name] * MM, abs=0.5 * MM)

    @pytest.mark.parametrize("name", WITH_RED_LINE)
    def test_the_red_line_4_mm_under_the_number(self, examples, rendered, name, tmp_path):
        pixels = Pixels(examples / "pdf" / (name + ".pdf"), 1, tmp_path, 300)
        mark, rule = pixels.bands(red)[0], pixels.bands(red)[-1]
        number = [line for line in rendered[name][0].lines if mark[1] < line.y_min and line.y_max < rule[0] + 5]
        assert number, "no number above the red line"
        assert rule[0] - ink_bottom(pixels, dark, number[-1].y_min, rule[0]) == pytest.approx(4 * MM, abs=0.5 * MM)
        assert rule[3] - rule[2] == pytest.approx(156 * MM, abs=0.5 * MM)

    @pytest.mark.parametrize("name", NAMES)
    def test_the_page_numbers_dashes_7_mm_under_the_text_block(self, examples, rendered, name, tmp_path):
        for number, page in enumerate(rendered[name], 1):
            footer = [line for line in page.lines if line.y_min > TOP + 225 * MM and "—" in line.text]
            if not footer:
                continue  # a letter's first page, a record block's page
            pixels = Pixels(examples / "pdf" / (name + ".pdf"), number, tmp_path, 300)
            dashes = dash_middle(pixels, footer[0].y_min, footer[0].y_max)
            assert dashes == pytest.approx(TOP + 225 * MM + 7 * MM, abs=0.5 * MM), (name, number)

    @pytest.mark.parametrize("name", NAMES)
    def test_no_character_past_the_text_block(self, rendered, name):
        past = [(number, line.text, round(line.x_max / MM, 1)) for number, page in enumerate(rendered[name], 1)
                for line in page.lines if line.x_max > RIGHT_EDGE + ADVANCE]
        assert past == []

    @pytest.mark.parametrize("name", NAMES)
    def test_the_first_pages_lines_on_the_grid_of_the_others(self, rendered, name):
        # Where the body's lines stand in the grid's lines on the other pages: the most common offset (a
        # line's box top depends a little on its faces: 黑体 headings, Latin text).
        reference = statistics.mode(round(_offset(line) / MM, 1) * MM for pages_of_one in rendered.values()
                                    for page in pages_of_one[1:] for line in _body_lines(page))
        first = rendered[name][0]
        title = next((line for line in first.lines if line.y_max - line.y_min > 9 * MM and line.y_min > TOP
                      and not _red_mark(line)), None)
        lines = [line for line in _body_lines(first) if title is None or line.y_min > title.y_max]
        assert lines
        for line in lines:
            assert _offset(line) == pytest.approx(reference, abs=0.5 * MM), line.text


@needs_libreoffice
class TestNoSpaceBetweenChineseAndNumerals:
    @pytest.mark.parametrize("name", NAMES)
    def test_numerals_stand_at_their_advance(self, examples, name):
        boundaries = [found for found in script_boundaries(examples / "pdf" / (name + ".pdf"))
                      if found[2] < NOT_A_BOUNDARY]
        assert boundaries or name != "notice", "no Chinese text by a numeral measured"
        wide = [(page, pair, round(room - normal, 2)) for page, pair, room, normal in boundaries
                if room - normal > SCRIPT_ROOM]
        assert wide == []

    def test_the_number_prints_as_written(self, rendered):
        number = [line for line in rendered["notice"][0].lines if "〔2026〕" in line.text]
        assert [(line.text, line.words) for line in number] == [("某应急〔2026〕12号", 1)]

    def test_only_a_package_that_switches_it_off(self, examples, tmp_path):
        """The rendering reads the styles' defaults as Word does: without
        w:autoSpaceDE/DN 0 there, LibreOffice keeps its fifth of an em."""
        with zipfile.ZipFile(str(examples / "docx" / "notice.docx")) as package:
            parts = {name: package.read(name) for name in package.namelist()}
        styles = parts["word/styles.xml"]
        assert b'<w:autoSpaceDE w:val="0"/><w:autoSpaceDN w:val="0"/>' in styles
        parts["word/styles.xml"] = styles.replace(b'<w:autoSpaceDE w:val="0"/><w:autoSpaceDN w:val="0"/>', b"")
        with zipfile.ZipFile(str(tmp_path / "spaced.docx"), "w") as package:
            for name, data in parts.items():
                package.writestr(name, data)
        pdf = convert_with_libreoffice(tmp_path / "spaced.docx", tmp_path, stand_ins=True)
        number = [found for found in script_boundaries(pdf) if found[0] == 1 and found[1] == "2号"]
        assert number and number[0][2] - number[0][3] == pytest.approx(0.2 * 16, abs=SCRIPT_ROOM)


class TestALongAddress:
    """examples/notice.md's contact line ends in an e-mail address, which
    LibreOffice will not break: the line before it ends short rather than
    spread, and the address is the address."""

    @needs_libreoffice
    def test_the_line_before_it_is_not_spread(self, examples):
        lines = [glyph_line(page, CONTACT) for page in glyphs(examples / "pdf" / "notice.pdf")]
        line = next(line for line in lines if line)
        assert "".join(glyph[0] for glyph in line) == CONTACT  # the address on the next line, whole
        rooms = [after[1] - glyph[2] for glyph, after in zip(line, line[1:])]
        assert max(rooms) < SCRIPT_ROOM  # spread, it had 5.8 pt (2 mm)

    def test_only_its_paragraph_flush_left_and_the_text_as_written(self, examples):
        with zipfile.ZipFile(str(examples / "docx" / "notice.docx")) as package:
            document = etree.fromstring(package.read("word/document.xml"))
        paragraphs = {"".join(p.itertext()): p for p in document.iter(W + "p")}
        contact = paragraphs[CONTACT + "safety@example.gov.cn。"]
        assert contact.find("%spPr/%sjc" % (W, W)).get(W + "val") == "left"
        assert not any("\u200b" in text for text in paragraphs)
        flush_left = [text for text, p in paragraphs.items() if p.find("%spPr/%sjc" % (W, W)) is not None
                      and p.find("%spPr/%sjc" % (W, W)).get(W + "val") == "left" and text.startswith("各单位")]
        assert flush_left == []


def _red_mark(line):
    return line.y_min < TOP + 60 * MM and line.y_max - line.y_min > 12 * MM


def _body_lines(page):
    return [line for line in page.lines if TOP < line.y_min < TOP + 225 * MM and line.x_min >= LEFT - 1
            and abs(line.y_max - line.y_min - BODY_LINE_HEIGHT) < 0.2 * MM]


def _offset(line):
    return (line.y_min - TOP) % LINE


class TestThePackages:
    @pytest.mark.parametrize("name", NAMES)
    def test_valid_with_a_font_table_for_every_font_and_no_stale_styles(self, examples, name):
        path = examples / "docx" / (name + ".docx")
        data = path.read_bytes()
        assert_schema_valid(data)
        with zipfile.ZipFile(str(path)) as package:
            assert "word/stylesWithEffects.xml" not in package.namelist()
            assert b"stylesWithEffects" not in package.read("word/_rels/document.xml.rels")
            assert b"stylesWithEffects" not in package.read("[Content_Types].xml")
            named = set()
            for part in ("word/document.xml", "word/styles.xml"):
                for fonts in etree.fromstring(package.read(part)).iter(W + "rFonts"):
                    named.update(value for key, value in fonts.attrib.items()
                                 if key in (W + "ascii", W + "hAnsi", W + "eastAsia"))
            table = {font.get(W + "name"): font for font in etree.fromstring(package.read("word/fontTable.xml"))}
        assert named <= set(table)
        for font, alternative in (("仿宋_GB2312", "仿宋"), ("楷体_GB2312", "楷体"), ("方正小标宋简体", "宋体")):
            if font in named:
                assert table[font].find(W + "altName").get(W + "val") == alternative
                assert table[font].find(W + "charset").get(W + "val") == "86"
        assert "Times New Roman" in named

    def test_links_black_and_plain_with_a_full_width_mark(self, examples):
        with zipfile.ZipFile(str(examples / "docx" / "notice.docx")) as package:
            document = etree.fromstring(package.read("word/document.xml"))
        links = list(document.iter(W + "hyperlink"))
        assert links
        for link in links:
            for properties in link.iter(W + "rPr"):
                assert properties.find(W + "color").get(W + "val") == "000000"
                assert properties.find(W + "u").get(W + "val") == "none"
        assert "(查看原文)" not in "".join(document.itertext())

    def test_the_letters_shapes_have_a_vml_fallback(self, examples):
        """A reader that predates DrawingML shapes draws the letterhead from
        the fallback: a VML rectangle for each shape, the mark's with its
        text."""
        with zipfile.ZipFile(str(examples / "docx" / "letter.docx")) as package:
            document = etree.fromstring(package.read("word/document.xml"))
        mc, vml = "{%s}" % MC_NS, "{urn:schemas-microsoft-com:vml}"
        alternates = list(document.iter(mc + "AlternateContent"))
        assert len(alternates) == 5  # the mark and four rules
        for alternate in alternates:
            assert alternate.find(mc + "Choice").get("Requires") == "wps"
            assert alternate.find("%sFallback/%spict/%srect" % (mc, W, vml)) is not None
        texts = ["".join(box.itertext()) for box in document.iter(vml + "textbox")]
        assert texts == ["某市应急管理局"]


def test_heading_numbers_as_text(tmp_path):
    """page.heading_numbers "text": the numbers are the headings' own text,
    counted afresh under each higher level, with no list numbering."""
    template = json.loads((EXAMPLES / "official-template.json").read_text(encoding="utf-8"))
    template["page"] = dict(template["page"], heading_numbers="text")
    (tmp_path / "text.json").write_text(json.dumps(template, ensure_ascii=False), encoding="utf-8")
    done = run(EXAMPLES / "notice.md", "-t", tmp_path / "text.json", "-o", tmp_path / "notice.docx", cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    data = (tmp_path / "notice.docx").read_bytes()
    assert_schema_valid(data)
    with zipfile.ZipFile(str(tmp_path / "notice.docx")) as package:
        document = etree.fromstring(package.read("word/document.xml"))
    headings = ["".join(p.itertext()) for p in document.iter(W + "p")
                if (p.find("%spPr/%spStyle" % (W, W)) is not None and
                    p.find("%spPr/%spStyle" % (W, W)).get(W + "val").startswith("Heading"))]
    assert headings[:6] == ["一、总体要求", "二、检查内容", "（一）企业主体责任落实情况", "（二）重大危险源管控情况",
                            "1.细化分级管控要求", "三、工作安排"]
    assert not list(document.iter(W + "numPr"))
