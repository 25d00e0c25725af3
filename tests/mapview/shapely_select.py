"""Answers area selections with shapely's predicates, for the tests.

Input: a line "points N", N lines "number x y", then one query a line:
"rect x1 y1 x2 y2", "circle cx cy r" or "polygon x1 y1 x2 y2 ...".
Output: for each query, the numbers of the points inside, ascending, on one
line (an empty line for none). Circles include their rim; rectangles and
polygons take the interior."""
import sys

from shapely.geometry import Point, Polygon, box
from shapely.prepared import prep


def main(path):
    with open(path) as f:
        lines = f.read().splitlines()
    count = int(lines[0].split()[1])
    points = []
    for line in lines[1:1 + count]:
        number, x, y = line.split()
        points.append((int(number), Point(float(x), float(y))))
    for line in lines[1 + count:]:
        kind, *values = line.split()
        values = [float(v) for v in values]
        if kind == "rect":
            x1, y1, x2, y2 = values
            shape = prep(box(min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)))
            inside = [n for n, p in points if shape.contains(p)]
        elif kind == "circle":
            centre, radius = Point(values[0], values[1]), values[2]
            inside = [n for n, p in points if centre.distance(p) <= radius]
        else:
            ring = list(zip(values[0::2], values[1::2]))
            shape = prep(Polygon(ring))
            inside = [n for n, p in points if shape.contains(p)]
        print(" ".join(str(n) for n in sorted(inside)))


main(sys.argv[1])
