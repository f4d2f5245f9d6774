"""Tables and pictures in official documents, as the command writes them and
LibreOffice prints them: the table across the text block with its title
centred above it, the header row again on the next page, a table too wide
for the page on a landscape page of its own, a picture centred in the text
block with its caption under it; and hostile pictures (and seals) refused
with one line."""

import base64
import io
import json
import re
import struct
import zipfile
import zlib

import pytest
from PIL import Image

from pdf_pages import MM, Pixels, convert_with_libreoffice, dark, pages
from schema import assert_schema_valid
from test_cli import EXAMPLES, run
from test_pdf_rendering import needs_libreoffice

LEFT, RIGHT = 28 * MM, (210 - 26) * MM  # the text block's edges on A4
CENTRE = (LEFT + RIGHT) / 2
FRONT = "---\nstyles:\n  quote: 落款\nofficial:\n  authority: 某市应急管理局文件\n---\n\n# 关于报送情况的通知\n\n各单位：\n\n"
END = "\n\n> 某局\n>\n> 2026年12月8日\n"


def long_table(rows=60):
    lines = ["表1 检查单位名单", "", "| 序号 | 单位名称 | 检查次数 |", "|---|---|---|"]
    lines += ["| %d | 某某区某某街道某某化工有限公司第%d分公司 | %d |" % (i, i, i * 3) for i in range(1, rows + 1)]
    return "\n".join(lines)


def wide_table():
    months = ["一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月"]
    lines = ["| 区县 | %s | 合计 |" % " | ".join(months), "|" + "---|" * 12]
    lines += ["| 东城区 | %s | 165 |" % " | ".join(str(i) for i in range(12, 22))]
    return "\n".join(lines)


def solid_png(width, height, colour=(40, 60, 200)):
    output = io.BytesIO()
    Image.new("RGB", (width, height), colour).save(output, "PNG")
    return output.getvalue()


def write(tmp_path, name, text):
    (tmp_path / name).write_text(text, encoding="utf-8")
    return tmp_path / name


def converted(tmp_path, name, text):
    done = run(write(tmp_path, name, text), "-o", tmp_path / (name + ".docx"), cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stderr.count("\n") == 1, done.stderr  # "wrote ...": no warning
    return (tmp_path / (name + ".docx")).read_bytes()


def document_xml(data):
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        return package.read("word/document.xml").decode("utf-8")


@pytest.fixture(scope="module")
def long_and_pictured(tmp_path_factory):
    """A notice with a 60-row table and a picture after it: its package and
    its PDF's pages (with the PDF's path)."""
    work = tmp_path_factory.mktemp("long")
    (work / "blue.png").write_bytes(solid_png(300, 150))
    data = converted(work, "long.md", FRONT + "请按下表核对。\n\n" + long_table() + "\n\n![图1 核对流程](blue.png)\n\n以上。" + END)
    return data, work / "long.md.docx", work


@pytest.fixture(scope="module")
def wide(tmp_path_factory):
    work = tmp_path_factory.mktemp("wide")
    data = converted(work, "wide.md", FRONT + "请按下表报送。\n\n表2 各区县检查情况\n\n" + wide_table() + "\n\n以上数据截至十月底。" + END)
    return data, work / "wide.md.docx", work


class TestThePackage:
    def test_valid_against_the_schema(self, long_and_pictured, wide):
        assert_schema_valid(long_and_pictured[0], laid_out=True)
        assert_schema_valid(wide[0], laid_out=True)

    def test_a_real_table_with_a_repeated_header_and_rows_kept_whole(self, long_and_pictured):
        xml = document_xml(long_and_pictured[0])
        assert xml.count("<w:tbl>") == 1 and xml.count("<w:tblHeader/>") == 1
        assert xml.count("<w:cantSplit/>") == 61
        assert "quillmark-object" not in xml and "表1 检查单位名单" in xml
        assert '<w:jc w:val="right"/>' in xml  # the numbers' column
        assert '<w:tblW w:w="8845" w:type="dxa"/>' in xml  # the text block's 156 mm

    def test_a_narrow_table_keeps_its_width_and_the_template_sets_the_size(self, tmp_path):
        description = json.loads((EXAMPLES / "notice.json").read_text(encoding="utf-8"))
        description["template"]["page"]["table_font_size"] = 12
        description["document"]["elements"] = [{"type": "table", "header": ["甲", "乙"], "rows": [["1", "2"]]}]
        xml = document_xml(converted(tmp_path, "n.json", json.dumps(description, ensure_ascii=False)))
        table = xml[xml.index("<w:tbl>"):xml.index("</w:tbl>")]
        width = int(re.search(r'<w:tblW w:w="(\d+)"', table).group(1))
        assert width < 8845 / 2 and sum(int(w) for w in re.findall(r'<w:gridCol w:w="(\d+)"', table)) == width
        assert table.count('<w:sz w:val="24"/>') == 4

    def test_the_picture_is_inline_and_never_enlarged(self, long_and_pictured):
        xml = document_xml(long_and_pictured[0])
        assert xml.count("<wp:inline") == 1
        assert '<wp:extent cx="%d" cy="%d"/>' % (300 * 9525, 150 * 9525) in xml

    def test_markdown_and_json_give_the_same_document(self, tmp_path):
        markdown = FRONT + "表3 联系方式\n\n| 单位 | 电话 | 备注 |\n|:--|--:|:-:|\n" \
            "| **某局**<br>办公室 | 010-1234 | 见[网站](https://example.gov.cn) |\n" + END
        md = converted(tmp_path, "t.md", markdown)
        description = json.loads(run(tmp_path / "t.md", "--print-json", cwd=tmp_path).stdout)
        elements = description["document"]["elements"]
        index = next(i for i, e in enumerate(elements) if e["type"] == "table")
        elements[index - 1:index + 1] = [{
            "type": "table", "title": "表3 联系方式", "header": ["单位", "电话", "备注"], "align": ["left", "right", "center"],
            "rows": [[[{"text": "某局", "bold": True}, {"text": "\n办公室"}], "010-1234",
                      [{"text": "见"}, {"text": "网站", "link": "https://example.gov.cn"}]]]}]
        from_json = converted(tmp_path, "t.json", json.dumps(description, ensure_ascii=False))
        assert document_xml(md) == document_xml(from_json)
        assert "<w:hyperlink" in document_xml(md) and "<w:br/>" in document_xml(md)

    def test_a_table_in_an_attachment(self, tmp_path):
        write(tmp_path, "form.md", "| 项目 | 金额 |\n|---|---|\n| 差旅 | 1200 |\n")
        text = FRONT.replace("official:\n", "official:\n  attachments:\n    - {name: 经费表, file: form.md}\n") + \
            "正文。" + END
        xml = document_xml(converted(tmp_path, "a.md", text))
        assert xml.count("<w:tbl>") == 1 and "quillmark-object" not in xml
        assert xml.index("经费表") < xml.index("<w:tbl>")

    def test_a_schema_fault_in_a_table_is_one_line(self, tmp_path):
        data = {"document": {"elements": [{"type": "table", "header": ["a"], "rows": [[1]]}]}}
        done = run(write(tmp_path, "t.json", json.dumps(data)), "-o", "t.docx", cwd=tmp_path)
        assert done.returncode == 2 and len(done.stderr.splitlines()) == 1
        assert "document.elements[0].rows[0][0]" in done.stderr


@pytest.fixture(scope="module")
def long_pdf(long_and_pictured):
    _, docx, work = long_and_pictured
    pdf = convert_with_libreoffice(docx, work, stand_ins=True)
    return pdf, pages(pdf), work


@pytest.fixture(scope="module")
def wide_pdf(wide):
    _, docx, work = wide
    return pages(convert_with_libreoffice(docx, work, stand_ins=True))


@pytest.fixture(scope="module")
def wide_pdf_path(wide, wide_pdf):
    return wide[2] / "wide.md.pdf"


# Enough text before the wide table to put it on page 3.
BEFORE_ODD = "".join("第%d项：各区县要按照统一部署，认真组织开展安全生产检查，对发现的问题隐患逐项登记，明确整改责任和时限，确保整改到位。\n\n" % i
                     for i in range(1, 9))


@pytest.fixture(scope="module")
def wide_on_odd(tmp_path_factory):
    work = tmp_path_factory.mktemp("wide-odd")
    data = converted(work, "odd.md", FRONT + BEFORE_ODD + "请按下表报送。\n\n" + wide_table() + "\n\n以上数据截至十月底。" + END)
    return data, pages(convert_with_libreoffice(work / "odd.md.docx", work, stand_ins=True))


def landscape_number(page):
    """The page number's line on a landscape page."""
    return next(line for line in page.lines if re.fullmatch("—\\d+—", line.text))


def turned_dash_middle(pixels, number):
    """The middle across the page (points from its left edge) of a turned
    number's dashes: the columns of the most dark pixels in its line,
    which the two dashes, running down the page, give."""
    counts = {}
    for y in range(int(number.y_min / pixels.point), int(number.y_max / pixels.point) + 1):
        for x in range(int(number.x_min / pixels.point) - 2, int(number.x_max / pixels.point) + 2):
            if dark(*pixels.rgb(x, y)):
                counts[x] = counts.get(x, 0) + 1
    most = max(counts.values())
    dashes = [x for x, count in counts.items() if count >= 0.8 * most]
    return (min(dashes) + max(dashes) + 1) / 2 * pixels.point


@needs_libreoffice
class TestThePage:
    def test_the_outer_lines_at_the_text_block_s_edges(self, long_pdf):
        pdf, found, work = long_pdf
        pixels = Pixels(pdf, 2, work, resolution=144)
        # Columns of dark pixels running most of the page down: the table's
        # vertical lines.
        counts = {}
        for y in range(0, pixels.height, 2):
            row = pixels.data[3 * y * pixels.width:3 * (y + 1) * pixels.width]
            for x in range(pixels.width):
                if row[3 * x] < 90 and row[3 * x + 1] < 90 and row[3 * x + 2] < 90:
                    counts[x] = counts.get(x, 0) + 1
        lines = [x * pixels.point for x, count in counts.items() if count > pixels.height / 4]
        assert abs(min(lines) - LEFT) < 1.5 and abs(max(lines) - RIGHT) < 1.5

    def test_the_title_centred_above_the_header(self, long_pdf):
        first = long_pdf[1][0]
        title = next(line for line in first.lines if line.text.startswith("表1"))
        header = next(line for line in first.lines if line.text.startswith("序号"))
        assert abs((title.x_min + title.x_max) / 2 - CENTRE) < 2
        assert title.y_max < header.y_min

    def test_the_header_again_on_page_2_and_no_row_split(self, long_pdf):
        found = long_pdf[1]
        second = found[1]
        assert second.lines[0].text.startswith("序号")
        rows = {}
        for number, page in enumerate(found):
            for line in page.lines:
                for row in re.findall(r"第(\d+)分公司", line.text):
                    rows.setdefault(int(row), set()).add(number)
        assert sorted(rows) == list(range(1, 61)) and all(len(pages_of) == 1 for pages_of in rows.values())

    def test_the_picture_centred_in_the_text_block_and_its_caption_under_it(self, long_pdf):
        pdf, found, work = long_pdf
        number = next(i for i, page in enumerate(found, 1) if any(line.text.startswith("图1") for line in page.lines))
        caption = next(line for line in found[number - 1].lines if line.text.startswith("图1"))
        bands = Pixels(pdf, number, work).bands(lambda r, g, b: b > 150 and r < 80 and g < 100)
        top, bottom, left, right, _ = max(bands, key=lambda band: band[1] - band[0])
        assert LEFT <= left and right <= RIGHT
        assert abs((left + right) / 2 - CENTRE) < 1.5
        assert abs((right - left) - 300 * 0.75) < 2  # 300 pixels at 96 dpi
        assert bottom <= caption.y_min < bottom + 20
        assert abs((caption.x_min + caption.x_max) / 2 - CENTRE) < 2

    def test_a_wide_table_on_a_landscape_page_and_the_text_back_in_portrait(self, wide_pdf):
        portrait = [page.width < page.height for page in wide_pdf]
        assert portrait[:3] == [True, False, True]
        turned = wide_pdf[1]
        assert any(line.text.startswith("区县") for line in turned.lines)
        assert landscape_number(turned).text == "—2—"  # numbered on from the other pages
        assert wide_pdf[2].lines[0].text.startswith("以上数据")


CHARACTER_4 = 14  # points: a 4号 character, the number's


@needs_libreoffice
class TestTheLandscapePageNumber:
    """Turned back to portrait as bound (the table's head at the sheet's
    left), the landscape page's left edge is the sheet's foot: the number
    runs down that edge where a portrait page's number stands, its dashes
    7 mm beyond the text block (35 mm from the edge on a portrait page,
    so 28 mm from it), one character in from the block's end: the sheet's
    right (the page's lower end) on odd pages, its left (the upper end) on
    even ones."""

    def test_on_an_even_page_at_the_upper_end_of_the_left_edge(self, wide_pdf):
        number = landscape_number(wide_pdf[1])
        assert number.y_max - number.y_min > 2 * (number.x_max - number.x_min)  # turned: runs down the edge
        assert abs((number.x_min + number.x_max) / 2 - 28 * MM) < 1 * MM
        assert abs(number.y_min - (28 * MM + CHARACTER_4)) < CHARACTER_4 / 4

    def test_its_dashes_7_mm_beyond_the_text_block(self, wide_pdf, wide_pdf_path):
        pixels = Pixels(wide_pdf_path, 2, wide_pdf_path.parent / "pixels", resolution=600)
        assert abs(turned_dash_middle(pixels, landscape_number(wide_pdf[1])) - (35 - 7) * MM) < 0.5 * MM

    def test_on_an_odd_page_at_the_lower_end(self, wide_on_odd):
        _, found = wide_on_odd
        turned = [number for number, page in enumerate(found, 1) if page.width > page.height]
        assert turned == [3]
        number = landscape_number(found[2])
        assert number.text == "—3—"
        assert abs((number.x_min + number.x_max) / 2 - 28 * MM) < 1 * MM
        assert abs(number.y_max - ((210 - 26) * MM - CHARACTER_4)) < CHARACTER_4 / 4

    def test_the_portrait_pages_keep_their_numbers_under_the_text_block(self, wide_on_odd):
        _, found = wide_on_odd
        for number, page in enumerate(found, 1):
            if page.width < page.height and number > 1:
                line = next(line for line in page.lines if line.text == "—%d—" % number)
                assert line.y_min > (297 - 35) * MM and line.x_max - line.x_min > line.y_max - line.y_min

    def test_the_package_gives_the_landscape_section_footers_of_its_own(self, wide_on_odd):
        data, _ = wide_on_odd
        assert_schema_valid(data, laid_out=True)
        with zipfile.ZipFile(io.BytesIO(data)) as package:
            body = package.read("word/document.xml").decode("utf-8")
            sections = re.findall(r"<w:sectPr.*?</w:sectPr>", body)
            footers = [set(re.findall(r'w:footerReference w:type="(\w+)" r:id="(\w+)"', section)) for section in sections]
            turned = [i for i, section in enumerate(sections) if 'w:orient="landscape"' in section]
            assert turned == [1] and footers[0] == footers[2] and not footers[1] & footers[0]
            relations = package.read("word/_rels/document.xml.rels").decode("utf-8")
            for kind, identifier in footers[1]:
                target = re.search(r'Id="%s"[^>]*Target="([^"]+)"|Target="([^"]+)"[^>]*Id="%s"' % (identifier, identifier),
                                   relations)
                footer = package.read("word/" + (target.group(1) or target.group(2))).decode("utf-8")
                # A vertical text box placed from the page's edges, with the PAGE field in it.
                assert "layout-flow:vertical" in footer and " PAGE " in footer and "relative:page" in footer


def chunk(name, data):
    return struct.pack(">I", len(data)) + name + data + struct.pack(">I", zlib.crc32(name + data) & 0xFFFFFFFF)


def png_header(width, height, colour_type=6):
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))


SEAL = (EXAMPLES / "seal.png").read_bytes()


def jpeg(width=64, height=64):
    output = io.BytesIO()
    Image.effect_noise((width, height), 64).convert("RGB").save(output, "JPEG")
    return output.getvalue()


HOSTILE = {
    "truncated": SEAL[:300],
    "a header only": SEAL[:16],
    "billions of pixels": png_header(2 ** 31 - 1, 2 ** 31 - 1) + chunk(b"IDAT", zlib.compress(b"\0" * 64))
    + chunk(b"IEND", b""),
    "no pixels": png_header(0, 0) + chunk(b"IDAT", zlib.compress(b"")) + chunk(b"IEND", b""),
    "no palette": png_header(4, 4, 3) + chunk(b"IDAT", zlib.compress(b"\0\0\0\0\0" * 4)) + chunk(b"IEND", b""),
    "corrupt data": SEAL[:SEAL.index(b"IDAT") + 60] + bytes(b ^ 0x5A for b in SEAL[SEAL.index(b"IDAT") + 60:
                                                                                    SEAL.index(b"IDAT") + 200])
    + SEAL[SEAL.index(b"IDAT") + 200:],
    "not a picture": b"GIF89a but not really",
    "too large": SEAL + b"\0" * (20 * 1024 * 1024),
    "a truncated JPEG": jpeg()[:len(jpeg()) // 2],
}


class TestHostilePictures:
    @pytest.mark.parametrize("kind", sorted(HOSTILE))
    def test_a_picture_in_the_text(self, tmp_path, kind):
        (tmp_path / "p.png").write_bytes(HOSTILE[kind])
        write(tmp_path, "d.md", FRONT + "![图1](p.png)" + END)
        done = run("d.md", "-o", "d.docx", cwd=tmp_path)
        assert done.returncode == 2 and len(done.stderr.splitlines()) == 1, done.stderr
        assert done.stderr.startswith("d.md: image p.png")
        assert not (tmp_path / "d.docx").exists()

    @pytest.mark.parametrize("kind", sorted(HOSTILE))
    def test_a_seal(self, tmp_path, kind):
        (tmp_path / "s.png").write_bytes(HOSTILE[kind])
        front = FRONT.replace("official:\n", "official:\n  seal: stamp\n  seal_image: s.png\n")
        write(tmp_path, "d.md", front + "正文。" + END)
        done = run("d.md", "-o", "d.docx", cwd=tmp_path)
        assert done.returncode == 2 and len(done.stderr.splitlines()) == 1, done.stderr
        assert done.stderr.startswith("d.md: front matter: official: seal_image: s.png")

    def test_a_data_uri_picture_and_a_bad_one(self, tmp_path):
        uri = "data:image/png;base64," + base64.b64encode(solid_png(20, 10)).decode()
        data = converted(tmp_path, "u.md", FRONT + "![](%s)" % uri + END)
        assert document_xml(data).count("<wp:inline") == 1
        done = run(write(tmp_path, "b.md", FRONT + "![](data:image/png;base64,@@@)" + END), "-o", "b.docx",
                   cwd=tmp_path)
        assert done.returncode == 2 and "not valid base64" in done.stderr

    def test_exif_orientation_applied_and_gif_converted(self, tmp_path):
        jpeg = io.BytesIO()
        exif = Image.Exif()
        exif[0x0112] = 6  # turned a quarter: shown 10 wide, 40 high
        Image.new("RGB", (40, 10), (200, 0, 0)).save(jpeg, "JPEG", exif=exif.tobytes())
        (tmp_path / "p.jpg").write_bytes(jpeg.getvalue())
        Image.new("P", (8, 8)).save(tmp_path / "g.gif")
        data = converted(tmp_path, "e.md", FRONT + "![](p.jpg)\n\n![](g.gif)" + END)
        assert '<wp:extent cx="%d" cy="%d"/>' % (10 * 9525, 40 * 9525) in document_xml(data)
        with zipfile.ZipFile(io.BytesIO(data)) as package:
            names = [name for name in package.namelist() if name.startswith("word/media/picture")]
        assert sorted(name.rsplit(".", 1)[1] for name in names) == ["jpeg", "png"]
