"""quillmark serve's bounds through the application itself: query numbers in
ASCII digits, a document's blocks, the Host names served, the pixels of
one request's page images, LibreOffice started afresh after its renders,
and a LibreOffice that cannot start (it exits at once, or hangs) told in
the health check and answered 503 at once, and ended when the server
closes."""

import contextlib
import json
import subprocess
import time

import pytest

from service_support import RENDER_REASON, alive, renders, require_web_stack, starlette_test_client

require_web_stack()
TestClient = starlette_test_client()

from quillmark_cli.service.app import create_app  # noqa: E402
from quillmark_cli.service.settings import Settings  # noqa: E402
from test_cli import EXAMPLES, minimal  # noqa: E402

MARKDOWN = {"Content-Type": "text/markdown"}
JSON = {"Content-Type": "application/json"}
NOTICE = (EXAMPLES / "notice.md").read_bytes()
needs_libreoffice = pytest.mark.skipif(not renders(), reason=RENDER_REASON)


@pytest.fixture(scope="module")
def docx_only():
    with TestClient(create_app(Settings(renderers=0, max_elements=50))) as client:
        yield client


@pytest.mark.parametrize("query", ["dpi=٣٠٠", "page=１", "dpi=1_00", "dpi=+96", "dpi= 96"])
def test_query_numbers_are_ascii_digits_only(docx_only, query):
    response = docx_only.post("/api/png?" + query, content=NOTICE, headers=MARKDOWN)
    assert response.status_code == 400, response.text
    assert response.json()["message"].startswith(query.split("=")[0] + ": expected a whole number")


def test_a_document_of_more_blocks_than_the_bound_is_422(docx_only):
    def document(count):
        return json.dumps(minimal([{"type": "paragraph", "style_name": "正文", "text": "第%d段" % n}
                                   for n in range(count)])).encode()

    response = docx_only.post("/api/docx", content=document(60), headers=JSON)
    assert response.status_code == 422
    assert response.json()["message"] == ("document.elements: 60 blocks (headings, paragraphs, list items...), "
                                          "more than the server converts in one request (50, --max-elements)")
    assert docx_only.post("/api/docx", content=document(50), headers=JSON).status_code == 200


def test_markdown_of_more_lines_than_the_bound_is_422_before_it_is_parsed(docx_only):
    headings = b"".join(b"## %d\n" % n for n in range(100000))  # parsed, some ten seconds of CPU
    response = docx_only.post("/api/docx", content=headings, headers=MARKDOWN)
    assert response.status_code == 422
    assert response.json()["message"] == (
        "100000 lines that are not blank, more than the server converts in one request (50 blocks, "
        "--max-elements)")


def test_host_names_other_than_the_allowed_are_421():
    settings = Settings(renderers=0, allowed_hosts=("localhost", "127.0.0.1", "::1"))
    with TestClient(create_app(settings), base_url="http://127.0.0.1:8000") as client:
        assert client.get("/api/health").status_code == 200
        for host in ("localhost:8000", "[::1]:8000", "LOCALHOST"):
            assert client.get("/api/health", headers={"Host": host}).status_code == 200
        refused = client.post("/api/docx", content=NOTICE, headers=dict(MARKDOWN, Host="rebound.example:8000"))
        assert refused.status_code == 421 and refused.json()["error"] == "misdirected"
        assert "rebound.example:8000" in refused.json()["message"]


def _fake_office(directory, script):
    """A LibreOffice program that misbehaves at start as `script` says; it
    writes its pid to directory/pids first."""
    program = directory / "soffice"
    program.write_text("#!/bin/sh\necho $$ >> %s/pids\n%s\n" % (directory, script))
    program.chmod(0o755)
    return program


def _wait(condition, seconds=60):
    deadline = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < deadline
        time.sleep(0.05)


@needs_libreoffice
class TestALibreOfficeThatDoesNotStart:
    def test_one_that_exits_at_once_is_told_and_answered_503_at_once(self, tmp_path):
        program = _fake_office(tmp_path, "exit 7")
        with TestClient(create_app(Settings(renderers=1, libreoffice=str(program)))) as client:
            _wait(lambda: client.get("/api/health").json()["libreoffice"]["available"] is False)
            state = client.get("/api/health").json()["libreoffice"]
            assert "LibreOffice exited while starting (status 7)" in state["problem"]
            response = client.post("/api/pdf", content=NOTICE, headers=MARKDOWN)
            assert response.status_code == 503 and response.json()["error"] == "render-failed"
            assert "exited while starting" in response.json()["message"]

    def test_one_that_hangs_is_told_and_ended_when_the_server_closes(self, tmp_path):
        program = _fake_office(tmp_path, "exec sleep 3600")
        with TestClient(create_app(Settings(renderers=1, libreoffice=str(program), start_seconds=2))) as client:
            _wait(lambda: client.get("/api/health").json()["libreoffice"]["available"] is False)
            assert "did not start within 2 seconds" in client.get("/api/health").json()["libreoffice"]["problem"]
            assert client.post("/api/pdf", content=NOTICE, headers=MARKDOWN).status_code == 503
            _wait(lambda: (tmp_path / "pids").exists() and len((tmp_path / "pids").read_text().split()) >= 2)
        # Closed while the next one was starting, with no pid known to the server.
        pids = [int(pid) for pid in (tmp_path / "pids").read_text().split()]
        _wait(lambda: not any(alive(pid) for pid in pids), 15)


@contextlib.contextmanager
def rendering(settings):
    with TestClient(create_app(settings)) as client:
        _wait(lambda: client.get("/api/health").json()["libreoffice"]["ready"] == 1, 120)
        yield client


@needs_libreoffice
class TestRendering:
    def test_page_images_past_the_pixel_bound_are_413(self):
        with rendering(Settings(renderers=1, max_pixels=3_000_000)) as client:
            self._bounded(client)

    @staticmethod
    def _bounded(client):
        response = client.post("/api/preview?dpi=300", content=NOTICE, headers=MARKDOWN)
        assert response.status_code == 413 and response.json()["error"] == "too-many-pixels"
        # An A4 page at 300 dpi is 2480 x 3508 pixels.
        pages = int(response.json()["message"].split()[0])
        assert pages >= 2 and response.json()["message"] == (
            "%d pages at 300 dpi are %d pixels, more than the server draws for one request (3000000, "
            "--max-pixels): ask for a lower dpi or one page at a time" % (pages, pages * 8699840))
        assert client.post("/api/png?dpi=300", content=NOTICE, headers=MARKDOWN).status_code == 413
        assert client.post("/api/preview?dpi=96", content=NOTICE, headers=MARKDOWN).status_code == 200

    def test_libreoffice_is_started_afresh_after_its_renders_and_renders_the_same(self, tmp_path):
        with rendering(Settings(renderers=1, recycle_after=2)) as client:
            self._recycled(client, tmp_path)

    @staticmethod
    def _recycled(client, tmp_path):
        slot = client.app.state.pool.slots[0]
        _wait(lambda: slot.ready)
        texts, offices = [], []
        for _ in range(5):
            _wait(lambda: slot.ready, 120)
            offices.append(slot.renderer.office_pid)
            response = client.post("/api/pdf", content=NOTICE, headers=MARKDOWN)
            assert response.status_code == 200
            (tmp_path / "page.pdf").write_bytes(response.content)
            texts.append(subprocess.run(["pdftotext", "-layout", str(tmp_path / "page.pdf"), "-"],
                                        capture_output=True, check=True).stdout)
        assert texts == [texts[0]] * 5 and "某市应急管理局文件".encode() in texts[0]
        # Two renders a LibreOffice: the third and fifth request had a fresh one.
        assert offices[0] == offices[1] != offices[2] == offices[3] != offices[4]
        assert not alive(offices[0]) and not alive(offices[2])
