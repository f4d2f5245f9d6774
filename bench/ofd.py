"""OFD output beside PDF output: the command, a whole process, writing a
batch of distinct official notices (as bench/pdf_batch.py makes them) with
--to pdf and with --to ofd, -j 1; wall and CPU seconds per notice, medians
of the runs. Then the OFD writer alone (the PDF read, the faces subset,
the package written) on the PDF of a long document at three lengths, per
page, which shows whether it is linear in the document's length.

    python bench/ofd.py [--count 10] [--runs 3]
"""

import argparse
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from pdf_batch import NOTICE, notices, timed  # noqa: E402

SECTION = "\n\n## 第{n}节\n\n" + "安全生产检查工作的有关事项，按本通知要求落实。" * 40


def per_notice(directory, paths, kind, runs):
    """(wall, CPU) seconds per notice, medians of the runs."""
    results = []
    for run in range(runs):
        out = directory / ("%s-%d" % (kind, run))
        wall, cpu = timed([sys.executable, "-m", "quillmark_cli", *map(str, paths), "--to", kind, "-d", str(out),
                           "-j", "1"], directory)
        results.append((wall / len(paths), cpu / len(paths)))
    return statistics.median(r[0] for r in results), statistics.median(r[1] for r in results)


def writer_alone(directory, sections, runs):
    """(pages, seconds per page of to_ofd) for a notice with `sections` long sections."""
    from quillmark_cli.output.ofd.convert import to_ofd
    import pypdfium2 as pdfium

    source = directory / ("long-%d.md" % sections)
    source.write_text(NOTICE + "".join(SECTION.format(n=n) for n in range(sections)), encoding="utf-8")
    pdf = directory / ("long-%d.pdf" % sections)
    subprocess.run([sys.executable, "-m", "quillmark_cli", str(source), "-o", str(pdf)], check=True,
                   stderr=subprocess.DEVNULL)
    data = pdf.read_bytes()
    pages = len(pdfium.PdfDocument(data))
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        to_ofd(data)
        times.append(time.perf_counter() - start)
    return pages, statistics.median(times) / pages


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    print("Python %s, %s, %d CPUs" % (platform.python_version(), platform.machine(), os.cpu_count()))
    with tempfile.TemporaryDirectory(prefix="quillmark-ofd-bench-") as name:
        directory = Path(name)
        paths = notices(directory, args.count)
        for kind in ("pdf", "ofd"):
            wall, cpu = per_notice(directory, paths, kind, args.runs)
            print("--to %s: %.2f s wall, %.2f s CPU per notice (%d notices, -j 1)" % (kind, wall, cpu, args.count))
        for sections in (4, 16, 64):
            pages, seconds = writer_alone(directory, sections, args.runs)
            print("OFD writer alone: %3d pages, %.3f s per page" % (pages, seconds))


if __name__ == "__main__":
    main()
