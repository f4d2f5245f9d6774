"""Pictures in the text: each in a centred paragraph of its own, in line
with the text (w:drawing, wp:inline), its size its pixels at 96 dpi, made
smaller to fit the text block's width and its height less CAPTION_LINES
lines (never larger), its proportions kept. The caption, when the input
gives one, stands centred right under the picture in 黑体 小四 (12 pt) as
written ("图1 ……" numbering is the writer's); the picture keeps with it on
one page (w:keepNext).

The picture is a part of the package (word/media/), related to the main
document, as Word writes pictures.
"""

from quillmark_cli.official.drawing import EMUS_PER_TWIP, IMAGE
from quillmark_cli.official.figures import HEADING_FONT, SIZE_XIAOSI
from quillmark_cli.official.wordml import A_NS, PIC_NS, WP_NS, elements, escape, run, run_properties, w

EMUS_PER_PIXEL = 9525  # at 96 dpi
CAPTION_SIZE = SIZE_XIAOSI
CAPTION_LINES = 2


def picture_elements(parts, picture, geometry):
    """The lxml elements of `picture` (a Picture of input.objects, read):
    its paragraph and its caption's."""
    image = picture.image
    name = parts.next_name("word/media/picture%d." + image.extension)
    identifier = parts.add_media(name, image.data, image.extension, image.content_type, IMAGE)
    cx, cy = fitted(image.width, image.height, geometry.width * EMUS_PER_TWIP,
                    (geometry.height - CAPTION_LINES * geometry.line) * EMUS_PER_TWIP)
    number = parts.next_drawing_id()
    caption = picture.caption
    made = [w("p", w("pPr", w("keepNext") if caption else None, w("snapToGrid", val=0),
                     w("spacing", before=0, after=0, line=240, lineRule="auto"),
                     w("ind", left=0, right=0, firstLine=0), w("jc", val="center")),
              _inline(identifier, number, caption or "picture %d" % number, cx, cy))]
    if caption:
        made.append(w("p", w("pPr", w("snapToGrid", val=0),
                             w("spacing", before=0, after=0, line=geometry.line, lineRule="exact"),
                             w("ind", left=0, right=0, firstLine=0), w("jc", val="center")),
                      run(caption, run_properties(HEADING_FONT, CAPTION_SIZE))))
    return elements(*made)


def fitted(width, height, most_wide, most_high):
    """(cx, cy) in EMUs of a picture `width` by `height` pixels at 96 dpi,
    made smaller, proportions kept, to fit `most_wide` by `most_high`."""
    cx, cy = width * EMUS_PER_PIXEL, height * EMUS_PER_PIXEL
    scale = min(1.0, most_wide / cx, max(most_high, 1) / cy)
    return max(1, int(cx * scale)), max(1, int(cy * scale))


def _inline(identifier, number, name, cx, cy):
    return (
        '<w:r><w:drawing><wp:inline xmlns:wp="%s" distT="0" distB="0" distL="0" distR="0">'
        '<wp:extent cx="%d" cy="%d"/><wp:effectExtent l="0" t="0" r="0" b="0"/>'
        '<wp:docPr id="%d" name="%s"/>'
        '<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="%s" noChangeAspect="1"/></wp:cNvGraphicFramePr>'
        '<a:graphic xmlns:a="%s"><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
        '<pic:pic xmlns:pic="%s"><pic:nvPicPr><pic:cNvPr id="%d" name="%s"/><pic:cNvPicPr/></pic:nvPicPr>'
        '<pic:blipFill><a:blip r:embed="%s"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
        '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%d" cy="%d"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>'
        '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>' % (
            WP_NS, cx, cy, number, escape(name), A_NS, A_NS, PIC_NS, number, escape(name), escape(identifier),
            cx, cy))
