"""The peer of bench_chart_symbols: the same chart symbols drawn by
matplotlib's Agg renderer into a 1920 x 1080 picture.

Reads JOBS (one chart a line: pie x y v1 v2 v3 v4) and draws, for a bar chart
(pie 0), three columns 6 pixels wide with gaps of 2 rising from a common
baseline, the box centred on (x, y), and for a pie (pie 1), four wedges of a
circle of radius 9 centred on (x, y), the first starting at 12 o'clock and
running clockwise. Prints "build seconds" (the patches and their collection)
and "draw seconds" (the Agg drawing)."""
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.collections import PatchCollection  # noqa: E402
from matplotlib.patches import Rectangle, Wedge  # noqa: E402

COLOURS = ["#dc3c28", "#3ca03c", "#285ad2", "#e6be28"]
WIDTH, HEIGHT = 1920, 1080


def main(jobs):
    rows = [line.split() for line in open(jobs)]
    began = time.perf_counter()
    fig = plt.figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_xlim(0, WIDTH)
    ax.set_ylim(HEIGHT, 0)
    ax.axis("off")
    patches, colours = [], []
    for row in rows:
        pie, x, y = int(row[0]), int(row[1]), int(row[2])
        values = [float(v) for v in row[3:7]]
        if pie:
            total = sum(values)
            start = 90.0
            for i, v in enumerate(values):
                sweep = v / total * 360.0
                patches.append(Wedge((x, y), 9, start - sweep, start))
                colours.append(COLOURS[i])
                start -= sweep
        else:
            sizes = [round(v) for v in values[:3]]
            height = max(sizes)
            left, base = x - 22 // 2, y - height // 2 + height
            for i, s in enumerate(sizes):
                patches.append(Rectangle((left + i * 8, base - s), 6, s))
                colours.append(COLOURS[i])
    collection = PatchCollection(patches, facecolors=colours, edgecolors="none", antialiased=False)
    ax.add_collection(collection)
    built = time.perf_counter()
    fig.canvas.draw()
    drawn = time.perf_counter()
    print("build %.6f" % (built - began))
    print("draw %.6f" % (drawn - built))


if __name__ == "__main__":
    main(sys.argv[1])
