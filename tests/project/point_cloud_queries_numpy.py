#!/usr/bin/env python3
"""numpy's answers to the point-cloud queries: point_cloud_queries_numpy.py DIR

DIR holds points.bin (32-byte point records), rect.txt (min x, min y, max x,
max y) with rect.bin (what the rectangle query delivered), and view-K.txt
(the 4 x 4 matrix, row by row) with view-K.bin (what the view-volume query
delivered); a delivered point is seven float32: x, y, z, red, green, blue,
alpha. Prints one line per query and OK when every check holds.
"""
import glob
import os
import sys

import numpy as np

POINT = np.dtype([('x', '<f8'), ('y', '<f8'), ('z', '<f8'), ('c0', 'u1', 2),
                  ('r', 'u1'), ('g', 'u1'), ('b', 'u1'), ('c1', 'u1', 3)])
CLIP = np.array([[-1.1, 1.1], [-1.1, 1.1], [0.01, 10.0]])


def keys(x, y):
    """One 64-bit key a point: the float32 bits of x and y."""
    xb = np.asarray(x, dtype='<f4').view('<u4').astype(np.uint64)
    yb = np.asarray(y, dtype='<f4').view('<u4').astype(np.uint64)
    return (xb << np.uint64(32)) | yb


def delivered(path):
    return np.fromfile(path, dtype='<f4').reshape(-1, 7)


def main():
    folder = sys.argv[1]
    pts = np.fromfile(os.path.join(folder, 'points.bin'), dtype=POINT)
    colours = np.stack([pts['r'], pts['g'], pts['b']], axis=1).astype(np.float32) / np.float32(255)
    bad = 0

    # The rectangle: exactly numpy's filter, as a multiset of points.
    x0, y0, x1, y1 = np.loadtxt(os.path.join(folder, 'rect.txt'))
    inside = (pts['x'] >= x0) & (pts['x'] <= x1) & (pts['y'] >= y0) & (pts['y'] <= y1)
    want = np.concatenate([np.stack([pts['x'][inside], pts['y'][inside], pts['z'][inside]], axis=1).astype('<f4'),
                           colours[inside], np.ones((inside.sum(), 1), dtype='<f4')], axis=1)
    got = delivered(os.path.join(folder, 'rect.bin'))
    same = got.shape == want.shape and np.array_equal(got[np.lexsort(got.T[::-1])], want[np.lexsort(want.T[::-1])])
    print('rect numpy=%d delivered=%d %s' % (len(want), len(got), 'same' if same else 'DIFFERENT'))
    bad += 0 if same else 1

    # The view volumes: every point numpy puts in the clip box is delivered,
    # with its colour.
    for path in sorted(glob.glob(os.path.join(folder, 'view-*.txt'))):
        m = np.loadtxt(path).reshape(4, 4)
        p = np.stack([pts['x'], pts['y'], pts['z']], axis=1)
        t = p @ m[:3, :3].T + m[:3, 3]
        mask = np.all((t >= CLIP[:, 0]) & (t <= CLIP[:, 1]), axis=1)
        got = delivered(path[:-4] + '.bin')
        got_keys = keys(got[:, 0], got[:, 1])
        order = np.argsort(got_keys)
        want_keys = keys(pts['x'][mask], pts['y'][mask])
        at = np.searchsorted(got_keys[order], want_keys)
        at = np.minimum(at, len(got_keys) - 1) if len(got_keys) else at
        found = (len(got_keys) > 0) & (got_keys[order][at] == want_keys) if len(got_keys) else np.zeros(0, bool)
        missing = int(mask.sum() - found.sum())
        colour_ok = bool(np.array_equal(got[order][at][found][:, 3:6], colours[mask][found]))
        print('%s numpy-inside=%d delivered=%d missing=%d colours=%s' % (
            os.path.basename(path), mask.sum(), len(got), missing, 'same' if colour_ok else 'DIFFERENT'))
        bad += (1 if missing else 0) + (0 if colour_ok else 1)
    print('OK' if bad == 0 else 'BAD %d' % bad)


if __name__ == '__main__':
    main()
