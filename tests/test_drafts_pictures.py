"""A Word draft's pictures, its subtitle and its headings as the command
lays them out: the pictures in the package with their captions (or a
warning naming why one could not be), the Markdown --print-markdown keeps,
the subtitle under the title, and on the rendered page the faces of the
four levels of headings and the body's indent."""

import ctypes
import io
import os
import re
import shutil
import subprocess
import zipfile

import pytest
from lxml import etree

from drafts_corpus import PICTURED_LINES, R, add_part, png, pictured_report, with_picture_part
from schema import assert_schema_valid
from test_drafts import W, assert_nothing_lost, converted, run, texts

needs_libreoffice = pytest.mark.skipif(shutil.which("soffice") is None, reason="LibreOffice is not installed")
DRAFT_TEXT = "\n".join(line for kind, line in PICTURED_LINES if kind != "picture")
WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"


def media(package):
    with zipfile.ZipFile(io.BytesIO(package)) as z:
        return {name: z.read(name) for name in z.namelist() if name.startswith("word/media/")}


def body(package):
    """(text, holds a picture) of each body paragraph."""
    with zipfile.ZipFile(io.BytesIO(package)) as z:
        root = etree.fromstring(z.read("word/document.xml"))
    return [("".join(t.text or "" for t in p.iter("{%s}t" % W)), p.find(".//{%s}inline" % WP) is not None)
            for p in root.iter("{%s}p" % W)]


@pytest.fixture(scope="module")
def report(tmp_path_factory):
    return converted(tmp_path_factory.mktemp("pictured"), "report.docx", pictured_report())


class TestPicturedDraft:
    def test_each_picture_reaches_the_package_and_a_caption_stands_under_it(self, report):
        package, warnings = report
        assert sorted(media(package).values()) == sorted([png(480, 240, (200, 30, 30)), png(200, 200, (20, 40, 200))])
        found = body(package)
        pictures = [index for index, (_, has) in enumerate(found) if has]
        assert len(pictures) == 2
        assert found[pictures[0] + 1][0] == "图1 2026年各区事故起数"
        assert found[pictures[1] + 1][0] == "事故总数同比下降百分之十二。"  # no caption: the text follows
        assert "paragraph 7: taken for the caption of the picture above" in warnings
        assert "left out" not in warnings

    def test_nothing_is_lost_and_the_package_is_valid(self, report):
        package, _ = report
        assert_nothing_lost(DRAFT_TEXT, package)
        assert_schema_valid(package, laid_out=True)

    def test_the_subtitle_stands_under_the_title_in_kai(self, report):
        package, warnings = report
        found = texts(package)
        title = found.index("关于全市安全生产形势的报告")
        assert found[title + 1:title + 4] == ["——在全市安全生产工作会议上的讲话", "（2026年12月13日）", "市政府："]
        assert "paragraph 2: taken for the subtitle" in warnings and "paragraph 3: taken for the subtitle" in warnings
        with zipfile.ZipFile(io.BytesIO(package)) as z:
            document = z.read("word/document.xml").decode()
        subtitle = document[document.index("——在全市") - 600:document.index("——在全市")]
        assert "楷体_GB2312" in subtitle and '<w:jc w:val="center"/>' in subtitle and '<w:sz w:val="32"/>' in subtitle


def test_printed_markdown_keeps_the_pictures_out_of_the_text_and_converts_the_same(tmp_path, report):
    (tmp_path / "report.docx").write_bytes(pictured_report())
    done = run("report.docx", "--print-markdown", cwd=tmp_path)
    assert done.returncode == 0, done.stderr.decode()
    markdown = done.stdout.decode()
    text, definitions = markdown.split("\n[picture-1]: ", 1)
    assert "![图1 2026年各区事故起数][picture-1]" in text and "![][picture-2]" in text
    assert max(len(line) for line in text.splitlines()) < 100  # the text a user corrects stays readable
    assert definitions.startswith("data:image/png;base64,") and "\n[picture-2]: data:image/png;base64," in definitions
    assert 'subtitle: "——在全市安全生产工作会议上的讲话\\n（2026年12月13日）"' in markdown
    (tmp_path / "kept.md").write_text(markdown, encoding="utf-8")
    again, _ = converted(tmp_path, "kept.md", markdown.encode("utf-8"))
    assert media(again) == media(report[0])
    assert texts(again) == texts(report[0])


def _linked_draft():
    data = pictured_report()
    rels = zipfile.ZipFile(io.BytesIO(data)).read("word/_rels/document.xml.rels")
    data = add_part(data, "", "", R + "/image", external="http://127.0.0.1:9/chart.png")
    added = re.search(rb'Id="(rIdAdded\d+)"', zipfile.ZipFile(io.BytesIO(data)).read(
        "word/_rels/document.xml.rels")).group(1)
    embedded = re.search(rb'Id="(rId\d+)" Type="[^"]*/image" Target="media/image1.png"', rels).group(1)
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as target:
        for member in source.infolist():
            content = source.read(member)
            if member.filename == "word/document.xml":
                content = content.replace(b'r:embed="%s"' % embedded, b'r:link="%s"' % added)
            target.writestr(member, content)
    return out.getvalue()


@pytest.mark.parametrize("draft, reason", [
    (lambda: with_picture_part(pictured_report(), "word/media/image1.png", "word/media/image1.emf",
                               b"\x01\x00\x00\x00" + bytes(80)),
     "paragraph 6: an EMF picture (a Windows drawing) left out: the layout shows PNG, JPEG, GIF and BMP; "
     "insert it in the draft as PNG or JPEG"),
    (lambda: with_picture_part(pictured_report(), "word/media/image1.png", "word/media/image1.png",
                               png(480, 240, (200, 30, 30))[:-20]),
     "paragraph 6: a picture left out: image1.png: damaged or truncated"),
    (_linked_draft, "paragraph 6: a linked picture (http://127.0.0.1:9/chart.png) left out: it is not fetched"),
    (lambda: with_picture_part(pictured_report(), "word/media/image1.png", "word/media/image1.png",
                               bytes(21 << 20)),
     "paragraph 6: a picture left out: image1.png is larger than 20 MiB, the limit for a picture"),
])
def test_a_picture_that_cannot_be_laid_out_is_named_and_the_rest_converts(tmp_path, draft, reason):
    package, warnings = converted(tmp_path, "report.docx", draft())
    assert reason in warnings
    assert list(media(package).values()) == [png(200, 200, (20, 40, 200))]  # the other picture is there
    assert "图1 2026年各区事故起数" in texts(package)  # the caption stays, as text
    assert_schema_valid(package, laid_out=True)


def test_a_drawing_that_is_no_picture_is_named(tmp_path):
    shape = ('<w:p xmlns:w="%s"><w:r><w:drawing><wp:inline xmlns:wp="%s"><wp:extent cx="9525" cy="9525"/>'
             '<wp:docPr id="7" name="shape"/><a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/'
             'main"><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"/>'
             '</a:graphic></wp:inline></w:drawing></w:r></w:p>' % (W, WP))
    import docx
    from docx.oxml import parse_xml

    document = docx.Document()
    document.add_paragraph("关于报送材料的通知")
    document.element.body.insert(1, parse_xml(shape))
    document.add_paragraph("请按时报送。")
    out = io.BytesIO()
    document.save(out)
    package, warnings = converted(tmp_path, "shape.docx", out.getvalue())
    assert "paragraph 2: a drawing that is no picture (a shape or a chart) left out" in warnings


def test_a_picture_in_a_table_cell_is_set_under_the_table(tmp_path):
    import docx
    from docx.shared import Cm

    document = docx.Document()
    document.add_paragraph("关于报送材料的通知")
    table = document.add_table(rows=1, cols=2)
    table.cell(0, 0).text = "示意图"
    table.cell(0, 1).paragraphs[0].add_run().add_picture(io.BytesIO(png(50, 50, (0, 0, 0))), width=Cm(2))
    document.add_paragraph("请按时报送。")
    out = io.BytesIO()
    document.save(out)
    package, warnings = converted(tmp_path, "cell.docx", out.getvalue())
    assert "paragraph 2: a picture in the table's cells set under the table: a cell holds text only" in warnings
    assert list(media(package).values()) == [png(50, 50, (0, 0, 0))]
    found = body(package)
    picture = next(index for index, (_, has) in enumerate(found) if has)
    assert found[picture + 1][0] == "请按时报送。" and "示意图" in [text for text, _ in found[:picture]]


@needs_libreoffice
@pytest.mark.parametrize("saved_as", ["doc", "odt"])
def test_an_old_formats_pictures_come_through_libreoffice(tmp_path, saved_as):
    (tmp_path / "report.docx").write_bytes(pictured_report())
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + (tmp_path / "profile").as_uri(),
                    "--convert-to", saved_as, "--outdir", str(tmp_path / "old"), str(tmp_path / "report.docx")],
                   capture_output=True, timeout=120, check=True)
    saved = (tmp_path / "old" / ("report." + saved_as)).read_bytes()
    package, warnings = converted(tmp_path, "report." + saved_as, saved)
    assert len(media(package)) == 2, warnings
    found = body(package)
    first = next(index for index, (_, has) in enumerate(found) if has)
    assert found[first + 1][0] == "图1 2026年各区事故起数"
    assert_schema_valid(package, laid_out=True)


def test_a_texts_subtitle_in_parentheses_and_a_line_that_is_none(tmp_path):
    text = "关于加强安全生产工作的意见\n（征求意见稿）\n各单位：\n现提出如下意见。\n（一）加强领导。\n"
    (tmp_path / "draft.txt").write_text(text, encoding="utf-8")
    done = run("draft.txt", "--print-markdown", cwd=tmp_path)
    markdown = done.stdout.decode()
    assert 'subtitle: "（征求意见稿）"' in markdown and "# 关于加强安全生产工作的意见" in markdown
    assert "各单位：" in markdown and "### 加强领导。" in markdown  # (一) stays a heading, not the subtitle


def _faces(pdf):
    """(the text of the document's characters, the font of each) as
    pdfium reads them."""
    import pypdfium2
    import pypdfium2.raw as raw

    characters, fonts = [], []
    document = pypdfium2.PdfDocument(str(pdf))
    for page in document:
        text = page.get_textpage()
        for index in range(text.count_chars()):
            characters.append(chr(raw.FPDFText_GetUnicode(text.raw, index)))
            size = raw.FPDFText_GetFontInfo(text.raw, index, None, 0, None)
            name = ctypes.create_string_buffer(max(size, 1))
            raw.FPDFText_GetFontInfo(text.raw, index, name, size, None)
            fonts.append(re.sub(r"^[A-Z]{6}\+", "", name.value.decode("utf-8", "replace")))
    document.close()
    return "".join(characters), fonts


@needs_libreoffice
def test_the_rendered_page_shows_the_heading_faces_and_the_body_indent(tmp_path):
    from pdf_pages import MM, pages
    from test_pdf_rendering import faces_installed

    if not faces_installed() and not os.environ.get("CI"):
        pytest.skip("the stand-in faces are not installed here (scripts/install-fonts installs them)")
    (tmp_path / "report.docx").write_bytes(pictured_report())
    done = run("report.docx", "-o", "report.pdf", cwd=tmp_path)
    assert done.returncode == 0, done.stderr.decode()
    text, fonts = _faces(tmp_path / "report.pdf")
    # The faces that stand in for 黑体, 楷体 and 仿宋 here (scripts/install-fonts), as the PDF names them.
    hei, kai, fang = "NotoSansCJK", "UKaiCN", "FandolFang"

    def face(words):
        start = text.index(words)
        found = {font for font in fonts[start:start + len(words)]}
        assert len(found) == 1, (words, found)
        return found.pop()

    assert face("总体情况").startswith(hei)  # level 1
    assert face("事故总量下降").startswith(kai)  # level 2
    assert face("道路交通事故减少").startswith(fang)  # level 3
    assert face("重点路段整治到位").startswith(fang)  # level 4
    assert face("现将全市安全生产形势").startswith(fang)  # the body
    assert face("在全市安全生产工作会议上的讲话").startswith(kai)  # the subtitle

    lines = [line for page in pages(tmp_path / "report.pdf") for line in page.lines]

    def line(start):
        return next(found for found in lines if found.text.startswith(start))

    left, width = 28 * MM, 156 * MM
    for words in ("现将全市安全生产形势", "事故总数同比下降", "一、总体情况", "（一）事故总量下降", "1.道路交通",
                  "（1）重点路段"):
        assert abs(line(words).x_min - (left + 2 * 16)) < 3, words  # two characters of 16 pt in
    subtitle = line("——在全市安全生产工作会议上的讲话")
    assert abs((subtitle.x_min + subtitle.x_max) / 2 - (left + width / 2)) < 4  # centred
    assert line("关于全市安全生产形势的报告").y_min < subtitle.y_min < line("市政府").y_min
    images = subprocess.run(["pdfimages", "-list", str(tmp_path / "report.pdf")], capture_output=True, text=True,
                            check=True).stdout.splitlines()[2:]
    assert len(images) == 2


def test_the_format_check_reads_the_subtitle_as_no_body_text(tmp_path, report):
    (tmp_path / "report.docx").write_bytes(report[0])
    done = run("check", "report.docx", cwd=tmp_path)
    out = done.stdout.decode()
    assert done.returncode == 0, out
    assert re.search(r"✓ +7\.3\.2 addressees", out) and re.search(r"✓ +7\.3\.3 paragraph indents", out), out
