"""quillmark check's rules of the copy number's place (7.2.1-7.2.3), a joint
mark (7.2.4), a title's lines (7.3.1), the seal (7.3.5.1), the signature
stamp (7.3.5.3) and landscape pages (8), run as a user runs the command:
measured on the examples and on documents written for the element (each
rule holds), and on copies broken on purpose (each fault flagged with its
clause: a warning on the .docx, whose page is rendered here with
stand-ins, a failure on its PDF)."""

import re
import shutil

import pytest

from test_check import _doctor, check, needs_libreoffice, results
from test_cli import EXAMPLES, run

MARKS = """---
official:
  copy_number: "000001"
  secrecy: 机密★1年
  urgency: 特急
  authority: 某市应急管理局文件
  number: 某应急〔2026〕17号
---

# 关于进一步加强全市危险化学品企业安全生产专项整治和隐患排查治理工作的通知

各区县应急管理局：

现将有关事项通知如下。
"""

# The example order signed with a stamp's picture rather than room for a hand stamp.
STAMPED_ORDER = (EXAMPLES / "order.md").read_text(encoding="utf-8").replace(
    "  signer_title: 市长\n", "  signer_title: 市长\n  seal: signature\n  seal_image: seal.png\n")


LETTER_MARKS = """---
official:
  format: letter
  copy_number: "000012"
  secrecy: 秘密★6个月
  urgency: 加急
  authority: 某市应急管理局
  number: 某应急函〔2026〕22号
  addressees: 某市财政局
---

# 关于商请支持检查工作的函

现就有关事项函商如下。
"""


def _wide_table(columns=14):
    head = "| " + " | ".join("项目%d" % i for i in range(columns)) + " |\n|" + "---|" * columns + "\n"
    rows = "".join("| " + " | ".join(str(row * columns + i) for i in range(columns)) + " |\n" for row in range(4))
    return ("---\nofficial:\n  authority: 某市应急管理局文件\n  number: 某应急〔2026〕18号\n---\n\n# 关于报送检查情况的通知\n\n"
            "请按下表报送检查情况。\n\n" + head + rows + "\n请于月底前报送。\n")


WRITTEN = {"marks": MARKS, "letter-marks": LETTER_MARKS, "stamped-order": STAMPED_ORDER, "wide-table": _wide_table()}
FROM_EXAMPLES = ["joint-notice", "sealed-notice", "letter", "order"]


@pytest.fixture(scope="module")
def documents(tmp_path_factory):
    """The examples that have these elements and the documents written for
    them, each as the command writes its .docx and its PDF."""
    work = tmp_path_factory.mktemp("rules")
    shutil.copy(str(EXAMPLES / "seal.png"), str(work / "seal.png"))
    sources = {name: EXAMPLES / (name + ".md") for name in FROM_EXAMPLES}
    for name, text in WRITTEN.items():
        sources[name] = work / (name + ".md")
        sources[name].write_text(text, encoding="utf-8")
    for name, source in sources.items():
        for suffix in (".docx", ".pdf"):
            done = run(source, "-o", work / (name + suffix), cwd=source.parent)
            assert done.returncode == 0, done.stderr
    return work


def _swap(first, second):
    return lambda name, xml: xml.replace(first, "\0").replace(second, first).replace("\0", second)


TITLE = "<w:t>关于进一步加强全市危险化学品企业安全</w:t><w:br/><w:t>生产专项整治和隐患排查治理工作的通知</w:t>"
HOURGLASS = "<w:t>关于进一步加强全市危险化学品企业</w:t><w:br/><w:t>安全生产</w:t><w:br/><w:t>专项整治和隐患排查治理工作的通知</w:t>"
DOCTORED = {
    # name: (the document broken, the change, the rule it breaks, its clause)
    "urgency-over-secrecy": ("marks", _swap("机密★1年", "特急"), "copy-marks", "7.2.1-7.2.3"),
    "five-digit-copy-number": ("marks", lambda name, xml: xml.replace(">000001<", ">00001<"), "copy-marks",
                               "7.2.1-7.2.3"),
    "title-hourglass": ("marks", lambda name, xml: xml.replace(TITLE, HOURGLASS), "title-lines", "7.3.1"),
    "word-at-the-top": ("joint-notice", lambda name, xml: xml.replace(
        '<w:spacing w:before="450" w:after="0" w:line="900"', '<w:spacing w:before="0" w:after="0" w:line="900"'),
        "joint-mark", "7.2.4"),
    "seal-over-the-text": ("sealed-notice", lambda name, xml: re.sub(
        r'(<wp:positionV relativeFrom="paragraph"><wp:posOffset>)(-?\d+)',
        lambda m: m.group(1) + str(int(m.group(2)) - 1440000), xml), "seal", "7.3.5.1"),
    "date-flush-right": ("stamped-order", lambda name, xml: xml.replace(
        '<w:ind w:right="1260" w:firstLine="0"/><w:jc w:val="right"/></w:pPr><w:r><w:rPr><w:rStyle w:val="Tv落款"/>'
        '</w:rPr><w:t>2026年12月8日', '<w:ind w:right="0" w:firstLine="0"/><w:jc w:val="right"/></w:pPr><w:r><w:rPr>'
        '<w:rStyle w:val="Tv落款"/></w:rPr><w:t>2026年12月8日'), "signature-stamp", "7.3.5.3"),
}


@pytest.fixture(scope="module")
def doctored(documents):
    from pdf_pages import convert_with_libreoffice

    for name, (source, change, *_) in DOCTORED.items():
        package = (documents / (source + ".docx")).read_bytes()
        broken = _doctor(package, change)
        assert broken != package, name  # the change found what it changes
        (documents / (name + ".docx")).write_bytes(broken)
        convert_with_libreoffice(documents / (name + ".docx"), documents, stand_ins=True)
    return documents


@needs_libreoffice
class TestEachRuleHolds:
    @pytest.mark.parametrize("name, rule, measured", [
        ("marks", "copy-marks", "000001 / 机密★1年 / 特急: 0.0 characters off the block's left edge"),
        ("letter", "copy-marks", "特急: 0.0 characters off"),
        ("letter-marks", "copy-marks", "000012 / 秘密★6个月 / 加急: 0.0 characters off"),  # the number beside the first
        ("joint-notice", "joint-mark", "2 names, one under another: yes; 文件 0.0 mm off their middle"),
        ("marks", "title-lines", "2 lines of 17.8 / 17.8 characters"),
        ("sealed-notice", "seal", "top "),
        ("letter", "seal", "top "),
        ("stamped-order", "signature-stamp", "stamp 3.9 characters from the right, the title 2.0 characters left"),
        ("order", "signature-stamp", "no stamp printed; 市长 over the date, 3.9 characters from the right"),
    ])
    @pytest.mark.parametrize("suffix", [".pdf", ".docx"])
    def test_measured_and_holding(self, documents, name, rule, measured, suffix):
        rules, report = results(documents / (name + suffix), documents)
        assert rules[rule]["status"] == "pass", rules[rule]["measured"]
        assert rules[rule]["measured"].startswith(measured), rules[rule]["measured"]
        assert rules[rule]["rendered"] == (suffix == ".docx")
        assert report["passed"], [r["measured"] for r in rules.values() if r["status"] == "fail"]

    def test_elements_a_document_lacks_are_not_measured(self, documents):
        rules, _ = results(documents / "joint-notice.pdf", documents)
        assert {rules[rule]["status"] for rule in ("copy-marks", "seal", "landscape-numbers", "title-lines")} == {
            "absent"}
        assert "signature-stamp" not in rules  # an order's rule
        assert rules["title-lines"]["measured"] == "on one line"

    def test_the_seal_s_figures(self, documents):
        values = results(documents / "sealed-notice.pdf", documents)[0]["seal"]["values"]
        assert 0 <= values["gap"] <= 10.2 and values["below"] > 0 and abs(values["offset"]) <= 0.5
        assert values["cover"] > 0  # its lower edge over the date


@needs_libreoffice
class TestEachFaultFlagged:
    @pytest.mark.parametrize("name", sorted(DOCTORED))
    def test_on_the_docx_a_warning_with_its_clause(self, doctored, name):
        *_, rule, clause = DOCTORED[name]
        rules, _ = results(doctored / (name + ".docx"), doctored)
        assert rules[rule]["status"] == "warn" and rules[rule]["rendered"], rules[rule]
        assert rules[rule]["clause"].startswith(clause)

    @pytest.mark.parametrize("name", sorted(DOCTORED))
    def test_on_its_pdf_a_failure(self, doctored, name):
        *_, rule, clause = DOCTORED[name]
        rules, report = results(doctored / (name + ".pdf"), doctored)
        assert rules[rule]["status"] == "fail" and rules[rule]["clause"].startswith(clause), rules[rule]
        assert not report["passed"]

    def test_the_text_report_names_the_clause(self, doctored):
        done = check("title-hourglass.pdf", cwd=doctored)
        line = next(line for line in done.stdout.splitlines() if "title's lines" in line)
        assert line.startswith("✗  7.3.1 title's lines: 3 lines of ") and done.returncode == 1, line


MM = 72 / 25.4


def _pdf(pages):
    """A PDF of pages (width mm, height mm, content stream), its text in
    Helvetica: what another program prints, independent of our layout."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    kids = []
    for width, height, content in pages:
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content.encode("latin-1")), content))
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents %d 0 R >>" % (width * MM, height * MM, len(objects)))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(kids))
    out, offsets = b"%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (number, body)).encode("latin-1")
    start = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    out += "".join("%010d 00000 n \n" % offset for offset in offsets).encode()
    return out + ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, start)).encode()


def _across(number, left, baseline, height):
    return "BT /F1 14 Tf 1 0 0 1 %.2f %.2f Tm (\x97 %d \x97) Tj ET" % (left * MM, (height - baseline) * MM, number)


def _along(number, middle, start):
    """`number` turned a quarter clockwise (read top-down, for a sheet
    turned so that the page's left edge is its foot), its line's middle
    `middle` mm from the page's left edge, starting `start` mm from the top."""
    return "BT /F1 14 Tf 0 -1 1 0 %.2f %.2f Tm (\x97 %d \x97) Tj ET" % ((middle - 1.6) * MM, (210 - start) * MM, number)


PORTRAIT = (210, 297, _across(1, 165, 270, 297))


class TestLandscapePages:
    """The page number of a landscape page, on PDFs of any origin."""

    @needs_libreoffice
    def test_along_the_left_edge_where_the_sheet_s_foot_is_it_holds(self, tmp_path):
        # Page 2 is even: its number at the sheet's left, which is the landscape page's top.
        (tmp_path / "turned.pdf").write_bytes(_pdf([PORTRAIT, (297, 210, _along(2, 28.0, 28.0 + 4.94))]))
        rules, _ = results(tmp_path / "turned.pdf", tmp_path)
        assert rules["landscape-numbers"]["status"] == "pass", rules["landscape-numbers"]["measured"]

    @pytest.mark.parametrize("content, measured", [
        # At the lower end, as on an odd page:
        (_along(2, 28.0, 150.0), r"page 2 \(landscape\): the number along the left edge, its middle 2\d\.\d mm "
                                 r"from it, its end 2\d\.\d characters off"),
        (_along(2, 40.0, 32.9), r"page 2 \(landscape\): the number along the left edge, its middle (39|40)\.\d"),
        (_across(2, 40.0, 196.0, 210), r"page 2 \(landscape\): the number across the page"),  # at the page's foot
        ("", r"page 2 \(landscape\) has no page number"),
    ])
    def test_elsewhere_it_fails(self, tmp_path, content, measured):
        (tmp_path / "turned.pdf").write_bytes(_pdf([PORTRAIT, (297, 210, content)]))
        rules, _ = results(tmp_path / "turned.pdf", tmp_path)
        assert rules["landscape-numbers"]["status"] == "fail" and rules["landscape-numbers"]["clause"] == "8"
        assert re.match(measured, rules["landscape-numbers"]["measured"]), rules["landscape-numbers"]["measured"]

    @needs_libreoffice
    def test_our_wide_table_s_page_has_its_number_at_the_sheet_s_foot(self, documents):
        # The layout puts a landscape page's number along its left edge (docs/official.md), the turned sheet's
        # foot: it holds, and the body's rules leave the landscape page out.
        rules, _ = results(documents / "wide-table.pdf", documents)
        assert rules["landscape-numbers"]["status"] == "pass", rules["landscape-numbers"]["measured"]
        assert rules["landscape-numbers"]["measured"].startswith("page 2 (landscape): the number along the left edge")
        assert rules["line-pitch"]["status"] != "fail" and rules["line-width"]["status"] == "pass"
