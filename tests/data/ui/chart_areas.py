"""Areas of chart faces computed with shapely from the chart parameters.

Reads one job per line on stdin and prints one line of areas per job:
  bars X0 BASELINE WIDTH GAP DEPTH SIZE...  -> front area, shaded area (top and side faces)
      (vertical 3-D boxes side by side, the box's left edge at X0 and the baseline at BASELINE)
  pie CX CY W H START VALUE...               -> visible area of each slice in item order
      (a flat pie: ellipse W x H centred at CX, CY; angles clockwise from 12 o'clock)
Pixels are unit squares whose centres are at half-integer positions, so the
outline of a shape through integer corner coordinates covers exactly its area.
"""
import math
import sys

from shapely import affinity
from shapely.geometry import Point, Polygon
from shapely.ops import unary_union


def bars(args):
    x0, base, width, gap, depth = args[:5]
    fronts, shaded = [], []
    x = x0
    for size in args[5:]:
        length = round(size)
        if length > 0:
            fronts.append(Polygon([(x, base), (x, base - length), (x + width, base - length), (x + width, base)]))
            if depth > 0:
                shaded.append(Polygon([(x, base - length), (x + depth, base - length - depth),
                                       (x + width + depth, base - length - depth), (x + width, base - length)]))
                shaded.append(Polygon([(x + width, base), (x + width, base - length),
                                       (x + width + depth, base - length - depth), (x + width + depth, base - depth)]))
        x += width + gap
    front = unary_union(fronts)
    return [front.area, unary_union(shaded).difference(front).area if shaded else 0.0]


def pie(args):
    cx, cy, w, h, start = args[:5]
    values = args[5:]
    total = sum(values)
    ellipse = affinity.scale(Point(cx, cy).buffer(1.0, resolution=512), w / 2.0, h / 2.0)
    reach = 4 * max(w, h)
    areas = []
    a = math.radians(start)
    for value in values:
        b = a + value / total * 2 * math.pi
        if value <= 0:
            areas.append(0.0)
            a = b
            continue
        # A fan of rays from the centre through the ellipse's points at the
        # parametric angles of the slice's ends (x = sin, y = -cos).
        steps = max(2, int(abs(b - a) / 0.01))
        ring = [(cx, cy)]
        for i in range(steps + 1):
            t = a + (b - a) * i / steps
            ring.append((cx + reach * w * math.sin(t), cy - reach * h * math.cos(t)))
        areas.append(ellipse.intersection(Polygon(ring)).area)
        a = b
    return areas


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    numbers = [float(v) for v in words[1:]]
    result = bars(numbers) if words[0] == "bars" else pie(numbers)
    print(" ".join("%.3f" % v for v in result))
