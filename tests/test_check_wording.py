"""The check's report in both languages: every message it writes in English
has its Chinese in the catalogue (messages/zh_CN/check.po), with the same
figures to fill; the catalogue holds nothing the check no longer says; a
report read in Chinese carries no English word of the check's own."""

import re
import string

import pytest

from quillmark_cli.check import wording
from quillmark_cli.check.outcome import ABSENT, FAIL, PASS, Result
from quillmark_cli.check.report import json_document, text_report

babel = pytest.importorskip("babel")


def _written():
    """(context, msgid) of every message the check writes."""
    found = set()
    for _, name, asks in wording.RULES.values():
        found |= {(name.context, name.message), (asks.context, asks.message)}
    found |= {("measured", message) for message in wording.MEASURED.values()}
    found |= {("report", message) for message in wording.WORDS.values()}
    return found


def _catalogue():
    from babel.messages.pofile import read_po

    from quillmark_cli.messages import HERE

    with (HERE / "zh_CN" / "check.po").open("rb") as po:
        return {(message.context, message.id): message.string for message in read_po(po) if message.id}


def _fields(text):
    return sorted(name for _, name, _, _ in string.Formatter().parse(text) if name)


class TestTheCatalogue:
    def test_every_message_has_its_chinese_with_the_same_figures(self):
        catalogue = _catalogue()
        for key in _written():
            assert catalogue.get(key), key
            assert _fields(catalogue[key]) == _fields(key[1]), key

    def test_nothing_stale(self):
        assert set(_catalogue()) == _written()

    def test_every_rule_has_a_clause_and_a_distinct_name(self):
        names = [rule[1].message for rule in wording.RULES.values()]
        assert len(set(names)) == len(names)
        for clause, _, _ in wording.RULES.values():
            assert re.fullmatch(r"\d+(\.\d+)*(-\d+(\.\d+)*)?(, \d+(\.\d+)*)*", clause), clause


RESULTS = [
    Result("page-size", PASS, "size", {"width": 210.0, "height": 297.0}),
    Result("mark-position", FAIL, "mark-top", {"top": 37.12, "target": 35.0}, rendered=True),
    Result("number", PASS, "number", {"text": "某办发〔2026〕3号", "alignment": "center"}),
    Result("letter-first-page", PASS, "first-page", {"numbered": False}),
    Result("note", ABSENT, "absent"),
]


class TestTheReport:
    def test_in_english_as_written(self):
        text = text_report("a.pdf", "common", RESULTS, [], False, wording.Wording(False))
        assert "✗~ 7.2.4, 10 mark's position: top 37.1 mm under the block's top (asked 35.0) — asks top 35 mm" in text
        assert "7.2.5 document number: 某办发〔2026〕3号 centred" in text
        assert text.endswith("3 passed, 1 failed, 0 differ only as rendered here, 1 not measured\n")

    def test_in_chinese_every_word_translated(self):
        chinese = wording.Wording(True)
        text = text_report("a.pdf", "minutes", RESULTS, [("仿宋_GB2312", "FandolFang")], True, chinese)
        assert text.startswith("a.pdf — 文种格式：纪要格式\n")
        assert "✗~ 7.2.4, 10 发文机关标志位置: 上边缘距版心上边缘37.1 mm（应为35.0） — 应为 上边缘距版心上边缘35 mm" in text
        assert "首页页码：无" in text and "某办发〔2026〕3号 居中" in text
        assert "由LibreOffice渲染，替代字体：仿宋_GB2312 → FandolFang；" in text
        assert text.endswith("3项符合，1项不符合，0项仅在本机渲染下不符，1项未测量\n")
        # Nothing of the check's English is left but the fonts' and the program's names.
        assert not re.search(r"\b(mm under|asks|passed|centred|yes|no)\b", text)

    def test_json_keeps_its_keys_and_translates_its_words(self):
        document = json_document("a.pdf", "order", RESULTS, [], False, wording.Wording(True))
        assert [rule["rule"] for rule in document["rules"]] == [result.rule for result in RESULTS]
        assert document["rules"][0]["name"] == "幅面" and document["rules"][0]["asks"] == "A4，210 mm × 297 mm"
        assert document["rules"][0]["measured"] == "210.0 mm × 297.0 mm"
        assert document["rules"][1]["values"] == {"top": 37.12, "target": 35.0}


@pytest.mark.parametrize("environment, zh", [
    ({"LANG": "zh_CN.UTF-8"}, True), ({"LC_ALL": "C", "LANG": "zh_CN.UTF-8"}, False), ({}, False),
    ({"LC_MESSAGES": "zh_TW"}, True),
])
def test_the_locale_chooses_the_language(environment, zh):
    assert wording.chinese(environment) is zh
