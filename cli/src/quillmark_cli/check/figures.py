"""The figures the rules compare with, in millimetres, points or characters,
and the conversions between units, in one place.

GB/T 9704-2012 puts the text block (版心) 156 × 225 mm on A4, 37 mm from the
top edge (天头) and 28 mm from the binding edge (订口); its body is 3号
(16 pt) in 22 lines of 28 characters."""

MM_PER_POINT = 25.4 / 72
TWIPS_PER_POINT = 20


def points_to_mm(points):
    return points * MM_PER_POINT


def twips_to_mm(twips):
    return points_to_mm(twips / TWIPS_PER_POINT)


PAGE_WIDTH, PAGE_HEIGHT = 210.0, 297.0  # A4
PAGE_TOLERANCE = 1.0
TOP, LEFT = 37.0, 28.0  # 天头, 订口
BLOCK_WIDTH, BLOCK_HEIGHT = 156.0, 225.0  # 版心
BOTTOM = PAGE_HEIGHT - TOP - BLOCK_HEIGHT  # 35
RIGHT = PAGE_WIDTH - LEFT - BLOCK_WIDTH  # 26
BLOCK_RIGHT, BLOCK_BOTTOM = LEFT + BLOCK_WIDTH, TOP + BLOCK_HEIGHT  # 184, 262
MARGIN_TOLERANCE = 1.0

SIZE_3 = 16.0  # 3号, in points: the body
SIZE_2 = 22.0  # 2号: the title
SIZE_4 = 14.0  # 4号: the record block, page numbers
CHAR_3 = points_to_mm(SIZE_3)  # one character of the body, 5.64 mm
CHAR_4 = points_to_mm(SIZE_4)  # 4.94 mm

LINES = 22
CHARACTERS = 28
LINE_PITCH = BLOCK_HEIGHT / LINES  # 10.23 mm; Word's 28.95 pt grid gives 10.21
LINE_TOLERANCE = 0.3  # mm between the measured pitch and the grid's
GLYPH_OVERRUN = 0.5  # mm a line's last glyph may pass the block's right edge

POSITION_TOLERANCE = 0.5  # mm, for the positions the standard gives to the millimetre
INDENT_TOLERANCE = 0.25  # of a character, for indents counted in characters

MARK_BELOW_BLOCK_TOP = 35.0  # 7.2.4: the mark's top under the text block's top
ORDER_MARK_BELOW_BLOCK_TOP = 20.0  # 10.2
LETTER_MARK_FROM_PAGE_TOP = 30.0  # 10.1
RED_LINE_UNDER_NUMBER = 4.0  # 7.2.7
LETTER_LINE_UNDER_MARK = 4.0  # 10.1
LETTER_FOOT_LINE_ABOVE_PAGE_BOTTOM = 20.0  # 10.1
LETTER_LINE_WIDTH = 170.0  # 10.1
RULE_WIDTH_TOLERANCE = 1.0
DASH_UNDER_BLOCK = 7.0  # 7.5: the page number's 一字线 under the block's bottom edge

SEALED_DATE_RIGHT = 4  # 7.3.5.1: characters between the date and the block's right edge
UNSEALED_RIGHT = 2  # 7.3.5.2
DATE_AFTER_SIGNATURE = 2  # 7.3.5.2: the date's first character 2 right of the signature's
PAGE_NUMBER_IN = 1  # 7.5: characters (4号) from the block's side
RECORD_IN = 1  # 7.4.2, 7.4.3: characters (4号) from the block's sides
BODY_INDENT = 2  # 7.3.3: characters

SIZE_2_CHAR = points_to_mm(SIZE_2)  # one character of the title, 7.76 mm
TITLE_SHORTEST_LINE = 3  # characters: a title's line of one or two is not 长短适宜 (7.3.1)
SIGNATURE_STAMP_RIGHT = 4  # 7.3.5.3: the stamp and the date 右空四字
TITLE_BEFORE_STAMP = 2  # 7.3.5.3: the signer's title 2 characters left of the stamp
