"""Distances between traced lines and a reference, by shapely.

usage: line_distances.py TRACED REFERENCE [--polygonized GEOJSON VALUE]

TRACED and REFERENCE hold one polyline a line as "x y x y ...". With
--polygonized the reference is the boundary of the polygons of the GeoJSON
(as gdal_polygonize writes it) whose DN is VALUE. Prints the Hausdorff
distance, the largest distance from the traced lines to the reference and
the largest from the reference to the traced lines.
"""
import json
import sys

from shapely.geometry import LineString, MultiLineString, Point, shape
from shapely.ops import unary_union


def read_lines(path):
    lines = []
    with open(path) as f:
        for row in f:
            v = [float(t) for t in row.split()]
            if len(v) >= 4:
                lines.append(LineString(list(zip(v[0::2], v[1::2]))))
    return MultiLineString(lines)


def directed(a, b, step=0.1):
    worst = 0.0
    for line in a.geoms:
        n = max(1, int(line.length / step))
        for i in range(n + 1):
            worst = max(worst, b.distance(line.interpolate(i / n, normalized=True)))
    return worst


def main():
    traced = read_lines(sys.argv[1])
    if len(sys.argv) > 3 and sys.argv[3] == "--polygonized":
        with open(sys.argv[4]) as f:
            features = json.load(f)["features"]
        value = int(sys.argv[5])
        polygons = [shape(f["geometry"]) for f in features if int(f["properties"]["DN"]) == value]
        boundary = unary_union([p.boundary for p in polygons])
        reference = boundary if boundary.geom_type == "MultiLineString" else MultiLineString([boundary])
    else:
        reference = read_lines(sys.argv[2])
    print(traced.hausdorff_distance(reference), directed(traced, reference), directed(reference, traced))


main()
