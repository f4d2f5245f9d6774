"""A clerk's drafts, made for the tests: Word packages written with
python-docx (typed and automatic numbering, a table, footnotes, comments and
tracked changes put in as the XML Word writes), and texts."""

import io
import zipfile

import docx
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.oxml import parse_xml
from docx.shared import Pt

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

# A notice as a clerk types it, numbers by hand (the third level-1 heading
# typed 三、 where it is the second), masthead and record block as text.
NOTICE_LINES = [
    "000001  机密★1年  特急",
    "某市应急管理局文件",
    "某应急[2026]12号      签发人：张三",
    "",
    "关于开展2026年度安全生产",
    "检查工作的通知",
    "各区县应急管理局，各有关企业：",
    "　　为深入贯彻落实安全生产责任制，现将有关事项通知如下。",
    "一、提高思想认识",
    "（一）加强组织领导。各单位要高度重视，主要负责同志亲自部署。",
    "1.明确责任分工。",
    "（1）细化检查清单。",
    "三、检查内容",
    "  重点检查危险化学品、消防和道路交通领域。",
    "特此通知。",
    "附件：1.检查表",
    "2.联系人名单",
    "市应急管理局",
    "2026.12.13",
    "（此件公开发布）",
    "抄送：市安委会各成员单位，各区县人民政府。",
    "某市应急管理局办公室  2026年12月13日印发",
]
NOTICE_TEXT = "\n".join(NOTICE_LINES) + "\n"


def package_bytes(document):
    out = io.BytesIO()
    document.save(out)
    return out.getvalue()


def typed_notice():
    """The notice as a Word draft: the title centred and large over two
    lines, the signature and date right-aligned, a bold phrase, a table."""
    document = docx.Document()
    for number, line in enumerate(NOTICE_LINES):
        if not line:
            continue
        paragraph = document.add_paragraph()
        if number in (4, 5):
            paragraph.alignment = WD_ALIGN_PARAGRAPH.CENTER
            paragraph.add_run(line).font.size = Pt(22)
        elif number in (17, 18):
            paragraph.alignment = WD_ALIGN_PARAGRAPH.RIGHT
            paragraph.add_run(line)
        elif number == 7:
            start = line.index("安全生产责任制")
            paragraph.add_run(line[:start])
            paragraph.add_run("安全生产责任制").bold = True
            paragraph.add_run(line[start + 7:])
        else:
            paragraph.add_run(line)
        if number == 13:
            table = document.add_table(rows=2, cols=2)
            for (row, column), text in {(0, 0): "单位", (0, 1): "人数", (1, 0): "一局", (1, 1): "三人"}.items():
                table.cell(row, column).text = text
    return package_bytes(document)


NUMBERING = """<w:abstractNum xmlns:w="%s" w:abstractNumId="90">
  <w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="chineseCounting"/><w:lvlText w:val="%%1、"/></w:lvl>
  <w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="chineseCounting"/><w:lvlText w:val="（%%2）"/></w:lvl>
  <w:lvl w:ilvl="2"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%%3."/></w:lvl>
  <w:lvl w:ilvl="3"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="•"/></w:lvl>
</w:abstractNum>""" % W


def numbered_notice():
    """A draft whose headings Word numbers itself (一、 （一） 1.), with a
    bulleted line that is no heading."""
    document = docx.Document()
    title = document.add_paragraph("关于做好冬季防火工作的通知")
    title.alignment = WD_ALIGN_PARAGRAPH.CENTER
    document.add_paragraph("各单位：")
    numbering = document.part.numbering_part.element
    numbering.insert(0, parse_xml(NUMBERING))
    numbering.append(parse_xml('<w:num xmlns:w="%s" w:numId="90"><w:abstractNumId w:val="90"/></w:num>' % W))
    for level, text in ((0, "总体要求"), (1, "压实责任"), (2, "每日巡查"), (2, "每周检查"), (0, "工作措施"),
                        (1, "加强宣传"), (3, "张贴海报")):
        paragraph = document.add_paragraph(text)
        paragraph._p.get_or_add_pPr().append(parse_xml(
            '<w:numPr xmlns:w="%s"><w:ilvl w:val="%d"/><w:numId w:val="90"/></w:numPr>' % (W, level)))
    document.add_paragraph("特此通知。")
    for text in ("市消防救援支队", "二〇二六年十二月十三日"):
        document.add_paragraph(text).alignment = WD_ALIGN_PARAGRAPH.RIGHT
    return package_bytes(document)


def revised_notice():
    """A draft with a tracked insertion and deletion, a comment and a
    footnote."""
    document = docx.Document()
    document.add_paragraph("关于调整会议时间的通知").alignment = WD_ALIGN_PARAGRAPH.CENTER
    paragraph = document.add_paragraph("会议改在")
    paragraph._p.append(parse_xml(
        '<w:ins xmlns:w="%s" w:id="1" w:author="王" w:date="2026-12-01T00:00:00Z"><w:r><w:t>周五上午</w:t></w:r>'
        '</w:ins>' % W))
    paragraph._p.append(parse_xml(
        '<w:del xmlns:w="%s" w:id="2" w:author="王" w:date="2026-12-01T00:00:00Z"><w:r><w:delText>周四下午'
        '</w:delText></w:r></w:del>' % W))
    paragraph._p.append(parse_xml('<w:commentRangeStart xmlns:w="%s" w:id="5"/>' % W))
    paragraph.add_run("召开")
    paragraph._p.append(parse_xml('<w:commentRangeEnd xmlns:w="%s" w:id="5"/>' % W))
    paragraph._p.append(parse_xml('<w:r xmlns:w="%s"><w:commentReference w:id="5"/></w:r>' % W))
    paragraph.add_run("。")
    paragraph._p.append(parse_xml('<w:r xmlns:w="%s"><w:footnoteReference w:id="1"/></w:r>' % W))
    document.add_paragraph("会议室另行通知。")
    data = add_part(package_bytes(document), "word/comments.xml",
                    '<w:comments xmlns:w="%s"><w:comment w:id="5" w:author="李"><w:p><w:r><w:t>请核对会议室</w:t>'
                    '</w:r></w:p></w:comment></w:comments>' % W,
                    R + "/comments", "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml")
    return add_part(data, "word/footnotes.xml",
                    '<w:footnotes xmlns:w="%s"><w:footnote w:id="1"><w:p><w:r><w:t>地点为三楼会议室</w:t></w:r>'
                    '</w:p></w:footnote></w:footnotes>' % W,
                    R + "/footnotes", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml")


def add_part(data, name, xml, kind, content_type=None, external=None):
    """The package `data` with a part `name` related to the document (or,
    with `external`, a relationship to that external target only)."""
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for member in source.infolist():
            content = source.read(member)
            if member.filename == "word/_rels/document.xml.rels":
                target_text = external if external else name[len("word/"):]
                mode = ' TargetMode="External"' if external else ""
                content = content.replace(b"</Relationships>", (
                    '<Relationship Id="rIdAdded%d" Type="%s" Target="%s"%s/></Relationships>' %
                    (len(content), kind, target_text, mode)).encode())
            elif member.filename == "[Content_Types].xml" and content_type:
                content = content.replace(b"</Types>", (
                    '<Override PartName="/%s" ContentType="%s"/></Types>' % (name, content_type)).encode())
            target.writestr(member, content)
        if not external:
            target.writestr(name, xml)
    return out.getvalue()


def many_paragraphs(count):
    """A Word package of `count` body paragraphs, its XML written directly."""
    document = docx.Document()
    data = package_bytes(document)
    body = "".join("<w:p><w:r><w:t>第%d段正文内容。</w:t></w:r></w:p>" % number for number in range(count))
    xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="%s"><w:body>%s'
           '</w:body></w:document>' % (W, body))
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for member in source.infolist():
            target.writestr(member, xml if member.filename == "word/document.xml" else source.read(member))
    return out.getvalue()


def png(width, height, colour):
    from PIL import Image

    out = io.BytesIO()
    Image.new("RGB", (width, height), colour).save(out, "PNG")
    return out.getvalue()


# A report with a picture under its text, captioned; another picture of no
# caption under a heading; a subtitle under the centred title.
PICTURED_LINES = [
    ("center", "关于全市安全生产形势的报告"),
    ("center", "——在全市安全生产工作会议上的讲话"),
    ("center", "（2026年12月13日）"),
    (None, "市政府："),
    (None, "现将全市安全生产形势报告如下。"),
    ("picture", (480, 240, (200, 30, 30))),
    (None, "图1 2026年各区事故起数"),
    (None, "一、总体情况"),
    (None, "（一）事故总量下降。全年事故起数同比下降。"),
    (None, "1.道路交通事故减少。"),
    (None, "（1）重点路段整治到位。"),
    ("picture", (200, 200, (20, 40, 200))),
    (None, "事故总数同比下降百分之十二。"),
    (None, "市应急管理局"),
    (None, "2026年12月13日"),
]


def pictured_report():
    """PICTURED_LINES as a Word draft, its pictures inserted as Word inserts
    them (in line, w:drawing)."""
    from docx.shared import Cm

    document = docx.Document()
    for alignment, line in PICTURED_LINES:
        if alignment == "picture":
            document.add_picture(io.BytesIO(png(*line)), width=Cm(line[0] / 40))
            continue
        paragraph = document.add_paragraph(line)
        if alignment == "center":
            paragraph.alignment = WD_ALIGN_PARAGRAPH.CENTER
    return package_bytes(document)


def with_picture_part(data, old, new, content=None):
    """The package `data` with its picture part `old` renamed `new` (the
    relationship following), its bytes `content` where given: a picture
    Word keeps in another format."""
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for member in source.infolist():
            body = source.read(member)
            if member.filename == "word/_rels/document.xml.rels":
                body = body.replace(old[len("word/"):].encode(), new[len("word/"):].encode())
            if member.filename == old:
                target.writestr(new, body if content is None else content)
            else:
                target.writestr(member, body)
    return out.getvalue()
