"""quillmark serve's uploads and its words, through the application (an
ASGI client, no LibreOffice): a seal's picture and an attachment sent with
the document (multipart/form-data) give the command's package for the same
files, within their limits; a broken or oversized PNG, a path for a name
and a file the document names but did not send are refused; a name is
never opened on the server. Every failure is JSON, in Chinese where
Accept-Language asks for it and in English otherwise."""

import struct
import zlib

import pytest

from service_support import require_web_stack, starlette_test_client

require_web_stack()
TestClient = starlette_test_client()

from helpers import frozen_clock  # noqa: E402
from quillmark_cli.service.app import create_app  # noqa: E402
from quillmark_cli.service.settings import Settings  # noqa: E402
from quillmark_cli.service.uploads import MAX_FILE_BYTES, MAX_FILES  # noqa: E402
from test_cli import EXAMPLES  # noqa: E402
from test_service_api import command_output  # noqa: E402

ZH = {"Accept-Language": "zh-CN,zh;q=0.9,en;q=0.8"}
EN = {"Accept-Language": "en-US,en;q=0.9"}
SEAL = (EXAMPLES / "seal.png").read_bytes()
SEALED = (EXAMPLES / "sealed-notice.md").read_bytes()
CHECKLIST = (EXAMPLES / "checklist.md").read_bytes()


@pytest.fixture(scope="module")
def client():
    with TestClient(create_app(Settings(renderers=0, max_body=4 * 1024 * 1024))) as client:
        yield client


def form(document, *files, name="notice.md", media="text/markdown"):
    return [("document", (name, document, media))] + [("files", (file_name, data, "application/octet-stream"))
                                                       for file_name, data in files]


def png(width, height, pixel_data=None):
    """A PNG of `width` × `height` grey pixels (its data made up, when
    given, to test a broken one)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = pixel_data if pixel_data is not None else zlib.compress(b"".join(
        b"\0" + b"\x80" * width for _ in range(height)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


class TestUploads:
    def test_a_seal_and_an_attachment_give_the_commands_package(self, client, tmp_path):
        (tmp_path / "seal.png").write_bytes(SEAL)
        (tmp_path / "checklist.md").write_bytes(CHECKLIST)
        with frozen_clock():
            response = client.post("/api/docx", files=form(SEALED, ("seal.png", SEAL), ("checklist.md", CHECKLIST)))
            expected = command_output(tmp_path, "sealed-notice.md", SEALED)
        assert response.status_code == 200, response.text
        assert response.content == expected

    def test_a_json_description_comes_with_its_files_too(self, client):
        import json

        description = json.loads((EXAMPLES / "notice.json").read_text(encoding="utf-8"))
        description.setdefault("official", {}).update(seal="stamp", seal_image="印章.png")
        response = client.post("/api/docx", files=form(json.dumps(description).encode(), ("印章.png", SEAL),
                                                       name="notice.json", media="application/json"))
        assert response.status_code == 200, response.text

    def test_a_file_named_but_not_sent_is_refused_with_its_line(self, client):
        response = client.post("/api/docx", files=form(SEALED, ("seal.png", SEAL)), headers=EN)
        assert response.status_code == 422
        [problem] = response.json()["problems"]
        assert problem["where"] == "front matter: official: attachments: 0: file"
        assert problem["message"].endswith("checklist.md: not uploaded with the request") and problem["line"]

    @pytest.mark.parametrize("named", ["/etc/hostname", "../seal.png", "seal.png/../../etc/hostname"])
    def test_a_seal_named_by_path_is_never_opened(self, client, monkeypatch, named):
        import quillmark_cli.input.official_files as official_files

        opened = []
        monkeypatch.setattr(official_files, "read_file", lambda path: opened.append(path))
        document = ("---\nofficial:\n  seal: stamp\n  seal_image: %s\n---\n\n# 标题\n\n正文\n" % named).encode()
        for response in (client.post("/api/docx", files=form(document, ("seal.png", SEAL))),
                         client.post("/api/docx", content=document, headers={"Content-Type": "text/markdown"})):
            assert response.status_code == 422
            assert response.json()["problems"][0]["where"] == "front matter: official: seal_image"
        assert opened == []

    @pytest.mark.parametrize("data, said", [
        (b"GIF89a" + b"\0" * 40, "seal.png: not a PNG image"),
        (png(40, 40)[:60], "seal.png: not a readable PNG image"),
        (png(40, 40, pixel_data=b"not zlib at all"), "seal.png: not a readable PNG image"),
        (png(5000, 5000, pixel_data=zlib.compress(b"\0" * 1000)), "seal.png: 5000 × 5000 pixels, more than"),
    ])
    def test_a_bad_png_is_refused_before_conversion(self, client, data, said):
        response = client.post("/api/docx", files=form(SEALED, ("seal.png", data), ("checklist.md", CHECKLIST)),
                               headers=EN)
        assert response.status_code == 422 and response.json()["error"] == "bad-input"
        assert response.json()["message"].startswith(said)

    def test_a_decompression_bomb_is_refused_from_its_header(self, client):
        # 20000 × 20000 pixels in a few kilobytes: refused before a pixel is decoded.
        bomb = png(20000, 20000, pixel_data=zlib.compress(b"\0" * 2_000_000, 9))
        assert len(bomb) < 10_000
        response = client.post("/api/docx", files=form(SEALED, ("seal.png", bomb)), headers=EN)
        assert response.status_code == 422 and "20000 × 20000 pixels" in response.json()["message"]

    def test_too_many_files_or_too_large_a_file_is_413(self, client):
        many = [("f%d.md" % n, b"x") for n in range(MAX_FILES + 1)]
        response = client.post("/api/docx", files=form(SEALED, *many))
        assert response.status_code == 413 and response.json()["error"] == "too-large"
        response = client.post("/api/docx", files=form(SEALED, ("big.md", b"x" * (MAX_FILE_BYTES + 1))))
        assert response.status_code == 413 and "big.md" in response.json()["message"]

    @pytest.mark.parametrize("files, said", [
        ([("a/seal.png", SEAL)], "an uploaded file's name is a name, not a path"),
        ([("seal.png", SEAL), ("seal.png", SEAL)], "two uploaded files are named seal.png"),
    ])
    def test_names_are_plain_and_once(self, client, files, said):
        response = client.post("/api/docx", files=form(SEALED, *files), headers=EN)
        assert response.status_code == 422 and response.json()["message"].startswith(said)

    def test_a_form_without_its_document(self, client):
        response = client.post("/api/docx", files=[("files", ("seal.png", SEAL, "image/png"))], headers=ZH)
        assert response.status_code == 422
        assert response.json()["message"] == "表单中没有文档：请放在名为 \"document\" 的部分"

    def test_the_body_limit_holds_for_a_form(self):
        with TestClient(create_app(Settings(renderers=0, max_body=64 * 1024))) as small:
            response = small.post("/api/docx", files=form(SEALED, ("big.md", b"x" * 100_000)))
        assert response.status_code == 413


class TestEveryFailureInJson:
    def test_404_and_405(self, client):
        response = client.get("/no/such/page", headers=EN)
        assert response.status_code == 404 and response.json()["error"] == "not-found"
        assert response.json()["message"].startswith("there is nothing at /no/such/page")
        response = client.get("/api/docx", headers=EN)
        assert response.status_code == 405 and response.headers["allow"] == "POST"
        assert response.json() == {"error": "method-not-allowed",
                                   "message": "GET is not answered at /api/docx: use POST"}
        assert client.get("/static/no-such-file.js").json()["error"] == "not-found"

    def test_a_json_body_without_a_template_is_not_told_of_an_option(self, client):
        response = client.post("/api/docx", content=b'{"document": {"elements": []}}',
                               headers={"Content-Type": "application/json"})
        assert response.status_code == 422
        message = response.json()["message"]
        assert "--template" not in message and message.startswith("template: missing: put the template in the JSON")


class TestLanguages:
    @pytest.mark.parametrize("headers, expected", [
        (ZH, "前置元数据: official: number: 应为文本，实为 12（请加引号）"),
        (EN, "front matter: official: number: expected text, got 12 (put it in quotes)"),
        ({}, "front matter: official: number: expected text, got 12 (put it in quotes)"),
        ({"Accept-Language": "en;q=0.5, zh-TW"}, "前置元数据: official: number: 应为文本，实为 12（请加引号）"),
    ])
    def test_a_problem_in_the_language_asked_for(self, client, headers, expected):
        document = b"---\nofficial:\n  number: 12\n---\n\n# x\n"
        headers = dict(headers, **{"Content-Type": "text/markdown"})
        response = client.post("/api/docx", content=document, headers=headers)
        assert response.status_code == 422
        assert response.json()["message"] == expected and response.json()["problems"][0]["line"] == 3

    def test_the_schemas_messages_too(self, client):
        import json

        description = json.loads((EXAMPLES / "notice.json").read_text(encoding="utf-8"))
        description["document"]["elements"][0]["level"] = "x"
        data = json.dumps(description).encode()
        english = client.post("/api/docx", content=data, headers=dict(EN, **{"Content-Type": "application/json"}))
        chinese = client.post("/api/docx", content=data, headers=dict(ZH, **{"Content-Type": "application/json"}))
        assert english.json()["message"].endswith("level: expected an integer or null")
        assert chinese.json()["message"].endswith("level: 应为整数或 null")
        assert chinese.json()["problems"][0]["path"] == english.json()["problems"][0]["path"]

    @pytest.mark.parametrize("request_of, english, chinese", [
        (lambda c, h: c.get("/nope", headers=h), "there is nothing at /nope", "/nope 处没有内容"),
        (lambda c, h: c.put("/api/pdf", headers=h), "PUT is not answered at /api/pdf: use POST",
         "不接受以 PUT 方法访问 /api/pdf：请用 POST"),
        (lambda c, h: c.post("/api/docx", content=b"x", headers=dict(h, **{"Content-Type": "application/xml"})),
         "send Markdown as text/markdown", "请以 text/markdown 发送 Markdown"),
        (lambda c, h: c.post("/api/png?page=0", content=b"# x", headers=dict(h, **{"Content-Type": "text/markdown"})),
         "page: expected a number from 1 to 10000, got 0", "页码：应为 1 至 10000 之间的数，实为 0"),
        (lambda c, h: c.post("/api/pdf", content=b"# x", headers=dict(h, **{"Content-Type": "text/markdown"})),
         "rendering is turned off", "渲染已关闭"),
    ])
    def test_the_services_own_messages(self, client, request_of, english, chinese):
        assert request_of(client, EN).json()["message"].startswith(english)
        assert request_of(client, ZH).json()["message"].startswith(chinese)

    def test_the_page_in_chinese_by_default_and_english_when_asked(self, client):
        assert "<h1>公文编辑器</h1>" in client.get("/").text
        assert "<h1>公文编辑器</h1>" in client.get("/", headers={"Accept-Language": "de-DE"}).text
        assert "<h1>Official document editor</h1>" in client.get("/", headers=EN).text
        assert "<h1>Official document editor</h1>" in client.get("/?lang=en", headers=ZH).text
        assert 'lang="zh-CN"' in client.get("/?lang=zh_CN", headers=EN).text

    def test_every_word_the_page_writes_has_its_translation(self):
        """Each {{message}} of the page and each t("...") of its scripts is in
        the Chinese catalogue."""
        import re

        from quillmark_cli.messages import catalogue
        from quillmark_cli.service.editor_page import STATIC

        known = catalogue("zh_CN", "editor")
        page = (STATIC / "index.html").read_text(encoding="utf-8")
        wanted = set(re.findall(r"\{\{(.+?)\}\}", page)) - {"language", "language code", "catalogue"}
        for script in ("editor.js", "editor-form.js"):
            text = (STATIC / script).read_text(encoding="utf-8")
            wanted |= set(re.findall(r'\bt\("((?:[^"\\]|\\.)*)"', text))
            wanted |= set(re.findall(r'(?:label|hint): "([^"]*)"', text))
        assert sorted(wanted - set(known)) == []


def test_the_front_matter_as_json_for_the_form(client):
    document = (EXAMPLES / "notice.md").read_bytes()
    body = client.post("/api/front-matter", content=document, headers={"Content-Type": "text/markdown"}).json()
    assert body["readable"] and body["official"]["number"] == "某应急〔2026〕12号"
    assert body["official"]["printed_on"] == "2026-12-08"
    broken = client.post("/api/front-matter", content=b"---\nofficial: [\n---\n", headers={}).json()
    assert broken == {"official": None, "readable": False}
