#!/usr/bin/env python3
"""scipy's view of a TIN placement, for the TIN tests.

  scipy_tin_peer.py PAIRS WIDTH HEIGHT X1 Y1 X2 Y2
      PAIRS: a file of lines "map_x map_y page_u page_v". Prints the
      triangles of scipy.spatial.Delaunay over the map positions (a line
      "T a b c" each, pair numbers from 1, sorted), then for every pixel
      centre of the WIDTH x HEIGHT grid over (X1, Y1)-(X2, Y2), rows from the
      top, the page position LinearNDInterpolator gives ("P u v", or "P nan
      nan" outside the hull).
"""
import sys

import numpy as np
from scipy.interpolate import LinearNDInterpolator
from scipy.spatial import Delaunay

pairs = np.loadtxt(sys.argv[1], ndmin=2)
width, height = int(sys.argv[2]), int(sys.argv[3])
x1, y1, x2, y2 = (float(v) for v in sys.argv[4:8])
tri = Delaunay(pairs[:, :2])
for simplex in sorted(tuple(sorted(int(i) + 1 for i in s)) for s in tri.simplices):
    print("T %d %d %d" % simplex)
interpolate = LinearNDInterpolator(tri, pairs[:, 2:4])
dx, dy = (x2 - x1) / width, (y2 - y1) / height
xs = x1 + (np.arange(width) + 0.5) * dx
ys = y2 - (np.arange(height) + 0.5) * dy
gx, gy = np.meshgrid(xs, ys)
values = interpolate(gx.ravel(), gy.ravel())
out = []
for u, v in values:
    out.append("P %.12g %.12g" % (u, v))
print("\n".join(out))
