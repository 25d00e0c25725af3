"""The peer of bench_layer_nearest_arc: GEOS's STRtree over the same arcs
answers the nearest arc of every cursor, timed in this process.

Input: a folder with arcs.bin (int32 vertex counts), vertices.bin (float64
x, y pairs) and cursors.bin (float64 x, y pairs). Writes distances.bin (the
distance of each cursor to its nearest arc) and prints "build seconds" and
"nearest seconds"."""
import sys
import time
import warnings

import numpy as np
from shapely.geometry import LineString, Point
from shapely.strtree import STRtree


def main(folder, radius):
    warnings.filterwarnings("ignore")
    counts = np.fromfile(folder + "/arcs.bin", dtype="<i4")
    xy = np.fromfile(folder + "/vertices.bin", dtype="<f8").reshape(-1, 2)
    cursors = np.fromfile(folder + "/cursors.bin", dtype="<f8").reshape(-1, 2)
    lines = []
    at = 0
    for n in counts:
        lines.append(LineString(xy[at:at + n]))
        at += n
    start = time.perf_counter()
    tree = STRtree(lines)
    tree.query_items(Point(cursors[0]))  # the tree is built on first use
    print("build %.6f" % (time.perf_counter() - start))
    points = [Point(x, y) for x, y in cursors]
    distances = np.empty(len(points))
    start = time.perf_counter()
    for i, p in enumerate(points):
        distances[i] = p.distance(tree.nearest(p))
    print("nearest %.6f" % (time.perf_counter() - start))
    distances.tofile(folder + "/distances.bin")


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]))
