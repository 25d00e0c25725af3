#!/usr/bin/env python3
"""numpy's side of bench_point_cloud_queries:
point_cloud_queries_numpy.py POINTS RECT VIEW... REPEATS

POINTS is a point file (32-byte records), RECT four numbers "x0,y0,x1,y1",
each VIEW sixteen numbers (the matrix row by row, comma-separated). For the
rectangle numpy filters the points and gathers their float32 coordinates
and colours; for each view it carries every point through the matrix,
keeps those inside the clip box and gathers them the same way. Prints
"rect SECONDS COUNT" and "viewK SECONDS COUNT", the best of REPEATS runs.
"""
import sys
import time

import numpy as np

POINT = np.dtype([('x', '<f8'), ('y', '<f8'), ('z', '<f8'), ('c0', 'u1', 2),
                  ('r', 'u1'), ('g', 'u1'), ('b', 'u1'), ('c1', 'u1', 3)])


def gather(pts, mask):
    sel = pts[mask]
    vertices = np.stack([sel['x'], sel['y'], sel['z']], axis=1).astype(np.float32)
    colours = np.empty((len(sel), 4), dtype=np.float32)
    colours[:, 0] = sel['r'] / np.float32(255)
    colours[:, 1] = sel['g'] / np.float32(255)
    colours[:, 2] = sel['b'] / np.float32(255)
    colours[:, 3] = 1
    return vertices, colours


def best(job, repeats):
    times, result = [], None
    for _ in range(repeats):
        start = time.perf_counter()
        result = job()
        times.append(time.perf_counter() - start)
    return min(times), result


def main():
    pts = np.fromfile(sys.argv[1], dtype=POINT)
    x0, y0, x1, y1 = map(float, sys.argv[2].split(','))
    repeats = int(sys.argv[-1])

    def rect():
        mask = (pts['x'] >= x0) & (pts['x'] <= x1) & (pts['y'] >= y0) & (pts['y'] <= y1)
        return len(gather(pts, mask)[0])

    seconds, count = best(rect, repeats)
    print('rect %.6f %d' % (seconds, count))
    for k, text in enumerate(sys.argv[3:-1]):
        m = np.array(list(map(float, text.split(',')))).reshape(4, 4)

        def view():
            x, y, z = pts['x'], pts['y'], pts['z']
            mask = np.ones(len(pts), dtype=bool)
            for i, (low, high) in enumerate(((-1.1, 1.1), (-1.1, 1.1), (0.01, 10.0))):
                t = m[i, 0] * x + m[i, 1] * y + m[i, 2] * z + m[i, 3]
                mask &= (t >= low) & (t <= high)
            return len(gather(pts, mask)[0])

        seconds, count = best(view, repeats)
        print('view%d %.6f %d' % (k, seconds, count))


if __name__ == '__main__':
    main()
