#!/usr/bin/python3
# Writes tests/data/layers/wkb_cases.txt: well-known binary values made by
# shapely (GEOS), each with what a reader must find in it. One case a line,
# tab-separated: name, hex, byte count, points, arcs, outer polygons, holes,
# unions, and the vertices in the order they come (points, line and ring
# vertices; "x y z" joined by ";", z 0 for 2D values).
import sys
from shapely import wkb
from shapely.geometry import (Point, LineString, Polygon, MultiPoint, MultiLineString, MultiPolygon,
                              GeometryCollection)

square = [(0, 0), (10, 0), (10, 10), (0, 10), (0, 0)]
hole = [(2, 2), (2, 4), (4, 4), (4, 2), (2, 2)]
cases = [
    ("point", Point(139.5, 35.25)),
    ("point_z", Point(-1.5, 2.5, 3.75)),
    ("line", LineString([(0, 0), (1, 2), (3, -4.5)])),
    ("line_z", LineString([(0, 0, 1), (1, 2, 2), (3, 4, 3)])),
    ("polygon_hole", Polygon(square, [hole])),
    ("polygon_z", Polygon([(0, 0, 5), (0, 1, 5), (1, 1, 6), (0, 0, 5)])),
    ("multipoint", MultiPoint([(1, 1), (2, 2), (3, 3)])),
    ("multiline", MultiLineString([[(0, 0), (1, 1)], [(5, 5), (6, 7), (8, 9)]])),
    ("multipolygon3", MultiPolygon([Polygon(square, [hole]),
                                    Polygon([(20, 20), (20, 30), (30, 30), (20, 20)]),
                                    Polygon([(40, 40), (40, 41), (41, 41), (40, 40)])])),
    ("multipoint_z", MultiPoint([(1, 1, 1), (2, 2, 2)])),
    ("collection", GeometryCollection([Point(7, 8), LineString([(0, 0), (9, 9)])])),
]


def vertices(g, out, counts):
    kind = g.geom_type
    if kind == "Point":
        counts["points"] += 1
        out.append(g.coords[0])
    elif kind == "LineString":
        counts["arcs"] += 1
        out.extend(g.coords)
    elif kind == "Polygon":
        counts["polygons"] += 1
        counts["arcs"] += 1
        out.extend(g.exterior.coords)
        for ring in g.interiors:
            counts["holes"] += 1
            counts["arcs"] += 1
            out.extend(ring.coords)
    else:
        parts = list(g.geoms)
        if kind != "GeometryCollection" and len(parts) > 1:
            counts["unions"] += 1
        for part in parts:
            vertices(part, out, counts)


lines = []
for name, geometry in cases:
    for big in (False, True):
        dimension = 3 if geometry.has_z else 2
        data = wkb.dumps(geometry, big_endian=big, output_dimension=dimension)
        out, counts = [], dict(points=0, arcs=0, polygons=0, holes=0, unions=0)
        vertices(geometry, out, counts)
        text = ";".join("%r %r %r" % (c[0], c[1], c[2] if len(c) > 2 else 0.0) for c in out)
        lines.append("\t".join([name + ("_be" if big else "_le"), data.hex().upper(), str(len(data)),
                                str(counts["points"]), str(counts["arcs"]), str(counts["polygons"]),
                                str(counts["holes"]), str(counts["unions"]), text]))
sys.stdout.write("\n".join(lines) + "\n")
