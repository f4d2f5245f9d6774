"""A draft's picture and its caption: the paragraph right under a picture
is its caption when it reads as one, "图1 ……" (or 图 1, 图1-2, 图一, Figure
1), or is in Word's caption style (Caption, 题注), and is short, no
sentence. Otherwise the picture has no caption and the paragraph is text."""

import re

CAPTION_LENGTH = 60  # characters; a longer line is a sentence about the picture
_CAPTION = re.compile(r"^(?:图|圖|Figure|Fig\.?)[ \u3000]*(?:[0-9０-９]+(?:[-－.．][0-9０-９]+)*"
                      r"|[一二三四五六七八九十]+(?=[ \u3000：:、．.]|$))", re.IGNORECASE)
_CAPTION_STYLES = ("caption", "题注")


def is_caption(paragraph):
    """Whether `paragraph` (the one right under a picture) is its caption."""
    text = paragraph.text
    if not paragraph.is_text or not text or len(text) > CAPTION_LENGTH or text.endswith(("。", "；", ";")):
        return False
    return _CAPTION.match(text) is not None or (paragraph.style or "").lower() in _CAPTION_STYLES
