"""The peer of bench_geometry_simplify_segments: the same jobs done by GEOS
through python3-shapely, timed in this process.

simplify LINES POINTS TOLERANCE: LINES holds each line's vertex count
(little-endian int64), POINTS the x, y pairs (float64). Every line becomes a
LineString (not timed) and is simplified by simplify(preserve_topology=False),
GEOS's Douglas-Peucker. Prints "simplify lines vertices seconds kept".

segments POINTS OFFERS: OFFERS holds the offered segments as pairs of point
numbers (int32). The STRtree is built over all offers; each offer is matched
to the first offer with the same ends in either direction (its record), and
every point then lists the distinct segments that end there. Prints
"build count seconds 0", "match offers seconds distinct" and
"at points seconds found"."""
import sys
import time
import warnings

import numpy as np
from shapely.geometry import LineString, Point
from shapely.strtree import STRtree


def simplify(lines_path, points_path, tolerance):
    counts = np.fromfile(lines_path, dtype="<i8")
    xy = np.fromfile(points_path, dtype="<f8").reshape(-1, 2)
    lines, start = [], 0
    for n in counts:
        lines.append(LineString(xy[start:start + n]))
        start += n
    began = time.perf_counter()
    kept = sum(len(g.simplify(tolerance, preserve_topology=False).coords) for g in lines)
    print("simplify %d %d %.6f %d" % (len(lines), len(xy), time.perf_counter() - began, kept))


def segments(points_path, offers_path):
    warnings.filterwarnings("ignore")  # shapely 1.8 announces the 2.0 interface
    xy = np.fromfile(points_path, dtype="<f8").reshape(-1, 2)
    offers = np.fromfile(offers_path, dtype="<i4").reshape(-1, 2)
    a, b = xy[offers[:, 0]], xy[offers[:, 1]]
    geoms = [LineString([p, q]) for p, q in zip(a, b)]
    began = time.perf_counter()
    tree = STRtree(geoms)
    tree.query_items(geoms[0])  # the tree is built on first use
    print("build %d %.6f 0" % (len(geoms), time.perf_counter() - began))

    ax, ay, bx, by = a[:, 0], a[:, 1], b[:, 0], b[:, 1]
    record = np.empty(len(geoms), dtype=np.int64)
    began = time.perf_counter()
    for i, g in enumerate(geoms):
        c = np.asarray(tree.query_items(g))
        same = ((ax[c] == ax[i]) & (ay[c] == ay[i]) & (bx[c] == bx[i]) & (by[c] == by[i])) | \
               ((ax[c] == bx[i]) & (ay[c] == by[i]) & (bx[c] == ax[i]) & (by[c] == ay[i]))
        record[i] = c[same].min()
    distinct = np.unique(record)
    print("match %d %.6f %d" % (len(geoms), time.perf_counter() - began, len(distinct)))

    is_record = np.zeros(len(geoms), dtype=bool)
    is_record[distinct] = True
    found = 0
    began = time.perf_counter()
    for x, y in xy:
        c = np.asarray(tree.query_items(Point(x, y)))
        c = c[is_record[c]]
        found += int((((ax[c] == x) & (ay[c] == y)) | ((bx[c] == x) & (by[c] == y))).sum())
    print("at %d %.6f %d" % (len(xy), time.perf_counter() - began, found))


if __name__ == "__main__":
    if sys.argv[1] == "simplify":
        simplify(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    else:
        segments(sys.argv[2], sys.argv[3])
