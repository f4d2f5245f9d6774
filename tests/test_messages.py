"""The message catalogues: the language chosen from an Accept-Language
header or the locale, and a message formatted in English read back into
its Chinese with its values (the service's and, later, the command's)."""

import pytest

from quillmark_cli.messages import CHINESE, ENGLISH, from_accept_language, from_environment


@pytest.mark.parametrize("header, expected", [
    ("zh-CN,zh;q=0.9,en;q=0.8", CHINESE),
    ("en-US,en;q=0.9,zh-CN;q=0.8", ENGLISH),
    ("de-DE, en;q=0.5, zh;q=0.7", CHINESE),  # the first of ours by quality
    ("zh_TW", CHINESE),
    ("zh;q=0, en", ENGLISH),  # q=0: not wanted
    ("fr", None),
    ("", None),
    (None, None),
])
def test_the_language_an_accept_language_header_prefers(header, expected):
    assert from_accept_language(header, default="default") == (expected or "default")


@pytest.mark.parametrize("environment, expected", [
    ({"LANG": "zh_CN.UTF-8"}, CHINESE),
    ({"LANG": "en_US.UTF-8"}, ENGLISH),
    ({"LANG": "zh_CN.UTF-8", "LC_ALL": "C"}, ENGLISH),  # LC_ALL first, as gettext reads them
    ({"LC_MESSAGES": "zh_SG"}, CHINESE),
    ({}, ENGLISH),
])
def test_the_language_of_the_locale(environment, expected):
    assert from_environment(environment) == expected


def test_a_formatted_message_in_chinese_with_its_values():
    pytest.importorskip("babel")
    from quillmark_cli.messages import translate_said

    said = "front matter: official: printed_on: expected a date (YYYY-MM-DD), got 'soon'"
    assert translate_said(CHINESE, "quillmark", said) == \
        "前置元数据: official: printed_on: 应为日期（YYYY-MM-DD），实为 'soon'"
    # A value that is a message of its own is translated too.
    assert translate_said(CHINESE, "quillmark", "LibreOffice did not start: the server is stopping") == \
        "LibreOffice 未能启动：服务器正在停止"
    # What the catalogue lacks stays as it is; English is left alone.
    assert translate_said(CHINESE, "quillmark", "no such message anywhere") == "no such message anywhere"
    assert translate_said(ENGLISH, "quillmark", said) == said


@pytest.mark.parametrize("lang, said", [
    ("zh_CN.UTF-8", "前置元数据: official: number: 应为文本，实为 12（请加引号）"),
    ("C.UTF-8", "front matter: official: number: expected text, got 12 (put it in quotes)"),
])
def test_the_commands_error_in_the_locales_language(tmp_path, lang, said):
    import os
    import subprocess
    import sys

    pytest.importorskip("babel")
    source = tmp_path / "bad.md"
    source.write_text("---\nofficial:\n  number: 12\n---\n\n# 标题\n", encoding="utf-8")
    environment = dict(os.environ, LANG=lang)
    for name in ("LC_ALL", "LC_MESSAGES"):
        environment.pop(name, None)
    done = subprocess.run([sys.executable, "-m", "quillmark_cli", str(source), "-o", str(tmp_path / "out.docx")],
                          capture_output=True, env=environment)
    assert done.returncode == 2
    assert done.stderr.decode("utf-8") == "%s: %s\n" % (source, said)
