"""Benchmark: a clerk's Word draft into an official .docx.

    python bench/drafts.py            # ten pages, and 10 to 10,000 paragraphs
    python bench/drafts.py --quick    # fewer repeats

Measures a ten-page draft (typed numbers, masthead and record block typed as
text) converted in this process (read, recognised, described, generated,
laid out: conversion.convert) and as a whole process (`python -m
quillmark_cli draft.docx -o out.docx`), beside pandoc converting the same
.docx into a .docx in the same run where pandoc is installed; then the cost
per paragraph of drafts of 10 to 10,000 paragraphs, which should stay flat.
Times are wall-clock medians.
"""

import argparse
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from shutil import which

import docx
from docx.enum.text import WD_ALIGN_PARAGRAPH

from quillmark_cli.conversion import Source, convert

BODY = ("为深入贯彻落实安全生产责任制，防范化解重大安全风险，各单位要结合实际，认真组织开展隐患排查治理，"
        "确保各项工作落到实处。")
HEADINGS = ("{}、提高思想认识", "（{}）加强组织领导。各单位要高度重视。", "{}.明确责任分工。")
CHINESE = "一二三四五六七八九十"
SIZES = (10, 100, 1000, 10000)


def draft(paragraphs):
    """A draft of about `paragraphs` paragraphs, its bytes."""
    document = docx.Document()
    document.add_paragraph("某市应急管理局文件")
    document.add_paragraph("某应急〔2026〕12号")
    document.add_paragraph("关于开展安全生产检查工作的通知").alignment = WD_ALIGN_PARAGRAPH.CENTER
    document.add_paragraph("各区县应急管理局：")
    for number in range(max(1, paragraphs - 8)):
        kind = number % 8
        if kind < 3:
            value = number // 8 % 10 if kind == 0 else 0
            document.add_paragraph(HEADINGS[kind].format(CHINESE[value] if kind < 2 else 1))
        else:
            document.add_paragraph("　　" + BODY)
    document.add_paragraph("特此通知。")
    for line in ("某市应急管理局", "2026年12月13日"):
        document.add_paragraph(line).alignment = WD_ALIGN_PARAGRAPH.RIGHT
    document.add_paragraph("抄送：市安委会各成员单位。")
    path = Path(tempfile.mkdtemp()) / "draft.docx"
    document.save(str(path))
    return path


def median_time(run, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def in_process(path):
    outcome = convert(Source(path, None, True, path.name, draft="docx"), None, None)
    assert outcome.status == 0, outcome.message


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true")
    repeats = 3 if parser.parse_args().quick else 9
    ten_pages = draft(60)  # about ten pages of 22 lines
    out = ten_pages.with_name("out.docx")
    rows = [("in process", median_time(lambda: in_process(ten_pages), repeats))]
    command = [sys.executable, "-m", "quillmark_cli", str(ten_pages), "-o", str(out)]
    rows.append(("whole process", median_time(lambda: subprocess.run(command, check=True, capture_output=True),
                                              repeats)))
    if which("pandoc"):
        pandoc = ["pandoc", str(ten_pages), "-o", str(out.with_name("pandoc.docx"))]
        rows.append(("pandoc docx->docx", median_time(lambda: subprocess.run(pandoc, check=True), repeats)))
    else:
        rows.append(("pandoc docx->docx", None))
    print("ten-page draft (60 paragraphs)")
    for name, seconds in rows:
        print("  %-20s %s" % (name, "not installed" if seconds is None else "%8.1f ms" % (seconds * 1000)))
    print("cost per paragraph, in process")
    for size in SIZES:
        path = draft(size)
        seconds = median_time(lambda: in_process(path), max(1, repeats // (3 if size >= 10000 else 1)))
        print("  %6d paragraphs %9.1f ms %8.3f ms a paragraph" % (size, seconds * 1000, seconds * 1000 / size))


if __name__ == "__main__":
    main()
