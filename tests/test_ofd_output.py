"""OFD output (--to ofd, -o x.ofd): every example converted in one run,
each package's members valid against the OFD schemas, its IDs and
references sound, and the package read back by easyofd, a reader the team
did not write: the PDF's pages, their text, the red line and the seal, the
faces embedded and referenced, the metadata and the outline. And the bad
cases as the PDF has them: what LibreOffice wrote that is no PDF, a face
that cannot be embedded (an interrupt: tests/test_pdf_rendering.py)."""

import io
import os
import shutil
import sys
from types import SimpleNamespace

import pytest

from ofd_package import Package, ReadBack, ink_difference, pdf_pages, red, rendered_pages, shifted
from test_cli import EXAMPLES
from test_pdf_rendering import RENDERS, command, fake, one_line, titled  # noqa: F401

needs_libreoffice = pytest.mark.skipif(not RENDERS, reason="LibreOffice renders the pages OFD is written from")
INPUTS = sorted(EXAMPLES.glob("*.md")) + sorted(path for path in EXAMPLES.glob("*.json")
                                                 if path.name != "official-template.json")
# How much a reader's page may differ from the PDF's, as a share of what the
# same PDF page moved down by 2 mm differs from itself: text in another
# face at the same places stays well under it (about 0.45 at most, for a
# letter whose red lines easyofd outlines instead of filling), anything
# missing or misplaced by a line's height goes over.
PIXEL_BOUND = 0.6
SHIFT_MM = 2


def name_of(path):
    return path.stem + ("-json" if path.suffix == ".json" else "")


@pytest.fixture(scope="module")
def converted(tmp_path_factory):
    """Every example as OFD and as PDF, each in one run of the command."""
    if not RENDERS:
        pytest.skip("LibreOffice renders the pages OFD is written from")
    work = tmp_path_factory.mktemp("ofd")
    names = []
    for path in INPUTS:
        shutil.copy(str(path), str(work / (name_of(path) + path.suffix)))
        if path.suffix == ".md":  # pictures and seals beside it
            for picture in EXAMPLES.glob("*.png"):
                shutil.copy(str(picture), str(work / picture.name))
        names.append(work / (name_of(path) + path.suffix))
    results = {}
    for kind in ("ofd", "pdf"):
        done = command(*[name.name for name in names], "--to", kind, "-d", kind, "-j", "2", env=os.environ,
                       cwd=work, timeout=600)
        assert done.returncode == 0, done.stderr
        results[kind + "_errors"] = done.stderr
    packages = {name_of(path): Package((work / "ofd" / (name_of(path) + ".ofd")).read_bytes()) for path in INPUTS}
    pdfs = {name_of(path): (work / "pdf" / (name_of(path) + ".pdf")).read_bytes() for path in INPUTS}
    return SimpleNamespace(work=work, packages=packages, pdfs=pdfs, **results)


@pytest.fixture(scope="module")
def read_back(converted):
    # easyofd draws through reportlab, whose releases for 3.8 call md5 in a
    # way 3.8's hashlib refuses.
    if sys.version_info < (3, 9):
        pytest.skip("easyofd draws pages on Python 3.9 or later")
    pytest.importorskip("easyofd")
    return {name: ReadBack(package.data) for name, package in converted.packages.items()}


class TestThePackage:
    def test_every_member_validates_against_the_schemas(self, converted):
        for name, package in converted.packages.items():
            assert package.schema_errors() == {}, name
            assert set(package.xml) >= {"OFD.xml", "Doc_0/Document.xml"}

    def test_ids_are_unique_and_every_reference_resolves(self, converted):
        for name, package in converted.packages.items():
            assert package.integrity_errors() == [], name

    def test_the_faces_are_embedded_and_map_every_character_shown(self, converted):
        from fontTools.ttLib import TTFont

        for name, package in converted.packages.items():
            fonts = package.fonts()
            for font_id, characters in package.characters_by_font().items():
                font_name, data = fonts[font_id]
                assert data is not None, (name, font_name)
                face = TTFont(io.BytesIO(data))
                assert "glyf" in face  # TrueType outlines, which every reader takes
                assert {ord(c) for c in characters} <= set(face.getBestCmap()), (name, font_name)
            assert "not embedded" not in converted.ofd_errors

    def test_the_metadata(self, converted):
        import pypdfium2 as pdfium

        for name, package in converted.packages.items():
            metadata = pdfium.PdfDocument(converted.pdfs[name]).get_metadata_dict()
            assert package.info("Title") == (metadata["Title"] or None), name
            assert package.info("Author") == (metadata["Author"] or None), name
            assert package.info("Subject") == (metadata["Subject"] or None), name
            assert package.info("Creator") == "quillmark"
            day = metadata["CreationDate"][2:10]
            assert package.info("CreationDate") == "%s-%s-%s" % (day[:4], day[4:6], day[6:]), name
        notice = converted.packages["notice"]
        assert notice.info("Author") == "某市应急管理局" and notice.info("Subject").startswith("某应急〔2026〕")

    def test_the_outline_is_the_pdf_s_bookmarks(self, converted):
        import pypdfium2 as pdfium

        for name, package in converted.packages.items():
            marks = [mark.get_title() for mark in pdfium.PdfDocument(converted.pdfs[name]).get_toc()]
            titles = [item.get("Title") for item in package.document.iter("{http://www.ofdspec.org/2016}OutlineElem")]
            assert titles == marks, name
        assert len(list(converted.packages["notice"].document.iter("{http://www.ofdspec.org/2016}OutlineElem"))) > 2

    def test_the_page_area_is_the_pdf_s(self, converted):
        import pypdfium2 as pdfium

        for name, package in converted.packages.items():
            box = package.document.findtext("ofd:CommonData/ofd:PageArea/ofd:PhysicalBox",
                                            namespaces={"ofd": "http://www.ofdspec.org/2016"})
            width, height = map(float, box.split()[2:])
            points = pdfium.PdfDocument(converted.pdfs[name])[0].get_size()
            assert (round(width, 1), round(height, 1)) == tuple(round(p * 25.4 / 72, 1) for p in points), name
        box = converted.packages["notice"].document.findtext("ofd:CommonData/ofd:PageArea/ofd:PhysicalBox",
                                                             namespaces={"ofd": "http://www.ofdspec.org/2016"})
        assert [round(float(value)) for value in box.split()] == [0, 0, 210, 297]  # A4


class TestReadBack:
    def test_same_pages_and_text_per_page(self, converted, read_back):
        for name, back in read_back.items():
            pages = pdf_pages(converted.pdfs[name])
            assert len(back.pages) == len(pages), name
            for number, (text, _) in enumerate(pages):
                assert sorted(back.text(number)) == sorted(text), (name, number)

    def test_the_red_line_and_the_seal_where_the_pdf_has_them(self, converted, read_back):
        for name, back in read_back.items():
            for number, (_, images) in enumerate(pdf_pages(converted.pdfs[name])):
                assert len(back.images(number)) == images, (name, number)
        sealed = read_back["sealed-notice"]
        assert any(red(line["StrokeColor"]) or red(line["FillColor"]) for line in sealed.lines(0))
        assert any(back.images(number) for back in [read_back["letter"]] for number in range(len(back.pages)))
        assert sum(len(sealed.images(number)) for number in range(len(sealed.pages))) == 1
        # The seal is drawn where it is in the PDF: over the signature.
        png = next(iter(converted.packages["sealed-notice"].images().values()))
        assert png.startswith(b"\x89PNG")

    def test_the_reader_draws_the_pdf_s_pages(self, converted, read_back):
        worst = 0.0
        for name, back in read_back.items():
            ours, theirs = rendered_pages(converted.pdfs[name]), rendered_pages(back.drawn)
            assert len(theirs) == len(ours)
            for number, (page, drawn) in enumerate(zip(ours, theirs)):
                moved = ink_difference(page, shifted(page, SHIFT_MM))
                if moved < 0.5:  # a page with next to nothing on it
                    continue
                share = ink_difference(page, drawn) / moved
                worst = max(worst, share)
                assert share < PIXEL_BOUND, (name, number, share)
        assert worst > 0  # the comparison compared something


class TestCommandLine:
    def test_o_x_ofd_means_ofd_and_pdf_a_does_not_go_with_it(self, tmp_path):
        done = command(EXAMPLES / "notice.md", "--pdf-a", "-o", tmp_path / "x.ofd", env=os.environ, cwd=tmp_path)
        assert done.returncode == 2 and "--pdf-a writes PDF; it cannot go with .ofd output" in done.stderr
        done = command(EXAMPLES / "notice.md", "--pdf-a", "--to", "ofd", env=os.environ, cwd=tmp_path)
        assert done.returncode == 2

    @needs_libreoffice
    def test_o_x_ofd_writes_an_ofd(self, tmp_path):
        done = command(EXAMPLES / "notice.md", "-o", tmp_path / "notice.ofd", env=os.environ, cwd=tmp_path)
        assert done.returncode == 0, done.stderr
        assert done.stderr.splitlines()[-1].startswith("wrote %s (" % (tmp_path / "notice.ofd"))
        package = Package((tmp_path / "notice.ofd").read_bytes())
        assert package.schema_errors() == {} and package.info("Title") == "关于开展2026年度安全生产检查工作的通知"

    @needs_libreoffice
    def test_a_long_document_keeps_every_page_and_its_text(self, tmp_path):
        long = (EXAMPLES / "notice.md").read_text(encoding="utf-8") + "".join(
            "\n\n## 第%d节\n\n%s" % (n, "安全生产检查工作的有关事项。" * 60) for n in range(30))
        (tmp_path / "long.md").write_text(long, encoding="utf-8")
        shutil.copy(EXAMPLES / "inspection-chart.png", tmp_path)  # the notice's picture
        for target in ("long.pdf", "long.ofd"):
            done = command("long.md", "-o", target, env=os.environ, cwd=tmp_path)
            assert done.returncode == 0, done.stderr
        package = Package((tmp_path / "long.ofd").read_bytes())
        pages = pdf_pages((tmp_path / "long.pdf").read_bytes())
        assert len(package.page_paths()) == len(pages) > 15
        assert package.schema_errors() == {} and package.integrity_errors() == []
        for number, (text, _) in enumerate(pages):
            shown = "".join(code.text or "" for code in package.page_objects(number, "TextCode"))
            assert sorted("".join(shown.split())) == sorted(text), number

    def test_a_pdf_libreoffice_wrote_that_cannot_be_read_is_one_line(self, fake, tmp_path):
        source, = titled(tmp_path, "甲")
        done = command(source, "-o", tmp_path / "甲.ofd", env=fake.act(**{"000000": "unreadable"}).env, cwd=tmp_path)
        assert done.returncode == 1
        assert one_line(done.stderr) == "%s: cannot write OFD: cannot read LibreOffice's PDF: Failed to load " \
                                        "document (PDFium: Data format error)" % source
        assert not (tmp_path / "甲.ofd").exists()

    @needs_libreoffice
    def test_the_faces_come_from_the_pdf_not_from_the_faces_installed(self, tmp_path):
        tools = tmp_path / "tools"
        tools.mkdir()
        (tools / "fc-list").write_text("#!/bin/sh\nexit 0\n")  # fontconfig's lister, listing no face
        (tools / "fc-list").chmod(0o755)
        env = dict(os.environ, PATH=str(tools) + os.pathsep + os.environ["PATH"])
        done = command(EXAMPLES / "order.md", "-o", tmp_path / "order.ofd", env=env, cwd=tmp_path)
        assert done.returncode == 0, done.stderr
        assert "not embedded" not in done.stderr
        package = Package((tmp_path / "order.ofd").read_bytes())
        assert len(package.fonts()) >= 2 and all(data for _, data in package.fonts().values())


def pdf_with_a_face_not_embedded(name="NoSuchFace-Regular"):
    """A page of text in a TrueType font the PDF names but does not embed."""
    content = b"BT /F1 24 Tf 72 720 Td (Hello OFD) Tj ET"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.3 841.9] /Resources << /Font << /F1 4 0 R >> >> "
        b"/Contents 5 0 R >>",
        b"<< /Type /Font /Subtype /TrueType /BaseFont /%s /FirstChar 32" % name.encode() + b" /LastChar 126 /Widths ["
        + b" ".join([b"600"] * 95) + b"] /FontDescriptor 6 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /FontDescriptor /FontName /%s" % name.encode() + b" /Flags 32 /FontBBox [0 -200 1000 900] "
        b"/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>"]
    data, offsets = b"%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(data))
        data += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    table = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    data += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    return data + b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, table)


def test_a_face_that_cannot_be_embedded_is_said_and_referenced_by_name():
    from quillmark_cli.output.ofd.convert import to_ofd

    written = to_ofd(pdf_with_a_face_not_embedded())
    assert written.notes == ["the font NoSuchFace-Regular is not embedded in the OFD (its face is not installed "
                             "here): it is referenced by name"]
    package = Package(written.data)
    assert package.fonts() == {"1": ("NoSuchFace-Regular", None)}
    assert package.schema_errors() == {} and package.integrity_errors() == []
    assert package.page_objects(0, "TextCode")[0].text == "Hello OFD"


def test_a_face_the_pdf_does_not_embed_is_taken_from_its_installed_file():
    from fontTools.ttLib import TTFont

    from quillmark_cli.output.ofd.convert import to_ofd
    from quillmark_cli.output.ofd.installed_faces import installed_faces

    if "FandolFang-Regular" not in (installed_faces() or {}):
        pytest.skip("FandolFang is not installed (scripts/install-fonts)")
    written = to_ofd(pdf_with_a_face_not_embedded("FandolFang-Regular"))
    assert written.notes == []
    (name, data), = Package(written.data).fonts().values()
    face = TTFont(io.BytesIO(data))
    assert name == "FandolFang-Regular" and "glyf" in face and "CFF " not in face  # its curves made TrueType's
    assert {ord(c) for c in "Hello OFD"} <= set(face.getBestCmap()) and len(face.getGlyphOrder()) < 20
