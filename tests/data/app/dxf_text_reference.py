#!/usr/bin/python3
# How high the reference renderer draws the capitals of a drawing's TEXTs:
# python3 dxf_text_reference.py DRAWING.dxf X0 Y0 X1 Y1 PIXEL PNG
#
# ezdxf's drawing add-on with the matplotlib backend (which takes a DXF text
# height as the height of capital letters, as the DXF reference does) draws
# the part X0..X1, Y0..Y1 of the drawing (ground units) black on white at
# PIXEL ground units a pixel into PNG. For every TEXT of the drawing it prints
# "height inked": the extent of the ink across the text's baseline, in ground
# units, in the window of the text's second and third characters (from 1.05
# to 3.2 heights along the baseline, from half a height below it to one and a half
# above), where the texts are capitals "HHH".
import math
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
from PIL import Image

import ezdxf
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
from ezdxf.addons.drawing.properties import LayoutProperties


def main():
    path, x0, y0, x1, y1, pixel, png = sys.argv[1], *map(float, sys.argv[2:7]), sys.argv[7]
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    width, height = int(round((x1 - x0) / pixel)), int(round((y1 - y0) / pixel))
    fig = plt.figure(figsize=(width / 100, height / 100), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    layout = LayoutProperties.from_layout(msp)
    layout.set_colors("#ffffff")  # colour 7 becomes black
    Frontend(RenderContext(doc), MatplotlibBackend(ax)).draw_layout(msp, finalize=False, layout_properties=layout)
    ax.set_xlim(x0, x1)
    ax.set_ylim(y0, y1)
    ax.set_aspect("auto")
    fig.savefig(png, dpi=100, facecolor="white")
    image = Image.open(png).convert("RGB")
    w, h = image.size
    sx, sy = (x1 - x0) / w, (y1 - y0) / h
    pixels = image.load()
    inked = [(x0 + (px + 0.5) * sx, y1 - (py + 0.5) * sy)
             for py in range(h) for px in range(w) if sum(pixels[px, py]) < 500]
    for text in msp.query("TEXT"):
        t = text.dxf.height
        a = math.radians(text.dxf.rotation)
        ux, uy, nx, ny = math.cos(a), math.sin(a), -math.sin(a), math.cos(a)
        ix, iy = text.dxf.insert.x, text.dxf.insert.y
        low, high = 1e9, -1e9
        for x, y in inked:
            along, up = (x - ix) * ux + (y - iy) * uy, (x - ix) * nx + (y - iy) * ny
            if 1.05 * t <= along <= 3.2 * t and -0.5 * t <= up <= 1.5 * t:
                low, high = min(low, up), max(high, up)
        print("%.3f %.4f" % (t, high - low + (sx + sy) / 2 if high > low else 0))


if __name__ == "__main__":
    main()
