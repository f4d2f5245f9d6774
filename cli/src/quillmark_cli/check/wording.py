"""Every word the check prints, in one table, English and Chinese: each
rule's clause, name and what the standard asks; each measurement's form;
the report's own words. The language is the locale's (LC_ALL, LC_MESSAGES,
LANG: zh… gives Chinese)."""

import os

# rule: (clause, (English name, Chinese name), (English ask, Chinese ask))
RULES = {
    "page-size": ("5.1", ("paper", "幅面"), ("A4, 210 × 297 mm", "A4，210 mm × 297 mm")),
    "margins": ("5.2.1", ("margins", "页边与版心"),
                ("top 37, bottom 35, left 28, right 26 mm (± 1)", "天头37 mm、订口28 mm，版心156 mm × 225 mm（±1 mm）")),
    "grid-lines": ("5.2.3", ("lines a page (grid)", "每页行数（文档网格）"), ("22 lines", "22行")),
    "line-pitch": ("5.2.3", ("line pitch on the page", "页面行距"),
                   ("10.2 mm, 22 lines filling the block (± 0.3 mm)", "10.2 mm，22行排满版心（±0.3 mm）")),
    "characters": ("5.2.3", ("characters a line", "每行字数"), ("28 characters", "28个字")),
    "line-width": ("5.2.3", ("lines within the block", "行不出版心"),
                   ("no glyph past 184 mm (+0.5)", "字符不超出版心右缘184 mm（+0.5 mm）")),
    "body-face": ("5.2.2", ("body face", "正文字体字号"), ("3号仿宋 (16 pt)", "3号仿宋体字")),
    "black-text": ("5.2.4", ("text colour", "文字颜色"), ("black, except the mark", "除发文机关标志外均为黑色")),
    "marks-above": ("7.2.1-7.2.3", ("copy number, secrecy, urgency", "份号、密级和保密期限、紧急程度"),
                    ("3号; secrecy and urgency in 黑体", "3号；密级、紧急程度用黑体字")),
    "mark-face": ("7.2.4", ("mark's face and colour", "发文机关标志字体颜色"),
                  ("centred, red 小标宋", "居中，红色小标宋体字")),
    "mark-position": ("7.2.4, 10", ("mark's position", "发文机关标志位置"),
                      ("top 35 mm under the block's top (order 20; letter 30 from the page top) ± 1 mm",
                       "上边缘距版心上边缘35 mm（命令20 mm；信函距页面上边缘30 mm），±1 mm")),
    "number": ("7.2.5", ("document number", "发文字号"),
               ("centred; year in 〔〕, no 第, no leading zeros", "居中；年份用〔〕，不加“第”，不编虚位")),
    "red-line": ("7.2.7", ("red line", "版头分隔线"),
                 ("4 mm under the number (± 0.6), 156 mm wide", "发文字号之下4 mm（±0.6 mm），与版心等宽")),
    "title": ("7.3.1", ("title", "标题"), ("2号小标宋 (22 pt), centred", "2号小标宋体字，居中")),
    "addressees": ("7.3.2", ("addressees", "主送机关"), ("flush left, full-width colon", "居左顶格，全角冒号")),
    "headings": ("7.3.3", ("headings' faces", "结构层次字体"),
                 ("一、黑体, （一）楷体, 1. and （1）仿宋, 3号", "一、黑体，（一）楷体，1.和（1）仿宋体，3号")),
    "body-indent": ("7.3.3", ("paragraph indents", "段落缩进"),
                    ("first line 2 characters in, other lines flush left", "每段首行左空二字，回行顶格")),
    "attachment-list": ("7.3.4", ("attachment list", "附件说明"),
                        ("2 characters in, no final punctuation", "左空二字，名称后不加标点")),
    "signature": ("7.3.5", ("signature and date", "署名与成文日期"),
                  ("sealed: date 4 characters from the right, signature centred over it; unsealed: 2, the date "
                   "2 characters right of the signature", "加盖印章：日期右空四字，署名居中；不加盖印章：右空二字，"
                   "日期首字比署名首字右移二字")),
    "date-form": ("7.3.5.4", ("date's form", "成文日期写法"),
                  ("Arabic numerals, full year, no leading zeros", "阿拉伯数字，年份标全，月日不编虚位")),
    "note": ("7.3.6", ("note", "附注"), ("in parentheses, 2 characters in", "加圆括号，左空二字")),
    "attachment-heading": ("7.3.7", ("attachment's heading", "附件标识"),
                           ("附件N in 3号黑体, flush left", "“附件”及顺序号用3号黑体字，顶格")),
    "attachment-page": ("7.3.7", ("attachment on its own page", "附件另面编排"),
                        ("附件N on a new page's first line", "另面编排，在版心左上角第一行")),
    "record-rules": ("7.4.1", ("record block's rules", "版记分隔线"),
                     ("as wide as the block; the last on the block's bottom edge (± 1 mm)",
                      "与版心等宽；末条分隔线与版心下边缘重合（±1 mm）")),
    "record-weights": ("7.4.1", ("record block's rule widths", "版记分隔线粗细"),
                       ("first and last 0.35 mm, those between 0.25 mm", "首条和末条粗线0.35 mm，中间细线0.25 mm")),
    "record-text": ("7.4.2, 7.4.3", ("record block's text", "抄送与印发"),
                    ("4号仿宋, 1 character in", "4号仿宋体字，左空一字")),
    "record-page": ("7.4", ("record block's page", "版记位置"),
                    ("the last page, an even one (the back of the last sheet)", "公文最后一面（偶数页，封四）")),
    "page-number-form": ("7.5", ("page numbers' form", "页码格式"),
                         ("4号宋体 \"— 1 —\"; odd pages right, even pages left, 1 character in",
                          "4号半角宋体阿拉伯数字，左右各一条一字线；单页居右空一字，双页居左空一字")),
    "page-number-position": ("7.5", ("page numbers' sides", "页码位置"),
                             ("1 character in: right on odd pages, left on even", "单页右空一字，双页左空一字")),
    "page-number-dash": ("7.5", ("page number's dash", "页码一字线位置"),
                         ("7 mm under the block's bottom edge (± 0.5)", "一字线距版心下边缘7 mm（±0.5 mm）")),
    "letter-lines": ("10.1", ("letter's red lines", "信函红色双线"),
                     ("4 mm under the mark and 20 mm above the page's bottom, 170 mm wide",
                      "发文机关标志下4 mm、距下页边20 mm，长170 mm")),
    "letter-first-page": ("10.1", ("letter's first page", "信函首页页码"), ("no page number", "首页不显示页码")),
    "minutes-participants": ("10.3", ("minutes' participants", "纪要出席人员"),
                             ("出席/请假/列席 in 3号黑体", "“出席”“请假”“列席”用3号黑体字")),
}

# measurement: (English, Chinese); {figures} with one decimal
MEASURED = {
    "absent": ("not in the document", "文中没有"),
    "pdf-only": ("not measurable in a PDF", "PDF无从测量"),
    "not-in-format": ("not in this format", "该格式不适用"),
    "size": ("{width} × {height} mm", "{width} mm × {height} mm"),
    "margins": ("top {top}, bottom {bottom}, left {left}, right {right} mm",
                "上{top}、下{bottom}、左{left}、右{right} mm"),
    "text-edges": ("text from {left} mm at the left to {right} mm from the right",
                   "文字左起{left} mm，右距{right} mm"),
    "no-grid": ("no line grid", "未设文档网格"),
    "lines": ("{lines} lines of {pitch} pt", "{lines}行，行距{pitch}磅"),
    "pitch": ("{pitch} mm ({lines} lines)", "{pitch} mm（合{lines}行）"),
    "characters": ("{count} characters of {size} pt", "{count}字（{size}磅）"),
    "widest": ("widest line ends at {right} mm (page {page})", "最宽一行右端{right} mm（第{page}页）"),
    "faces": ("{face} {size} pt; {wrong} of {count} paragraphs otherwise", "{face} {size}磅；{count}段中{wrong}段不符"),
    "colours": ("{count} paragraphs in {colours} {text}", "{count}段用{colours}色 {text}"),
    "mark": ("{colour} {face}, {alignment}", "{colour}色 {face}，{alignment}"),
    "mark-ink": ("red ink: {red} ({text})", "红色：{red}（{text}）"),
    "mark-top": ("top {top} mm under the block's top (asked {target})", "上边缘距版心上边缘{top} mm（应为{target}）"),
    "mark-top-page": ("top {top} mm from the page's top (asked {target})", "上边缘距页面上边缘{top} mm（应为{target}）"),
    "number": ("{text} {alignment}", "{text} {alignment}"),
    "no-red-line": ("no red line found", "未见红色分隔线"),
    "red-line": ("{under} mm under the number, {width} mm wide", "距发文字号{under} mm，长{width} mm"),
    "face-size-alignment": ("{face} {size} pt, {alignment}", "{face} {size}磅，{alignment}"),
    "indent-colon": ("{start} characters in, ends with {colon}", "缩进{start}字，末尾“{colon}”"),
    "heading-faces": ("{wrong} of {count}: {text} in {face} {size} pt (asked {asked})",
                      "{count}个中{wrong}个不符：{text} 用{face} {size}磅（应为{asked}）"),
    "indents": ("{wrong} of {count}: first line {start}, others {left} characters in ({text})",
                "{count}段中{wrong}段不符：首行{start}字，回行{left}字（{text}）"),
    "list": ("{start} characters in; {punctuated} names end with punctuation", "左空{start}字；{punctuated}项末尾有标点"),
    "start": ("{start} characters in", "左空{start}字"),
    "face-size-start": ("{face} {size} pt, {start} characters in", "{face} {size}磅，左空{start}字"),
    "page-line": ("page {page}, {top} mm under the block's top", "第{page}页，距版心上边缘{top} mm"),
    "sealed": ("date {right} characters from the right; signature {offset} characters off its centre",
               "日期右空{right}字；署名偏离日期中心{offset}字"),
    "unsealed": ("date {right} characters from the right, {after} right of the signature; signature {signature} from "
                 "the right", "日期右空{right}字，比署名右移{after}字；署名右空{signature}字"),
    "text": ("{text}", "{text}"),
    "no-rules": ("no rules found", "未见分隔线"),
    "rules": ("{count} rules, the last {last} mm off the block's bottom edge (+ below), {width} mm wide",
              "{count}条，末条偏离版心下边缘{last} mm（正为偏下），长{width} mm"),
    "weights": ("top {top}, between {middle}, bottom {bottom} mm", "首条{top} mm，中间{middle} mm，末条{bottom} mm"),
    "record-page": ("page {page} of {count}", "第{page}页，共{count}页"),
    "no-page-numbers": ("no footer", "无页脚"),
    "footer-text": ("footer says {text}", "页脚为 {text}"),
    "footers": ("{face} {size} pt; odd pages {odd}, even pages {even}", "{face} {size}磅；单页{odd}，双页{even}"),
    "sides": ("page {page}: {gap} characters in ({count} numbered pages)", "第{page}页：空{gap}字（{count}页有页码）"),
    "dash": ("{under} mm under the block (page {page})", "距版心下边缘{under} mm（第{page}页）"),
    "letter-lines": ("{under} mm under the mark, {above} mm above the page's bottom, {width} mm wide",
                     "距标志{under} mm，距下页边{above} mm，长{width} mm"),
    "first-page": ("page number on page 1: {numbered}", "首页页码：{numbered}"),
    "face-size": ("{face} {size} pt", "{face} {size}磅"),
    "centre": ("{offset} mm off the block's centre", "偏离版心中线{offset} mm"),
    "text-face-size": ("{text} in {face} {size} pt", "{text}：{face} {size}磅"),
}

# the report's own words
WORDS = {
    "summary": ("{passed} passed, {failed} failed, {warned} differ only as rendered here, {absent} not measured",
                "{passed}项符合，{failed}项不符合，{warned}项仅在本机渲染下不符，{absent}项未测量"),
    "substituted": ("rendered by LibreOffice with stand-ins: {faces}; rules marked ~ depend on that rendering",
                    "由LibreOffice渲染，替代字体：{faces}；标~的规则依赖该渲染"),
    "rendered": ("rendered by LibreOffice; rules marked ~ depend on that rendering",
                 "由LibreOffice渲染；标~的规则依赖该渲染"),
    "kind": ("format: {kind}", "文种格式：{kind}"),
    "common": ("common", "通用格式"), "letter": ("letter", "信函格式"), "order": ("order", "命令格式"),
    "minutes": ("minutes", "纪要格式"),
    "asks": ("asks", "应为"), "true": ("yes", "有"), "false": ("no", "无"),
    "center": ("centred", "居中"), "left": ("left", "居左"), "right": ("right", "居右"),
    "justify": ("justified", "两端对齐"),
}


def chinese(environ=None):
    """Whether the locale asks for Chinese messages."""
    environ = os.environ if environ is None else environ
    for name in ("LC_ALL", "LC_MESSAGES", "LANG"):
        value = environ.get(name)
        if value:
            return value.lower().startswith("zh")
    return False


class Wording:
    def __init__(self, zh):
        self.index = 1 if zh else 0

    def clause(self, rule):
        return RULES[rule][0]

    def name(self, rule):
        return RULES[rule][1][self.index]

    def asks(self, rule):
        return RULES[rule][2][self.index]

    def word(self, key, **values):
        return WORDS[key][self.index].format(**values)

    def measured(self, key, values):
        shown = {}
        for name, value in values.items():
            if isinstance(value, bool):
                value = WORDS[str(value).lower()][self.index]
            elif isinstance(value, float):
                value = "%.1f" % (round(value, 1) + 0.0)  # never "-0.0"
            elif isinstance(value, str) and value in WORDS and name in ("alignment", "odd", "even"):
                value = WORDS[value][self.index]
            shown[name] = value
        return MEASURED[key][self.index].format(**shown)
