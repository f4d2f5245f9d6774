"""quillmark check, run as a user runs it: every example, as its .docx and as
its PDF, passes every rule (where a fault the layout still has makes a
rule fail, that expectation alone is marked); documents broken on purpose
are flagged, each with its clause; bad input is one line and exit 2."""

import io
import json
import os
import re
import shutil
import subprocess
import sys
import zipfile

import pytest

from quillmark_cli.check.wording import RULES
from test_cli import EXAMPLES, run

RENDERS = shutil.which("soffice") is not None and "asan" not in os.environ.get("LD_PRELOAD", "")
needs_libreoffice = pytest.mark.skipif(not RENDERS, reason="LibreOffice renders the .docx and the PDFs")

OFFICIAL = ["checklist.md", "joint-notice.md", "letter.md", "letter.json", "minutes.md", "minutes.json",
            "notice.md", "notice.json", "order.md", "order.json", "sealed-notice.md"]
NOT_OFFICIAL = ["default.json", "english.json"]
def check(*args, cwd, env=None):
    done = subprocess.run([sys.executable, "-m", "quillmark_cli", "check", *map(str, args)], cwd=str(cwd),
                          capture_output=True, text=True, timeout=240, env=env)
    return done


def results(path, cwd):
    done = check("--json", path, cwd=cwd)
    assert done.returncode in (0, 1), done.stderr
    report = json.loads(done.stdout)
    assert (done.returncode == 1) == (not report["passed"])
    return {rule["rule"]: rule for rule in report["rules"]}, report


@pytest.fixture(scope="module")
def examples(tmp_path_factory):
    """Every example as the command writes it: its .docx and its PDF."""
    work = tmp_path_factory.mktemp("examples")
    for name in OFFICIAL + NOT_OFFICIAL:
        target = work / name.replace(".", "-")
        target.mkdir()
        done = run(EXAMPLES / name, "-o", target / "document.docx", cwd=EXAMPLES)
        assert done.returncode == 0, done.stderr
        if RENDERS:
            done = run(EXAMPLES / name, "-o", target / "document.pdf", cwd=EXAMPLES)
            assert done.returncode == 0, done.stderr
    return work


@needs_libreoffice
class TestTheExamples:
    @pytest.mark.parametrize("name", OFFICIAL)
    def test_every_rule_holds_on_the_pdf(self, examples, name):
        rules, report = results(examples / name.replace(".", "-") / "document.pdf", examples)
        failed = {rule for rule, result in rules.items() if result["status"] == "fail"}
        assert not failed, [rules[rule]["measured"] for rule in failed]
        assert not report["rendered_here"] and not any(result["rendered"] for result in rules.values())
        measured = {rule for rule, result in rules.items() if result["status"] != "absent"}
        assert {"page-size", "margins", "page-number-position"} <= measured
        # An order's text now takes two lines (no reader's space by its numerals): one distance between
        # lines, and the rule measures the pitch from two or more.
        assert name in ("order.md", "order.json") or "line-pitch" in measured
        assert name == "checklist.md" or {"mark-position", "mark-face"} <= measured

    @pytest.mark.parametrize("name", OFFICIAL)
    def test_the_docx_fails_no_rule_and_a_renderer_s_difference_is_a_warning(self, examples, name):
        rules, report = results(examples / name.replace(".", "-") / "document.docx", examples)
        assert report["rendered_here"] and {pair["font"] for pair in report["stand_ins"]} >= {"仿宋_GB2312"}
        failed = {rule for rule, result in rules.items() if result["status"] == "fail"}
        assert not failed, [rules[rule]["measured"] for rule in failed]
        for rule, result in rules.items():
            assert result["status"] != "warn" or result["rendered"], rule
        # What the file says is judged on the file, whatever renders it.
        file_rules = {"page-size", "margins", "grid-lines", "characters", "body-face", "title", "page-number-form"}
        for rule in file_rules:
            assert not rules[rule]["rendered"] and rules[rule]["status"] in ("pass", "absent"), rule

    @pytest.mark.parametrize("name", NOT_OFFICIAL)
    def test_a_document_that_is_not_official_is_told_so(self, examples, name):
        rules, report = results(examples / name.replace(".", "-") / "document.docx", examples)
        assert not report["passed"]
        assert rules["page-size"]["status"] == "fail" and rules["margins"]["status"] == "fail"

    def test_one_line_per_rule_and_a_summary(self, examples):
        done = check(examples / "order-md" / "document.pdf", cwd=examples)
        lines = done.stdout.splitlines()
        assert done.returncode == 0
        assert lines[0].endswith("format: order")
        rule_lines = [line for line in lines if line[:1] in "✓✗!–"]
        assert len(rule_lines) == len(lines) - 2
        assert re.search(r"✓  7\.2\.4, 10 mark's position: top 20\.\d mm under the block's top \(asked 20\.0\)",
                         done.stdout)
        assert re.search(r"✓  7\.5 page number's dash: [67]\.\d mm under the block \(page 1\) — asks 7 mm", done.stdout)
        assert re.fullmatch(r"\d+ passed, 0 failed, 0 differ only as rendered here, \d+ not measured", lines[-1])

    def test_a_wps_or_doc_file_is_read_through_libreoffice(self, examples, tmp_path):
        shutil.copy(str(examples / "sealed-notice-md" / "document.docx"), str(tmp_path / "notice.docx"))
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + (tmp_path / "profile").as_uri(),
                        "--convert-to", "doc", "--outdir", str(tmp_path), str(tmp_path / "notice.docx")],
                       check=True, capture_output=True, timeout=180)
        (tmp_path / "notice.doc").rename(tmp_path / "notice.wps")
        rules, report = results(tmp_path / "notice.wps", tmp_path)
        assert report["passed"] and report["format"] == "common"
        assert rules["signature"]["measured"].startswith("date 3.9 characters")  # sealed: 4 from the right
        assert rules["record-text"]["status"] == "pass" and rules["title"]["status"] == "pass"

    def test_chinese_where_the_locale_asks(self, examples):
        env = dict(os.environ, LANG="zh_CN.UTF-8", LC_ALL="")
        done = check(examples / "notice-md" / "document.docx", cwd=examples, env=env)
        assert "幅面" in done.stdout and "替代字体" in done.stdout
        assert re.search(r"\d+项符合，\d+项不符合", done.stdout.splitlines()[-1])


def _doctor(package, change):
    """`package` with `change(name, xml)` applied to its document and
    footers."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(package)) as source, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for item in source.infolist():
            data = source.read(item)
            if re.fullmatch(r"word/(document|footer\d+)\.xml", item.filename):
                data = change(item.filename, data.decode("utf-8")).encode("utf-8")
            target.writestr(item, data)
    return out.getvalue()


MM_25 = str(round(25 / 25.4 * 1440))
DOCTORED = {
    # name: (the change, the rule it breaks, its clause, whether the file itself says so)
    "margins-25mm": (lambda name, xml: re.sub(r'w:(top|right|bottom|left)="\d+"', r'w:\1="%s"' % MM_25, xml)
                     if name == "word/document.xml" else xml, "margins", "5.2.1", True),
    "30-lines": (lambda name, xml: xml.replace('w:linePitch="579"', 'w:linePitch="425"').replace(
        'w:line="579"', 'w:line="425"'), "grid-lines", "5.2.3", True),
    "black-mark": (lambda name, xml: xml.replace('<w:color w:val="FF0000"/><w:sz w:val="72"/>',
                                                 '<w:color w:val="000000"/><w:sz w:val="72"/>'),
                   "mark-face", "7.2.4", True),
    "record-block-mid-page": (lambda name, xml: re.sub(r"<w:tblpPr [^>]*/>", "", xml), "record-rules", "7.4.1",
                              False),
    "page-number-centred": (lambda name, xml: re.sub(r'<w:jc w:val="(left|right)"/>', '<w:jc w:val="center"/>',
                                                     re.sub(r'<w:ind w:(left|right)="280"[^/]*/>', "", xml))
                            if "footer" in name else xml, "page-number-position", "7.5", False),
}


@pytest.fixture(scope="module")
def doctored(tmp_path_factory, examples):
    """The notice's .docx broken one way at a time, and each rendered."""
    work = tmp_path_factory.mktemp("doctored")
    package = (examples / "notice-md" / "document.docx").read_bytes()
    for name, (change, *_) in DOCTORED.items():
        path = work / (name + ".docx")
        path.write_bytes(_doctor(package, change))
    from pdf_pages import convert_with_libreoffice

    for name in DOCTORED:
        convert_with_libreoffice(work / (name + ".docx"), work, stand_ins=True)
    return work


@needs_libreoffice
class TestDoctored:
    @pytest.mark.parametrize("name", sorted(DOCTORED))
    def test_each_fault_is_flagged_with_its_clause_on_the_docx(self, doctored, name):
        _, rule, clause, in_file = DOCTORED[name]
        done = check(doctored / (name + ".docx"), cwd=doctored)
        line = next(line for line in done.stdout.splitlines() if " %s: " % RULES[rule][1][0] in line)
        assert " %s " % clause in line
        if in_file:  # the file says so: a failure, whatever renders it
            assert line.startswith("✗ ") and done.returncode == 1, line
        else:  # only the page says so, and the page is rendered here with stand-ins: a warning
            assert line.startswith("!~"), line

    @pytest.mark.parametrize("name", sorted(name for name, spec in DOCTORED.items() if not spec[3]))
    def test_on_its_pdf_the_page_s_faults_fail(self, doctored, name):
        _, rule, clause, _ = DOCTORED[name]
        rules, report = results(doctored / (name + ".pdf"), doctored)
        assert rules[rule]["status"] == "fail" and rules[rule]["clause"].startswith(clause)
        assert not report["passed"]

    def test_thirty_lines_a_page_show_on_the_page_too(self, doctored):
        rules, _ = results(doctored / "30-lines.pdf", doctored)
        assert rules["line-pitch"]["status"] == "fail" and rules["line-pitch"]["values"]["lines"] > 26


class TestBadInput:
    @pytest.mark.parametrize("content, message", [
        (b"plain text\n", "neither a Word document"),
        (b"PK\x03\x04 not a zip", "not a Word package"),
        (b"%PDF-1.4\n garbage", "not a readable PDF"),
    ])
    def test_one_line_and_exit_2(self, tmp_path, content, message):
        (tmp_path / "document").write_bytes(content)
        done = check("document", cwd=tmp_path)
        assert done.returncode == 2 and done.stdout == ""
        assert len(done.stderr.splitlines()) == 1 and message in done.stderr, done.stderr

    def test_a_missing_file_and_bad_usage_are_2(self, tmp_path):
        assert check("missing.docx", cwd=tmp_path).returncode == 2
        assert check(cwd=tmp_path).returncode == 2
        assert check("--timeout", "0", "x.pdf", cwd=tmp_path).returncode == 2

    def test_without_libreoffice_a_pdf_is_still_checked_and_a_docx_is_one_line(self, tmp_path):
        done = run(EXAMPLES / "order.md", "-o", tmp_path / "order.docx", cwd=tmp_path)
        assert done.returncode == 0, done.stderr
        env = dict(os.environ, PATH=str(tmp_path / "nowhere"))
        done = check("order.docx", cwd=tmp_path, env=env)
        assert done.returncode == 1 and done.stdout == "" and len(done.stderr.splitlines()) == 1
        assert "install LibreOffice" in done.stderr and "or check its PDF" in done.stderr

    def test_a_file_named_check_is_still_converted(self, tmp_path):
        (tmp_path / "check").write_text("# 通知\n\n正文。\n", encoding="utf-8")
        done = run("./check", "--from", "markdown", "-o", "out.docx", cwd=tmp_path)
        assert done.returncode == 0, done.stderr
        assert (tmp_path / "out.docx").exists()

    @needs_libreoffice
    def test_a_pdf_from_standard_input(self, tmp_path):
        done = run(EXAMPLES / "order.md", "-o", tmp_path / "order.pdf", cwd=tmp_path)
        assert done.returncode == 0, done.stderr
        with open(str(tmp_path / "order.pdf"), "rb") as pdf:
            done = subprocess.run([sys.executable, "-m", "quillmark_cli", "check", "--json", "-"], stdin=pdf,
                                  capture_output=True, text=True, timeout=120)
        assert json.loads(done.stdout)["format"] == "order"


def _clerks_file(path, heading_face="楷体_GB2312", colon="：", indent=True, date="2026年12月8日"):
    """A notice as a clerk types it in Word (python-docx, not the command):
    typed heading numbers, faces set on the runs, no styles of ours."""
    import docx
    from docx.enum.text import WD_ALIGN_PARAGRAPH
    from docx.oxml.ns import qn
    from docx.shared import Mm, Pt

    document = docx.Document()
    section = document.sections[0]
    section.page_width, section.page_height = Mm(210), Mm(297)
    section.top_margin, section.bottom_margin, section.left_margin, section.right_margin = Mm(37), Mm(35), Mm(28), \
        Mm(26)
    grid = section._sectPr.find(qn("w:docGrid"))
    if grid is None:
        grid = section._sectPr.makeelement(qn("w:docGrid"), {})
        section._sectPr.append(grid)
    grid.set(qn("w:type"), "lines")
    grid.set(qn("w:linePitch"), "579")

    def paragraph(text, face="仿宋_GB2312", size=16, align=None, first_line=None):
        p = document.add_paragraph()
        p.paragraph_format.line_spacing = Pt(28.95)
        if align is not None:
            p.alignment = align
        if first_line is not None:
            p.paragraph_format.first_line_indent = Pt(first_line)
        run = p.add_run(text)
        run.font.size = Pt(size)
        run.font.name = face
        run._element.rPr.rFonts.set(qn("w:eastAsia"), face)
        return p

    paragraph("关于做好年度检查工作的通知", "方正小标宋简体", 22, WD_ALIGN_PARAGRAPH.CENTER)
    paragraph("各区县应急管理局" + colon)
    paragraph("现将有关事项通知如下。" * 3, first_line=32 if indent else 0)
    paragraph("一、总体要求", "黑体", first_line=32)
    paragraph("（一）检查范围", heading_face, first_line=32)
    paragraph("全市范围内的企业和单位。", first_line=32)
    paragraph("某市应急管理局", align=WD_ALIGN_PARAGRAPH.RIGHT)
    paragraph(date, align=WD_ALIGN_PARAGRAPH.RIGHT)
    document.save(str(path))
    return path


@needs_libreoffice
class TestAClerksOwnFile:
    def test_its_elements_are_told_from_faces_and_places_and_pass(self, tmp_path):
        rules, report = results(_clerks_file(tmp_path / "notice.docx"), tmp_path)
        for rule in ("page-size", "margins", "grid-lines", "title", "addressees", "headings", "body-indent",
                     "date-form", "body-face"):
            assert rules[rule]["status"] == "pass", (rule, rules[rule]["measured"])
        assert rules["page-number-form"]["status"] == "fail"  # Word's blank document has none
        assert report["format"] == "common" and rules["mark-face"]["status"] == "absent"

    @pytest.mark.parametrize("fault, rule, clause", [
        (dict(heading_face="黑体"), "headings", "7.3.3"),
        (dict(colon=":"), "addressees", "7.3.2"),
        (dict(indent=False), "body-indent", "7.3.3"),
        (dict(date="二〇二六年十二月八日"), "date-form", "7.3.5.4"),
    ])
    def test_each_fault_is_flagged(self, tmp_path, fault, rule, clause):
        rules, report = results(_clerks_file(tmp_path / "notice.docx", **fault), tmp_path)
        assert rules[rule]["status"] == "fail" and rules[rule]["clause"] == clause, rules[rule]
        assert not report["passed"]
