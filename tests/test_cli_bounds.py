"""The command's bounds and messages at the edges: a joint mark as long as
the mark's area holds, a page too small for an official document named as the
page, an attachment's empty name with its index, a signer's title nothing
prints, and a PDF that is a header and an end marker only."""

import json
import os
import subprocess
import sys

import pytest

from test_cli import EXAMPLES, minimal, run, write_json
from test_pdf_rendering import Fake, one_line, titled

OFFICIAL_TEMPLATE = json.loads((EXAMPLES / "official-template.json").read_text(encoding="utf-8"))


def markdown(tmp_path, front_matter, text="# 关于开展检查工作的通知\n\n正文。\n"):
    path = tmp_path / "in.md"
    path.write_text("---\n%s---\n\n%s" % (front_matter, text), encoding="utf-8")
    return path


def refused(done, message):
    assert done.returncode == 2, done.stderr
    assert done.stderr.splitlines() == [message], done.stderr


def joint(count):
    return "official:\n  authority: [%s]\n  number: 某〔2026〕1号\n" % ", ".join(
        "某市第%d委员会" % n for n in range(count))


class TestJointMark:
    def test_as_many_names_as_the_mark_s_area_holds(self, tmp_path):
        markdown(tmp_path, joint(6))
        done = run("in.md", "-o", "out.docx", cwd=tmp_path)
        assert done.returncode == 0, done.stderr

    @pytest.mark.parametrize("count", [7, 20, 200])
    def test_more_are_one_line_and_status_2(self, tmp_path, count):
        markdown(tmp_path, joint(count))
        refused(run("in.md", "-o", "out.docx", cwd=tmp_path),
                "in.md: front matter: official: authority: a joint mark of %d names does not fit the mark's area "
                "on the first page, one name a line in 22 pt (2号), the smallest the mark is set in: it holds 6"
                % count)
        assert not (tmp_path / "out.docx").exists()

    @pytest.mark.skipif(not os.environ.get("PATH") or not __import__("shutil").which("soffice"),
                        reason="LibreOffice renders the pages")
    def test_the_names_and_the_text_stay_on_the_first_page(self, tmp_path):
        markdown(tmp_path, joint(6), "# 关于联合开展安全生产专项资金检查工作的通知的补充通知和有关事项的说明\n\n正文第一行。\n")
        done = run("in.md", "-o", "out.pdf", cwd=tmp_path)
        assert done.returncode == 0, done.stderr
        first = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "out.pdf", "-"], cwd=str(tmp_path),
                               capture_output=True, text=True, check=True).stdout
        text = "".join(first.split())
        assert all("某市第%d委员会" % n in text for n in range(6)) and "正文第一行" in text


class TestPageTooSmall:
    @pytest.mark.parametrize("page, shown", [
        ({"grid": {"lines": 1}}, "a text block of 156.0 mm by 225.0 mm holds 28 characters a line and 1 lines"),
        ({"margins": {"left": 105, "right": 104.9}, "grid": None},
         "a text block of 0.1 mm by 225.0 mm holds 0 characters a line and 22 lines"),
    ])
    def test_the_page_settings_are_named(self, tmp_path, page, shown):
        template = dict(OFFICIAL_TEMPLATE, page=dict(OFFICIAL_TEMPLATE["page"], **page))
        data = minimal(template=template, official={"authority": "某局", "copies_to": ["某局"],
                                                      "printed_by": "某局", "printed_on": "2026-12-08"})
        write_json(tmp_path / "in.json", data)
        done = run("in.json", "-o", "out.docx", cwd=tmp_path)
        refused(done, "in.json: template.page: %s a page; an official document needs at least 8 and 8 (set the "
                      "page's paper, margins or grid.lines)" % shown)


def test_an_empty_attachment_name_gives_its_index(tmp_path):
    markdown(tmp_path, "official:\n  authority: 某局\n  attachments: [附件甲, {name: '', file: a.md}]\n")
    refused(run("in.md", "-o", "out.docx", cwd=tmp_path),
            "in.md: front matter: official: attachments: 1: name: expected text, got nothing (put it in quotes)")
    markdown(tmp_path, "official:\n  authority: 某局\n  attachments: ['']\n")
    refused(run("in.md", "-o", "out.docx", cwd=tmp_path),
            "in.md: front matter: official: attachments: 0: expected text, got nothing (put it in quotes)")


def test_a_signer_s_title_without_a_signature_block_is_warned_of(tmp_path):
    # Closing lines ending in a date are a signature block even without the
    # quote style; without them there is none.
    order = (EXAMPLES / "order.md").read_text(encoding="utf-8").replace("styles:\n  quote: 落款\n", "")
    (tmp_path / "order.md").write_text(order.replace("> 2026年12月8日\n", ""), encoding="utf-8")
    done = run("order.md", "-o", "out.docx", cwd=tmp_path)
    assert done.returncode == 0
    assert ("order.md: front matter: official: signer_title: not printed: the text has no signature block "
            "(closing lines ending in a date, or quoted lines at the end with styles: quote: 落款)"
            ) in done.stderr.splitlines()
    (tmp_path / "order.md").write_text(order, encoding="utf-8")
    assert "signer_title" not in run("order.md", "-o", "out.docx", cwd=tmp_path).stderr
    (tmp_path / "order.md").write_text((EXAMPLES / "order.md").read_text(encoding="utf-8"), encoding="utf-8")
    assert "signer_title" not in run("order.md", "-o", "out.docx", cwd=tmp_path).stderr


def test_a_pdf_that_is_a_header_and_an_end_marker_only_is_refused(tmp_path):
    fake = Fake(tmp_path).act(**{"000000": "stub"})
    source, = titled(tmp_path, "甲")
    done = subprocess.run([sys.executable, "-m", "quillmark_cli", str(source), "-o", "甲.pdf", "--to", "pdf"],
                          cwd=str(tmp_path), env=fake.env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 1
    assert one_line(done.stderr) == "%s: cannot write PDF: LibreOffice wrote 15 bytes that are not a whole PDF" % (
        source)
    assert not (tmp_path / "甲.pdf").exists()
