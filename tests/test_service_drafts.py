"""Drafts as request bodies: a Word package, plain text or an old .doc sent
to the API becomes the package the command writes for the same draft, and
/api/recognise answers the Markdown it became."""

import json

import pytest

from service_support import require_web_stack, starlette_test_client

require_web_stack()
TestClient = starlette_test_client()

from drafts_corpus import NOTICE_TEXT, pictured_report, typed_notice  # noqa: E402
from helpers import frozen_clock  # noqa: E402
from quillmark_cli.main import main as command  # noqa: E402
from quillmark_cli.service.app import create_app  # noqa: E402
from quillmark_cli.service.settings import Settings  # noqa: E402

DOCX = "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
TEXT = "text/plain; charset=utf-8"


@pytest.fixture(scope="module")
def client():
    with TestClient(create_app(Settings(renderers=0, max_body=1024 * 1024))) as client:
        yield client


@pytest.mark.parametrize("name, data, media", [("notice.docx", typed_notice(), DOCX),
                                               ("notice.txt", NOTICE_TEXT.encode("gb18030"), TEXT)])
def test_a_draft_body_gives_the_package_the_command_writes(client, tmp_path, monkeypatch, name, data, media):
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "1797000000")  # both packages made in the same second
    (tmp_path / name).write_bytes(data)
    with frozen_clock():
        assert command([str(tmp_path / name), "-o", str(tmp_path / "out.docx")]) == 0
        response = client.post("/api/docx", content=data, headers={"Content-Type": media})
    assert response.status_code == 200, response.text
    assert response.content == (tmp_path / "out.docx").read_bytes()
    warnings = json.loads(response.headers["Quillmark-Warnings"])
    assert {"line": None, "message": "paragraph 3: taken for the masthead's number: 某应急〔2026〕12号 "
                                     "(written 某应急[2026]12号)"} in warnings


def test_a_drafts_pictures_come_through_the_service(client, tmp_path, monkeypatch):
    """The service reads no file, and a draft's pictures need none: they
    travel as data: URIs, so the package is the command's."""
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "1797000000")
    (tmp_path / "report.docx").write_bytes(pictured_report())
    with frozen_clock():
        assert command([str(tmp_path / "report.docx"), "-o", str(tmp_path / "out.docx")]) == 0
        response = client.post("/api/docx", content=pictured_report(), headers={"Content-Type": DOCX})
    assert response.status_code == 200, response.text
    assert response.content == (tmp_path / "out.docx").read_bytes()
    assert b"word/media/picture2.png" in response.content
    markdown = client.post("/api/recognise", content=pictured_report(), headers={"Content-Type": DOCX}).text
    assert "![图1 2026年各区事故起数][picture-1]" in markdown and "[picture-2]: data:image/png;base64," in markdown


def test_recognise_answers_the_markdown(client):
    response = client.post("/api/recognise", content=NOTICE_TEXT.encode("utf-16"), headers={"Content-Type": TEXT})
    assert response.status_code == 200
    assert response.headers["content-type"].startswith("text/markdown")
    assert "## 提高思想认识" in response.text and "> 2026年12月13日" in response.text


@pytest.mark.parametrize("path, data, media, status", [
    ("/api/docx", b"PK\x03\x04broken", DOCX, 422),
    ("/api/recognise", b"", DOCX, 422),
    ("/api/recognise", b"{}", "application/json", 415),
])
def test_bad_drafts_are_refused(client, path, data, media, status):
    response = client.post(path, content=data, headers={"Content-Type": media})
    assert response.status_code == status
    assert response.json()["error"] in ("bad-input", "unsupported-media-type")
