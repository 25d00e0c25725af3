"""The peer of bench_survey_point_select: the same points and queries
answered by GEOS's STRtree through python3-shapely, timed in this process.

Input: the points file (little-endian float64 x, y pairs) and the queries
file (one a line: "rect x1 y1 x2 y2", "circle cx cy r", "polygon x1 y1 ...",
"near x y halfx halfy"). Prints one line per kind: kind, query count,
seconds, points found; and the tree's build time."""
import sys
import time
import warnings

import numpy as np
import shapely.vectorized
from shapely.geometry import Point, Polygon, box
from shapely.strtree import STRtree


def main(points_path, queries_path):
    # Shapely 1.8 warns that the tree's interface changes in 2.0.
    warnings.filterwarnings("ignore")
    xy = np.fromfile(points_path, dtype="<f8").reshape(-1, 2)
    xs, ys = xy[:, 0].copy(), xy[:, 1].copy()
    geoms = [Point(x, y) for x, y in xy]
    start = time.perf_counter()
    tree = STRtree(geoms)
    tree.query_items(Point(xs[0], ys[0]))  # the tree is built on first use
    print("build %d %.6f 0" % (len(geoms), time.perf_counter() - start))

    queries = {}
    with open(queries_path) as f:
        for line in f:
            kind, *values = line.split()
            queries.setdefault(kind, []).append([float(v) for v in values])
    for kind in ("rect", "circle", "polygon", "near"):
        shapes = []
        for v in queries.get(kind, []):
            if kind == "rect":
                shapes.append(box(min(v[0], v[2]), min(v[1], v[3]), max(v[0], v[2]), max(v[1], v[3])))
            elif kind == "circle":
                shapes.append((box(v[0] - v[2], v[1] - v[2], v[0] + v[2], v[1] + v[2]), v))
            elif kind == "polygon":
                shapes.append(Polygon(list(zip(v[0::2], v[1::2]))))
            else:
                shapes.append((box(v[0] - v[2], v[1] - v[3], v[0] + v[2], v[1] + v[3]), v))
        found = 0
        start = time.perf_counter()
        for shape in shapes:
            if kind == "rect":
                found += len(tree.query_items(shape))
            elif kind == "circle":
                envelope, (cx, cy, r) = shape
                idx = np.asarray(tree.query_items(envelope), dtype=np.int64)
                found += int(np.count_nonzero((xs[idx] - cx) ** 2 + (ys[idx] - cy) ** 2 <= r * r))
            elif kind == "polygon":
                idx = np.asarray(tree.query_items(shape), dtype=np.int64)
                found += int(np.count_nonzero(shapely.vectorized.contains(shape, xs[idx], ys[idx])))
            else:
                envelope, (px, py, hx, hy) = shape
                idx = np.asarray(tree.query_items(envelope), dtype=np.int64)
                d = ((xs[idx] - px) / hx) ** 2 + ((ys[idx] - py) / hy) ** 2
                nearest = idx[d <= 1][np.argsort(d[d <= 1], kind="stable")]
                found += len(nearest)
        print("%s %d %.6f %d" % (kind, len(shapes), time.perf_counter() - start, found))


main(sys.argv[1], sys.argv[2])
