"""`quillmark check FILE`: one line per rule, a summary, and the exit
status: 0 when no rule fails (rules that differ only as LibreOffice
rendered the document here, with stand-in faces, are warnings), 1 when a
rule fails or LibreOffice cannot render, 2 for unusable input or usage."""

import argparse
import sys

from quillmark_cli.errors import BAD_INPUT_STATUS, FAILED_STATUS, InputError
from quillmark_cli.running import signals
from quillmark_cli.running.terminal import shown

RENDER_SECONDS = 60


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="quillmark check",
        description="Measure an official document against GB/T 9704-2012: one line per rule (✓ passes, ✗ fails, "
                    "! differs only as rendered here with stand-in fonts, – not measured; ~ marks rules measured "
                    "on the rendered page).",
        epilog="Exit status: 0 when no rule fails, 1 when one does (or LibreOffice cannot render the document), "
               "2 for unusable input or usage. Messages are in Chinese where the locale is zh_*.")
    parser.add_argument("file", metavar="FILE", help="a .docx, .doc or .wps (rendered by LibreOffice), or a PDF; "
                                                     "- for standard input")
    parser.add_argument("--json", action="store_true", help="print the results as JSON")
    parser.add_argument("--timeout", type=float, default=RENDER_SECONDS, metavar="SECONDS",
                        help="how long LibreOffice may take over the document (default: %d)" % RENDER_SECONDS)
    args = parser.parse_args(argv)
    if not args.timeout > 0:
        parser.error("--timeout: expected a positive number of seconds")
    return args


def main(argv):
    with signals.handled(restore=False):
        try:
            args = parse_arguments(argv)
            return run(args)
        except signals.Interrupted as stop:
            signals.delivered()
            return stop.status


def run(args):
    from pathlib import Path

    from quillmark_cli.check.measure import measure
    from quillmark_cli.check.package import NotAPackage
    from quillmark_cli.check.pages import UnreadablePdf
    from quillmark_cli.check.report import json_report, text_report
    from quillmark_cli.check.sources import Unusable, source_of
    from quillmark_cli.check.wording import Wording, chinese
    from quillmark_cli.input.reading import read_file, read_standard_input
    from quillmark_cli.output.pdf.faults import RenderError
    from quillmark_cli.output.pdf.program import find_libreoffice

    name = "standard input" if args.file == "-" else args.file
    try:
        data = read_standard_input() if args.file == "-" else read_file(Path(args.file))
        source = source_of(data, name, find_libreoffice(), args.timeout)
        kind, results = measure(source)
    except InputError as error:
        return _say(name, error, error.status)
    except (Unusable, NotAPackage, UnreadablePdf) as error:
        return _say(name, error, BAD_INPUT_STATUS)
    except RenderError as error:
        return _say(name, error, FAILED_STATUS)
    wording = Wording(chinese())
    report = json_report if args.json else text_report
    text = report(name, kind, results, source.stand_ins, source.rendered_here, wording)
    try:
        sys.stdout.write(text)
        sys.stdout.flush()
    except BrokenPipeError:
        return FAILED_STATUS
    return FAILED_STATUS if any(result.status == "fail" for result in results) else 0


def _say(name, error, status):
    sys.stderr.write("quillmark check: %s: %s\n" % (shown(name), shown(str(error))))
    return status
