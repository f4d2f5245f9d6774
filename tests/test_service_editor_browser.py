"""The editor as a clerk uses it, in Debian's Chromium through Selenium, in
Chinese and in English: the official fields' form writes the front matter
and the front matter fills the form, a seal's picture uploaded from the
computer goes with the request onto the page, the text survives a reload,
a five-page document is paged through, and the .docx and PDF download."""

import pytest

# Importing the first browser tests skips these where they are skipped (no
# Chromium, chromedriver or Selenium), and lends their helpers.
# The module's browser, downloads folder and server are made as theirs are.
from test_service_browser import (EXPECTED_STATUSES, _downloaded, downloads, driver,  # noqa: F401, F811
                                  editor, images, server, wait)

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

from test_cli import EXAMPLES  # noqa: E402

LETTER_MARK = "某市应急管理局"


@pytest.fixture
def page(driver, server):
    """The Chinese page on the bundled notice, nothing kept from before;
    after the test, no error in the console but the statuses the page
    expects."""
    driver.get(server.url + "/?lang=zh_CN")
    driver.execute_script("localStorage.clear();")
    driver.get(server.url + "/?lang=zh_CN")
    wait(driver, lambda: up_to_date(driver))
    driver.get_log("browser")
    yield driver
    errors = [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"
              and not (entry["source"] == "network" and any(s in entry["message"] for s in EXPECTED_STATUSES))]
    assert errors == []


def status(driver):
    return driver.find_element(By.ID, "status").text


def up_to_date(driver):
    return status(driver).startswith(("已更新", "Up to date"))


def text(driver):
    return editor(driver, "return cm.getValue();")


def field(driver, key):
    return driver.find_element(By.ID, "field-" + key)


def rendered_anew(driver, before):
    wait(driver, lambda: images(driver) and images(driver)[0] != before[0] and up_to_date(driver))


def test_the_page_speaks_chinese_and_the_switch_gives_english(page, server):
    assert page.find_element(By.TAG_NAME, "h1").text == "公文编辑器"
    assert page.find_element(By.ID, "download-docx").text == "下载 .docx"
    assert page.find_element(By.ID, "page-number").text == "第 1 页 / 共 %d 页" % len(images(page))
    assert page.find_element(By.CSS_SELECTOR, "label[for=field-number] .clause").text == "GB/T 9704 第 7.2.5 条"
    page.find_element(By.ID, "language-en").click()
    wait(page, lambda: page.find_element(By.TAG_NAME, "h1").text == "Official document editor")
    wait(page, lambda: up_to_date(page))
    assert status(page).startswith("Up to date: %d pages" % len(images(page)))
    # The choice is remembered: the address without ?lang= opens in English.
    page.get(server.url + "/")
    wait(page, lambda: page.find_element(By.TAG_NAME, "h1").text == "Official document editor")
    page.find_element(By.ID, "language-zh").click()
    wait(page, lambda: page.find_element(By.TAG_NAME, "h1").text == "公文编辑器")
    wait(page, lambda: up_to_date(page))


def test_the_form_writes_the_front_matter_and_the_letter_comes_onto_the_page(page):
    assert field(page, "number").get_attribute("value") == "某应急〔2026〕12号"  # read from the front matter
    before = images(page)
    authority = field(page, "authority")
    authority.clear()
    authority.send_keys(LETTER_MARK)
    Select(field(page, "format")).select_by_visible_text("信函")
    # A letter's record block has no printing authority or date: the form empties them.
    for key in ("printed_by", "printed_on"):
        page.execute_script("arguments[0].value = ''; arguments[0].dispatchEvent(new Event('input'));",
                            field(page, key))
    number = field(page, "number")
    number.clear()
    number.send_keys("某应急函〔2026〕3号")
    wait(page, lambda: "  number: 某应急函〔2026〕3号" in text(page).splitlines())
    lines = text(page).splitlines()
    assert "  authority: %s" % LETTER_MARK in lines and "  format: letter" in lines
    assert not any(line.startswith(("  printed_by", "  printed_on")) for line in lines)
    rendered_anew(page, before)
    assert not page.find_element(By.ID, "problems").is_displayed()
    # And the other way: the text typed in the front matter fills the form.
    editor(page, "var at = cm.getValue().split('\\n').indexOf('  format: letter');"
                 "cm.replaceRange('  format: order', {line: at, ch: 0}, {line: at});")
    wait(page, lambda: Select(field(page, "format")).first_selected_option.text == "命令")


def test_a_seal_uploaded_from_the_computer_goes_onto_the_page(page):
    before = images(page)
    Select(field(page, "seal")).select_by_visible_text("印章")
    field(page, "seal_image").send_keys(str(EXAMPLES / "seal.png"))
    wait(page, lambda: "  seal_image: seal.png" in text(page).splitlines())
    assert "  seal: stamp" in text(page).splitlines()
    rendered_anew(page, before)
    assert not page.find_element(By.ID, "problems").is_displayed()
    # The seal is red: the signature's page has far more red than before.
    assert _red(page, images(page)[-1]) > _red(page, before[-1]) + 1000


def _red(driver, source):
    """The red pixels of a page image."""
    import base64
    import io

    from PIL import Image

    from pdf_pages import red

    image = Image.open(io.BytesIO(base64.b64decode(source.split(",", 1)[1]))).convert("RGB")
    data = image.tobytes()
    return sum(1 for at in range(0, len(data), 3) if red(data[at], data[at + 1], data[at + 2]))


def test_the_text_survives_a_reload(page, server):
    editor(page, "cm.setCursor({line: cm.lastLine()}); cm.replaceSelection('\\n\\n重新载入后仍在的一段。');")
    wait(page, lambda: "重新载入后仍在的一段。" in page.execute_script("return localStorage.getItem('quillmark.text');"))
    page.refresh()
    wait(page, lambda: up_to_date(page))
    assert text(page).endswith("重新载入后仍在的一段。")


def test_a_five_page_document_is_paged_through(page):
    body = "\n\n".join("## 第%d部分\n\n" % n + "为深入贯彻落实安全生产责任制，防范化解重大安全风险。" * 12
                       for n in range(1, 9))
    editor(page, "cm.setValue(arguments[0]);", "# 关于分页的通知\n\n" + body + "\n")
    wait(page, lambda: up_to_date(page) and len(images(page)) == 5)
    number = page.find_element(By.ID, "page-number")
    assert number.text == "第 1 页 / 共 5 页"
    for expected in range(2, 6):
        page.find_element(By.ID, "next-page").click()
        wait(page, lambda: number.text == "第 %d 页 / 共 5 页" % expected)
    assert not page.find_element(By.ID, "next-page").is_enabled()
    page.find_element(By.ID, "previous-page").click()
    wait(page, lambda: number.text == "第 4 页 / 共 5 页")
    Select(page.find_element(By.ID, "zoom")).select_by_visible_text("双页并排")
    first, second = page.find_elements(By.CSS_SELECTOR, "#pages img")[:2]
    assert first.location["y"] == second.location["y"] and first.location["x"] < second.location["x"]


def test_an_example_with_a_seal_and_an_attachment_downloads_as_docx_and_pdf(page, downloads):
    import docx

    from pdf_pages import pages

    Select(page.find_element(By.ID, "examples")).select_by_visible_text("带附件和印章的通知")
    wait(page, lambda: "防汛物资储备" in text(page) and up_to_date(page) and len(images(page)) >= 2)
    assert "印章.png" in field(page, "seal_image").find_element(By.XPATH, "../..").text
    title = "关于做好防汛物资储备工作的通知"
    page.find_element(By.ID, "download-docx").click()
    path = _downloaded(downloads, title + ".docx")
    paragraphs = [paragraph.text for paragraph in docx.Document(str(path)).paragraphs]
    assert title in paragraphs and "防汛物资储备清单" in paragraphs  # the attachment's own page
    page.find_element(By.ID, "download-pdf").click()
    path = _downloaded(downloads, title + ".pdf")
    assert any(title in "".join(line.text for line in found.lines) for found in pages(path))


def test_in_english_text_pasted_from_word_keeps_its_paragraphs(page, server):
    page.get(server.url + "/?lang=en")
    wait(page, lambda: up_to_date(page))
    assert page.find_element(By.ID, "field-number").find_element(By.XPATH, "..").text.startswith(
        "Document number\nGB/T 9704 7.2.5")
    editor(page, "cm.setCursor({line: cm.lastLine()}); cm.replaceSelection('\\n\\n'); cm.focus();")
    # What Word puts on the clipboard: HTML paragraphs, and its text one line a paragraph.
    page.execute_script(
        "var data = new DataTransfer();"
        "data.setData('text/html', '<html><body><p class=MsoNormal>第一段。</p>"
        "<p class=MsoNormal>第二段。</p></body></html>');"
        "data.setData('text/plain', '第一段。\\r\\n第二段。\\r\\n');"
        "document.querySelector('.CodeMirror textarea').dispatchEvent("
        "  new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));")
    wait(page, lambda: text(page).endswith("第一段。\n\n第二段。"))
    wait(page, lambda: up_to_date(page))
    assert status(page).startswith("Up to date")


def test_the_format_check_lists_its_findings_in_the_page_s_language(page):
    # The bundled notice measured as its .docx: each finding names its
    # clause of the standard first, or the list says every rule is met.
    check = page.find_element(By.ID, "check")
    wait(page, lambda: check.is_displayed())
    check.click()
    wait(page, lambda: status(page).startswith("格式检查："), 120)
    assert page.find_element(By.ID, "checks").is_displayed()
    findings = [item.text for item in page.find_elements(By.CSS_SELECTOR, "#check-list li")]
    assert findings and all(item == "所查各项均符合要求" or item[:1].isdigit() for item in findings), findings


def test_a_word_draft_opens_as_markdown_with_its_parts_recognised(page, tmp_path):
    from drafts_corpus import typed_notice

    draft = tmp_path / "通知草稿.docx"
    draft.write_bytes(typed_notice())
    chooser = page.find_element(By.ID, "open-file")
    page.execute_script("arguments[0].hidden = false;", chooser)  # what 打开… opens
    chooser.send_keys(str(draft))
    wait(page, lambda: status(page).startswith("已打开 通知草稿.docx"), 60)
    lines = text(page).splitlines()
    assert lines[0] == "---" and "official:" in lines
    assert '  number: "某应急〔2026〕12号"' in lines  # the masthead's number, its year in 〔〕
    assert "检查工作的通知" in lines and "===" in lines  # the title, over its two lines
    assert "## 提高思想认识" in lines  # a heading by its typed number, the number the document's own
    wait(page, lambda: up_to_date(page), 120)
