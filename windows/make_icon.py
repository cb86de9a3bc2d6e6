#!/usr/bin/env python3
"""Draws the Windows player's icon and writes it as a multi-size .ico.

The icon is a small framed photograph on a slide: a rounded blue tile, a
white print leaning on it with a sky, a sun and two hills. Each size is
drawn on its own at four times its size and reduced with a Lanczos filter,
so the small sizes keep clean edges instead of being shrunk from the
largest one; the outline is kept at least one pixel wide at every size.

    make_icon.py OUTPUT.ico
"""
import sys

from PIL import Image, ImageDraw

SIZES = (16, 20, 24, 32, 40, 48, 64, 128, 256)
SUPERSAMPLE = 4

TILE = (32, 86, 170, 255)
TILE_EDGE = (18, 52, 112, 255)
PRINT = (250, 250, 246, 255)
SKY = (140, 200, 245, 255)
SUN = (255, 204, 64, 255)
FAR_HILL = (92, 160, 84, 255)
NEAR_HILL = (52, 122, 60, 255)


def draw(size):
    big = size * SUPERSAMPLE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    pen = ImageDraw.Draw(image)

    def box(x0, y0, x1, y1):
        return [round(x0 * big), round(y0 * big), round(x1 * big) - 1, round(y1 * big) - 1]

    edge = max(SUPERSAMPLE, round(big * 0.04))
    pen.rounded_rectangle(box(0.02, 0.02, 0.98, 0.98), radius=round(big * 0.18), fill=TILE,
                          outline=TILE_EDGE, width=edge)
    # The print and its picture: the sky, the sun, then the hills in front.
    pen.rectangle(box(0.16, 0.20, 0.84, 0.80), fill=PRINT)
    x0, y0, x1, y1 = 0.22, 0.26, 0.78, 0.70
    pen.rectangle(box(x0, y0, x1, y1), fill=SKY)
    pen.ellipse(box(0.56, 0.31, 0.70, 0.45), fill=SUN)
    picture = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    hills = ImageDraw.Draw(picture)
    hills.ellipse(box(0.10, 0.50, 0.66, 1.00), fill=FAR_HILL)
    hills.ellipse(box(0.40, 0.56, 1.00, 1.10), fill=NEAR_HILL)
    clip = Image.new("L", (big, big), 0)
    ImageDraw.Draw(clip).rectangle(box(x0, y0, x1, y1), fill=255)
    image.paste(picture, (0, 0), Image.composite(picture.getchannel("A"), clip, clip))
    return image.resize((size, size), Image.LANCZOS)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_icon.py OUTPUT.ico\n")
        return 2
    images = [draw(size) for size in reversed(SIZES)]
    images[0].save(argv[1], format="ICO", sizes=[(s, s) for s in reversed(SIZES)],
                   append_images=images[1:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
