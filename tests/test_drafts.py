"""Drafts as a clerk has them (Word packages, old .doc files, texts in the
encodings Windows and Linux write) converted by the command: what each
paragraph was taken for, the numbers the output shows, nothing of the
draft's text lost, the one-line refusals of bad drafts."""

import collections
import io
import shutil
import subprocess
import sys
import zipfile

import pytest
from lxml import etree

from drafts_corpus import (NOTICE_TEXT, R, add_part, many_paragraphs, numbered_notice, revised_notice,
                           typed_notice)
from schema import assert_schema_valid

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
NUMERALS = set("〇零一二三四五六七八九十")


def run(*args, cwd, input=None):
    return subprocess.run([sys.executable, "-m", "quillmark_cli", *map(str, args)], cwd=str(cwd),
                          capture_output=True, timeout=300, input=input)


def converted(tmp_path, name, data, *options):
    (tmp_path / name).write_bytes(data)
    done = run(name, "-o", "out.docx", *options, cwd=tmp_path)
    assert done.returncode == 0, done.stderr.decode()
    return (tmp_path / "out.docx").read_bytes(), done.stderr.decode()


def paragraphs(package):
    """(style id, text, numbered) of each body paragraph."""
    with zipfile.ZipFile(io.BytesIO(package)) as z:
        root = etree.fromstring(z.read("word/document.xml"))
    found = []
    for p in root.iter("{%s}p" % W):
        style = p.find("{%s}pPr/{%s}pStyle" % (W, W))
        numbered = p.find("{%s}pPr/{%s}numPr" % (W, W)) is not None
        text = "".join(t.text or "" for t in p.iter("{%s}t" % W))
        found.append((style.get("{%s}val" % W) if style is not None else None, text, numbered))
    return found


def package_text(package):
    with zipfile.ZipFile(io.BytesIO(package)) as z:
        return "".join(t.text or "" for name in z.namelist() if name.startswith("word/") and name.endswith(".xml")
                       for t in etree.fromstring(z.read(name)).iter("{%s}t" % W))


def chinese(text):
    return collections.Counter(c for c in text if "\u4e00" <= c <= "\u9fff" and c not in NUMERALS)


def assert_nothing_lost(draft_text, package):
    lost = chinese(draft_text) - chinese(package_text(package))
    assert not lost, lost


def texts(package):
    return [text for _, text, _ in paragraphs(package)]


@pytest.fixture(scope="module")
def result(tmp_path_factory):
    return converted(tmp_path_factory.mktemp("typed"), "notice.docx", typed_notice())


class TestTypedWordDraft:
    def test_masthead_and_record_block_fields_are_taken(self, result):
        package, warnings = result
        text = package_text(package)
        for field in ("某市应急管理局文件", "某应急〔2026〕12号", "签发人", "张三", "000001", "机密★1年", "特急",
                      "抄送：市安委会各成员单位，各区县人民政府", "某市应急管理局办公室", "2026年12月13日印发"):
            assert field in text
        assert "paragraph 3: taken for the masthead's number: 某应急〔2026〕12号 (written 某应急[2026]12号)" in warnings

    def test_title_keeps_its_two_lines_and_addressees_stand_under_it(self, result):
        package, warnings = result
        found = texts(package)
        title = next(text for text in found if text.startswith("关于"))
        assert title == "关于开展2026年度安全生产检查工作的通知"
        assert found[found.index(title) + 1] == "各区县应急管理局，各有关企业："
        assert "paragraph 5: taken for the title's second line" in warnings

    def test_headings_are_numbered_by_the_document_not_by_their_typed_numbers(self, result):
        package, warnings = result
        numbered = [(text, style) for style, text, is_numbered in paragraphs(package) if is_numbered]
        assert [text for text, _ in numbered] == ["提高思想认识", "加强组织领导。各单位要高度重视，主要负责同志亲自部署。",
                                                  "明确责任分工。", "细化检查清单。", "检查内容"]
        assert "typed number 三、 replaced by 二、, the number of its place" in warnings

    def test_body_is_cleaned_and_closing_recognised(self, result):
        package, warnings = result
        found = texts(package)
        assert "为深入贯彻落实安全生产责任制，现将有关事项通知如下。" in found
        assert "重点检查危险化学品、消防和道路交通领域。" in found
        assert "特此通知。" in found
        assert "市应急管理局" in found and "2026年12月13日" in found
        assert "（此件公开发布）" in found
        assert any(text.startswith("附件：1.检查表") for text in found)
        assert "taken for the signature" in warnings
        # A warning about the Markdown the draft became names a line only
        # where it has one.
        assert "notice.docx: the last " in warnings and "Markdown line  " not in warnings

    def test_nothing_is_lost_and_the_package_is_valid(self, result):
        package, _ = result
        assert_nothing_lost(NOTICE_TEXT + "单位人数一局三人", package)
        assert_schema_valid(package, laid_out=True)

    def test_bold_is_kept(self, result):
        package, _ = result
        with zipfile.ZipFile(io.BytesIO(package)) as z:
            root = etree.fromstring(z.read("word/document.xml"))
        bold = ["".join(t.text for t in r.iter("{%s}t" % W)) for r in root.iter("{%s}r" % W)
                if r.find("{%s}rPr/{%s}b" % (W, W)) is not None]
        assert "安全生产责任制" in bold


def test_automatic_numbering_is_read_from_the_numbering_definitions(tmp_path):
    package, warnings = converted(tmp_path, "numbered.docx", numbered_notice())
    numbered = [text for _, text, is_numbered in paragraphs(package) if is_numbered]
    assert numbered == ["总体要求", "压实责任", "每日巡查", "每周检查", "工作措施", "加强宣传"]
    assert "• 张贴海报" in texts(package)  # a bullet is no heading: it prints, and is kept
    assert "taken for a heading of level 2 by automatic numbering （一）" in warnings
    assert "2026年12月13日" in texts(package)
    assert_schema_valid(package, laid_out=True)


def test_tracked_changes_are_accepted_comments_dropped_and_footnotes_kept(tmp_path):
    package, warnings = converted(tmp_path, "revised.docx", revised_notice())
    found = texts(package)
    assert "会议改在周五上午召开。[1]" in found
    assert "[1] 地点为三楼会议室" in found
    assert "周四下午" not in package_text(package)
    assert "tracked changes accepted: 1 insertions kept, 1 deletions left out" in warnings
    assert "comment left out: «请核对会议室»" in warnings
    assert_schema_valid(package, laid_out=True)


def test_an_external_relationship_is_not_fetched(tmp_path):
    data = add_part(typed_notice(), "", "", R + "/image", external="http://127.0.0.1:9/seal.png")
    package, warnings = converted(tmp_path, "linked.docx", data)
    assert "a image outside the package (http://127.0.0.1:9/seal.png) not fetched" in warnings


@pytest.mark.skipif(shutil.which("soffice") is None, reason="LibreOffice is not installed")
@pytest.mark.parametrize("suffix, saved_as", [(".doc", "doc"), (".wps", "doc"), (".rtf", "rtf"), (".odt", "odt")])
def test_an_old_format_is_converted_by_libreoffice_first(tmp_path, suffix, saved_as):
    (tmp_path / "notice.docx").write_bytes(typed_notice())
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + (tmp_path / "profile").as_uri(),
                    "--convert-to", saved_as, "--outdir", str(tmp_path / "old"), str(tmp_path / "notice.docx")],
                   capture_output=True, timeout=120, check=True)
    saved = (tmp_path / "old" / ("notice." + saved_as)).read_bytes()
    package, warnings = converted(tmp_path, "notice" + suffix, saved)
    numbered = [text for _, text, is_numbered in paragraphs(package) if is_numbered]
    assert numbered[0] == "提高思想认识" and numbered[-1] == "检查内容"
    assert "关于开展2026年度安全生产检查工作的通知" in texts(package)
    assert_nothing_lost(NOTICE_TEXT, package)


def test_without_libreoffice_an_old_format_says_how_to_install_it(tmp_path):
    import os

    (tmp_path / "notice.doc").write_bytes(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(504))
    done = subprocess.run([sys.executable, "-m", "quillmark_cli", "notice.doc"], cwd=str(tmp_path),
                          capture_output=True, timeout=120, env=dict(os.environ, PATH=str(tmp_path / "none")))
    assert done.returncode == 1
    assert done.stderr.decode().splitlines() == [
        "notice.doc: reading a .doc, .wps, .rtf or .odt draft needs LibreOffice (soffice) on PATH: install it, for "
        "example with 'apt-get install libreoffice-writer-nogui' on Debian or Ubuntu, or save the draft as .docx"]


class TestTextDrafts:
    @pytest.mark.parametrize("encoding", ["utf-8", "utf-8-sig", "utf-16", "gb18030"])
    def test_each_encoding_gives_the_same_document(self, tmp_path, encoding):
        package, warnings = converted(tmp_path, "notice.txt", NOTICE_TEXT.encode(encoding))
        numbered = [text for _, text, is_numbered in paragraphs(package) if is_numbered]
        assert numbered[0] == "提高思想认识" and len(numbered) == 5
        assert_nothing_lost(NOTICE_TEXT, package)
        assert ("read as GB18030" in warnings) == (encoding == "gb18030")

    def test_standard_input_with_from_text(self, tmp_path):
        done = run("--from", "text", "-", "--print-markdown", cwd=tmp_path, input=NOTICE_TEXT.encode("gb18030"))
        assert done.returncode == 0, done.stderr
        markdown = done.stdout.decode()
        assert "## 提高思想认识" in markdown and "### 加强组织领导。" in markdown
        assert "> 2026年12月13日" in markdown
        assert '  number: "某应急〔2026〕12号"' in markdown

    def test_undecodable_text_is_refused_with_its_byte_offset(self, tmp_path):
        (tmp_path / "bad.txt").write_bytes("通知".encode("utf-8") + b"\xff\xfe\xfd")
        done = run("bad.txt", cwd=tmp_path)
        assert done.returncode == 2
        assert done.stderr.decode().startswith("bad.txt: byte 6: neither UTF-8")
        assert len(done.stderr.decode().splitlines()) == 1

    def test_wrong_numbers_far_down_the_count_are_told(self, tmp_path):
        from quillmark_cli.input.recognition.numbers import chinese_numeral

        lines = ["关于若干事项的通知", "各单位："]
        for number in range(1, 113):
            typed = number + 1 if number == 112 else number
            lines += ["%s、事项%d" % (chinese_numeral(typed), number), "正文。"]
        (tmp_path / "long.txt").write_text("\n".join(lines), encoding="utf-8")
        done = run("long.txt", "--print-markdown", cwd=tmp_path)
        assert done.stdout.decode().count("\n## 事项") == 112
        told = [line for line in done.stderr.decode().splitlines() if "typed number" in line]
        assert told == ["long.txt: paragraph 225: typed number 一百一十三、 replaced by 一百一十二、, the number of its "
                        "place"]

    def test_the_printed_markdown_converts_to_the_same_document(self, tmp_path):
        (tmp_path / "notice.txt").write_text(NOTICE_TEXT, encoding="utf-8")
        markdown = run("notice.txt", "--print-markdown", cwd=tmp_path).stdout
        (tmp_path / "notice.md").write_bytes(markdown)
        assert run("notice.md", "-o", "a.docx", cwd=tmp_path).returncode == 0
        assert run("notice.txt", "-o", "b.docx", cwd=tmp_path).returncode == 0
        assert texts((tmp_path / "a.docx").read_bytes()) == texts((tmp_path / "b.docx").read_bytes())


def _declared_size(data, size):
    """`data` (a zip) with the central directory saying word/document.xml
    inflates to `size` bytes."""
    data = bytearray(data)
    entry = data.rfind(b"PK\x01\x02", 0, data.find(b"word/document.xml", data.find(b"PK\x01\x02")))
    data[entry + 24:entry + 28] = size.to_bytes(4, "little")
    return bytes(data)


OLE = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(504)


# Named by the file alone: the packages made here carry the time they were
# made, and pytest-xdist's workers, which collect them apart, must find the
# same tests.
BAD_DRAFTS = [
    ("empty.docx", b"", "empty (0 bytes): there is no draft to read"),
    ("old.docx", OLE + b"WordDocument", "an old Word document (.doc) named as a Word package"),
    ("locked.docx", OLE + "EncryptedPackage".encode("utf-16-le"), "an encrypted (password-protected) Word document"),
    ("cut.docx", typed_notice()[:2000], "a damaged Word package"),
    ("text.docx", b"just text", "not a Word package (no zip file)"),
    ("bomb.docx", _declared_size(typed_notice(), 3 << 30), "that would inflate to more than 256 MiB"),
    ("liar.docx", _declared_size(typed_notice(), 100), "a damaged Word package"),
    ("empty.txt", b"", "empty (0 bytes)"),
]


@pytest.mark.parametrize("name, data, message", BAD_DRAFTS, ids=[name for name, _, _ in BAD_DRAFTS])
def test_bad_drafts_get_one_line_and_the_batch_goes_on(tmp_path, name, data, message):
    (tmp_path / name).write_bytes(data)
    (tmp_path / "good.txt").write_text(NOTICE_TEXT, encoding="utf-8")
    done = run(name, "good.txt", "-d", "out", cwd=tmp_path)
    assert done.returncode == 2
    lines = [line for line in done.stderr.decode().splitlines() if line.startswith(name)]
    assert len(lines) == 1 and message in lines[0], lines
    assert (tmp_path / "out" / "good.docx").exists()
    assert not (tmp_path / "out" / (name.rsplit(".", 1)[0] + ".docx")).exists() or name.startswith("good")


def test_a_hundred_thousand_paragraphs_are_read(tmp_path):
    from quillmark_cli.input.drafts.reading import draft_markdown

    markdown, _ = draft_markdown(many_paragraphs(100000), "docx")
    assert markdown.count("\n\n") >= 99999
    assert "第99999段正文内容。" in markdown


class TestMarkdownRecognition:
    PLAIN = ("# 关于做好冬季防火工作的通知\n\n各单位：\n\n为切实做好冬季防火工作，现将有关事项通知如下。\n\n"
             "一、总体要求\n\n（一）压实责任。各单位要落实主体责任。\n\n1.每日巡查。\n\n三、工作措施\n\n特此通知。\n\n")

    def elements(self, tmp_path, text):
        (tmp_path / "in.md").write_text(text, encoding="utf-8")
        done = run("in.md", "--print-json", cwd=tmp_path)
        assert done.returncode == 0, done.stderr
        import json

        return json.loads(done.stdout)["document"]["elements"], done.stderr.decode()

    @pytest.mark.parametrize("closing", ["市消防救援支队\n\n2026-12-13\n", "> 市消防救援支队\n>\n> 2026-12-13\n"])
    def test_typed_headings_and_a_closing_signature_are_recognised(self, tmp_path, closing):
        elements, warnings = self.elements(tmp_path, self.PLAIN + closing)
        headers = [(e["level"], e["text"]) for e in elements if e["type"] == "header"]
        assert headers == [(1, "总体要求"), (2, "压实责任。各单位要落实主体责任。"), (3, "每日巡查。"), (1, "工作措施")]
        assert [(e["style_name"], e["text"]) for e in elements[-2:]] == [("落款", "市消防救援支队"),
                                                                         ("落款", "2026年12月13日")]
        assert elements[-3]["text"] == "特此通知。"
        assert "in.md:13: typed number 三、 replaced by 二、" in warnings

    def test_explicit_markdown_wins(self, tmp_path):
        text = ("---\nstyles:\n  quote: 正文\n---\n# 通知\n\n## 总体要求\n\n一、这一段不是标题\n\n1. 列表项\n\n"
                "> 市消防救援支队\n>\n> 2026年12月13日\n")
        elements, _ = self.elements(tmp_path, text)
        assert [e["text"] for e in elements if e["type"] == "header"] == ["总体要求"]
        assert "一、这一段不是标题" in [e.get("text") for e in elements]
        assert all(e["style_name"] == "正文" for e in elements[-2:])

    def test_a_list_item_is_no_heading(self, tmp_path):
        elements, _ = self.elements(tmp_path, "# 通知\n\n1. 第一项\n2. 第二项\n")
        assert not [e for e in elements if e["type"] == "header"]


@pytest.mark.skipif(shutil.which("soffice") is None, reason="LibreOffice is not installed")
def test_the_rendered_page_shows_the_documents_numbers_and_indents(tmp_path):
    from pdf_pages import MM, pages

    (tmp_path / "notice.docx").write_bytes(typed_notice())
    done = run("notice.docx", "-o", "notice.pdf", cwd=tmp_path)
    assert done.returncode == 0, done.stderr.decode()
    lines = [line for page in pages(tmp_path / "notice.pdf") for line in page.lines]

    def line(start):
        return next(found for found in lines if found.text.startswith(start))

    left = 28 * MM  # the left margin
    addressees = line("各区县应急管理局")
    assert abs(addressees.x_min - left) < 2  # flush left under the title
    for text in ("一、提高思想认识", "（一）加强组织领导", "1.明确责任分工", "（1）细化检查清单", "二、检查内容",
                 "为深入贯彻落实"):
        assert line(text).x_min > left + 16 * 2 - 4, text  # two characters in, as the body
    assert not [found for found in lines if found.text.startswith("三、")]  # the typed number is not shown
    title = line("关于开展2026年度安全生产")
    assert line("检查工作的通知").y_min > title.y_min  # the draft's break kept


def test_punctuation_is_made_full_width_on_request_only(tmp_path):
    text = "关于报送材料的通知\n各单位:\n请于3:00前报送材料,见附件(检查表);版本1.5,\"按时\"报送!\n"
    (tmp_path / "notice.txt").write_text(text, encoding="utf-8")
    assert run("notice.txt", "-o", "plain.docx", cwd=tmp_path).returncode == 0
    done = run("notice.txt", "-o", "normalised.docx", "--normalise-punctuation", cwd=tmp_path)
    assert done.returncode == 0
    assert "punctuation in Chinese text made full-width in 1 places" in done.stderr.decode()
    assert "请于3:00前报送材料,见附件(检查表);版本1.5,\"按时\"报送!" in texts((tmp_path / "plain.docx").read_bytes())
    assert "请于3:00前报送材料，见附件（检查表）；版本1.5,“按时”报送！" in texts(
        (tmp_path / "normalised.docx").read_bytes())
