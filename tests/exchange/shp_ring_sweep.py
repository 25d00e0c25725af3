#!/usr/bin/python3
"""Polygon ring sets for the Shapefile reader's ring assembly, and the check
of what it made against GDAL's reading of the same files.

  shp_ring_sweep.py make FOLDER      writes the sets and FOLDER/sets.txt
  shp_ring_sweep.py make-multipatch FOLDER
                                     the same for the multipatch sets
  shp_ring_sweep.py compare FOLDER   compares FOLDER/ours-<set>-<mode>.txt
                                     with GDAL's reading of each set

Records hold 1 to 4 outer rings, each with holes or none, islands in holes
and holes in islands (up to five levels), one outer ring shaped as a U with
another polygon standing in its notch. ogr2ogr writes them from WKT with
-dim XY, XYZ, XYM and XYZM (polygons in any order, holes in any order
after their outer ring); pyshp writes Polygon, PolygonZ and PolygonM with
the rings of a record in any order at all (a hole before its outer ring,
islands before their lakes). Ring orientation is the format's: outer rings
clockwise, holes counter-clockwise. A fixed seed keeps the sample the same.

Sample: 52 record layouts (each template alone, 40 random mixes of 2 to 4,
three hole-free mixes first) in 3 ring orders each, 156 records per set, 7
sets, read under the 6 FixPol modes: 6552 cases (seed 114).

ogr2ogr of GDAL 3.6 writes every ring of a PolygonZ whose Z varies along
the ring clockwise, holes included, and GDAL then reads those holes as
polygons of their own; the sets are kept as written, a file that breaks
the orientation rule as other programs' files do.

What we read must equal GDAL's reading (polygon count, each polygon's outer
ring and holes, every vertex with its third value) except where the FixPol
mode's rule says otherwise; those records are checked against that rule and
counted under it:
  mode 1       "one outer polygon per shape: the largest clockwise ring"
  mode 2       "when the shape has a counter-clockwise ring: one outer
               polygon, the largest ring by absolute area, clockwise
               winning a tie"
  mode 3       outside PolygonM files, until the file's first counter-
               clockwise ring: "clockwise rings inside the shape's largest
               ring become holes"
  modes 0, 5, and 3 outside PolygonM files
               "Mode 0: a shape whose first ring is counter-clockwise gives
               an outer polygon from that ring"
Where GDAL itself reads a ring against its orientation (a counter-clockwise
ring as an outer polygon, or a clockwise one as a hole: it does so with
rings nested five deep), pyshp's reading of the record stands in for it,
and the record is counted under that note.
The ours-files hold one line per polygon: the record id, then its rings
(outer ring first) separated by "|", each ring's vertices "x y z" joined
by ",".

Multipatch sets: records of outer rings (part type 2) and inner rings
(part type 3). GDAL reads each outer ring with the inner rings that follow
it as one polygon; the reader gives an inner ring to the smallest outer
ring of its record that holds the whole of it. The sets are written with
every inner ring after that outer ring, so the readings must agree, but
for the mode 2 and mode 3 rules above (mode 1 chooses among polygon rings
only). Layouts: a narrow square with a cap-shaped ring standing over its
left edge and an inner ring in the square and in the cap's notch (the
cap's box holds it, and so does the cap taken without its closing edge
when that edge is the notch's ceiling), a lake in a wider cap's left leg,
a square with an island, a lake with an island and a pond in it, two
lakes, two squares apart. Rings start at a random vertex and get extra
vertices on some edges, so that the edge from the last vertex back to the
first falls anywhere round each ring. pyshp writes the parts as they are,
without repeating the first vertex (a multipatch ring need not close),
ogr2ogr (-lco SHPT=MULTIPATCH) writes them closed; our rings are read as
stored and compared closed, as GDAL reads them. Sample: 8 hole-free mixes
of 2 or 3 layouts, then each layout alone and 30 random mixes of 2 or 3
layouts, in 2 orders each: 84 records a set, 2 sets, read under the 6
FixPol modes: 1008 cases (seed 175).
"""
import os
import random
import subprocess
import sys
from collections import Counter

SEED = 114
CELL = 150.0
ORIGIN = (-12345.625, 45678.875)
MODES = (0, 1, 2, 3, 4, 5)
MODE_1 = "mode 1: one outer polygon per shape, the largest clockwise ring"
MODE_2 = ("mode 2: when the shape has a counter-clockwise ring, one outer polygon, the largest ring by absolute "
          "area, clockwise winning a tie")
MODE_3 = ("mode 3: clockwise rings inside the shape's largest ring become holes, until the file's first "
          "counter-clockwise ring")
AGAINST = ("GDAL 3.6 reads rings nested five deep against their orientation: pyshp's reading taken instead "
           "(orientation, each hole in the smallest outer ring holding it)")
MODE_0 = "mode 0: a shape whose first ring is counter-clockwise gives an outer polygon from that ring"


# ---- Ring sets.

def rect(x0, y0, x1, y1):
    """A rectangle's corners in clockwise order (y up), not closed."""
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


# A template: a list of (depth, corners, parent index) in a 100 x 100 cell;
# even depths are outer rings, odd depths holes.
def nested(boxes):
    rings = []
    for depth, box in enumerate(boxes):
        rings.append((depth, rect(*box), depth - 1))
    return rings


U_SHAPE = [(0, 0), (0, 100), (30, 100), (30, 30), (70, 30), (70, 100), (100, 100), (100, 0)]
TEMPLATES = {
    "square": nested([(0, 0, 100, 100)]),
    "lake": nested([(0, 0, 100, 100), (10, 10, 90, 90)]),
    "two lakes": [(0, rect(0, 0, 100, 100), -1), (1, rect(10, 10, 45, 90), 0), (1, rect(55, 10, 90, 90), 0)],
    "island": nested([(0, 0, 100, 100), (10, 10, 90, 90), (20, 20, 80, 80)]),
    "island lake": nested([(0, 0, 100, 100), (10, 10, 90, 90), (20, 20, 80, 80), (30, 30, 70, 70)]),
    "five levels": nested([(0, 0, 100, 100), (10, 10, 90, 90), (20, 20, 80, 80), (30, 30, 70, 70),
                           (40, 40, 60, 60)]),
    "island in one of two": [(0, rect(0, 0, 100, 100), -1), (1, rect(10, 10, 45, 90), 0),
                             (1, rect(55, 10, 90, 90), 0), (2, rect(15, 20, 40, 80), 1)],
    "u and notch": [(0, U_SHAPE, -1), (0, rect(35, 40, 65, 95), -1)],
    "u and notch lakes": [(0, U_SHAPE, -1), (1, rect(5, 40, 25, 90), 0), (0, rect(35, 40, 65, 95), -1),
                          (1, rect(40, 50, 60, 85), 2)],
}
HOLE_FREE = ("square", "u and notch")

MULTIPATCH_SEED = 175
MULTIPATCH_CELL = 200.0
# A cap over the left edge of a square 30 wide: thin legs outside the
# square, the notch between them reaching into it, its ceiling at y 60.
CAP = [(-15, 20), (-15, 65), (40, 65), (40, 20), (35, 20), (35, 60), (-10, 60), (-10, 20)]
# The same with a left leg wide enough for a lake.
WIDE_CAP = [(-40, 20), (-40, 65), (40, 65), (40, 20), (35, 20), (35, 60), (-10, 60), (-10, 20)]
NARROW = rect(0, 0, 30, 100)
# A multipatch layout: polygons, each a list of corners (outer ring first),
# in the order the file holds them.
MULTIPATCH_TEMPLATES = {
    "cap": [[NARROW], [CAP]],
    "island": [[rect(0, 0, 100, 100)], [rect(30, 30, 70, 70)]],
    "apart": [[rect(0, 0, 45, 100)], [rect(55, 0, 100, 100)]],
    "cap notch": [[NARROW, rect(5, 30, 25, 50)], [CAP]],
    "cap lakes": [[NARROW, rect(5, 30, 25, 50)], [WIDE_CAP, rect(-35, 25, -15, 55)]],
    "island lake": [[rect(0, 0, 100, 100), rect(10, 10, 90, 90)], [rect(20, 20, 80, 80), rect(30, 30, 70, 70)]],
    "two lakes": [[rect(0, 0, 100, 100), rect(10, 10, 45, 90), rect(55, 10, 90, 90)]],
    "apart lakes": [[rect(0, 0, 45, 100), rect(10, 10, 35, 90)], [rect(55, 0, 100, 100), rect(65, 10, 90, 90)]],
}
MULTIPATCH_HOLE_FREE = ("cap", "island", "apart")


def signed_area(ring):
    """Positive for a clockwise ring (y up), as the reader counts it."""
    s = 0.0
    for i in range(len(ring)):
        (x0, y0), (x1, y1) = ring[i][:2], ring[(i + 1) % len(ring)][:2]
        s += x1 * y0 - x0 * y1
    return s / 2


def shaped(corners, depth, rng):
    """The corners with extra vertices on some edges (moved a little off the
    edge, never by as much as the gap between nested rings), started at a
    random vertex, closed, clockwise for an outer ring and counter-clockwise
    for a hole."""
    points = []
    for i, a in enumerate(corners):
        b = corners[(i + 1) % len(corners)]
        points.append(a)
        for _ in range(rng.choice((0, 0, 1, 2))):
            t = rng.uniform(0.2, 0.8)
            dx, dy = b[0] - a[0], b[1] - a[1]
            length = (dx * dx + dy * dy) ** 0.5
            off = rng.uniform(-0.5, 0.5)
            points.append((a[0] + t * dx - dy / length * off, a[1] + t * dy + dx / length * off))
    start = rng.randrange(len(points))
    points = points[start:] + points[:start]
    if (signed_area(points) > 0) != (depth % 2 == 0):
        points.reverse()
    return points + [points[0]]


def make_multipatch_record(names, rng):
    """The polygons of one multipatch record in file order: lists of rings,
    the outer ring first, each ring a list of (x, y, z), not closed."""
    polygons = []
    slots = rng.sample(range(3), len(names))
    for slot, name in zip(slots, names):
        ox, oy = ORIGIN[0] + slot * MULTIPATCH_CELL, ORIGIN[1] + rng.choice((0, 0, 40))
        for corners in MULTIPATCH_TEMPLATES[name]:
            polygon = []
            for depth, ring in enumerate(corners):
                z = 10.0 + len(polygons) + 0.5 * depth
                polygon.append([(ox + x, oy + y, z + 0.25 * j) for j, (x, y) in
                                enumerate(shaped(ring, min(depth, 1), rng)[:-1])])
            polygons.append(polygon)
    return polygons


def multipatch_records(rng):
    """(rid, polygons) of the multipatch sample, the records without inner
    rings first (as for mode 3 in records())."""
    free = [[rng.choice(MULTIPATCH_HOLE_FREE) for _ in range(n)] for n in (2, 2, 3, 3, 3, 3, 3, 3)]
    combos = [[name] for name in MULTIPATCH_TEMPLATES]
    for _ in range(30):
        combos.append([rng.choice(list(MULTIPATCH_TEMPLATES)) for _ in range(rng.randint(2, 3))])
    out = [(k + 1, make_multipatch_record(names, rng)) for k, names in enumerate(free)]
    for names in combos:
        for variant in range(2):
            polygons = make_multipatch_record(names, rng)
            if variant:
                # Polygons in another order, inner rings in another order
                # after their outer ring.
                polygons = [[p[0]] + rng.sample(p[1:], len(p) - 1) for p in rng.sample(polygons, len(polygons))]
            out.append((len(out) + 1, polygons))
    return out


def make_record(rid, names, rng):
    """The rings of one record: dicts with the ring's vertices (x, y, z, m),
    its depth and the index of its parent ring within the record."""
    rings = []
    slots = rng.sample(range(4), len(names))
    for slot, name in zip(slots, names):
        base = len(rings)
        ox, oy = ORIGIN[0] + slot * CELL, ORIGIN[1] + rng.choice((0, 0, 40))
        for depth, corners, parent in TEMPLATES[name]:
            ring = shaped(corners, depth, rng)
            k = len(rings)
            points = [(ox + x, oy + y, 10.0 + depth + 0.25 * j, 1000.0 + rid + 0.125 * k + 0.5 * j)
                      for j, (x, y) in enumerate(ring)]
            points[-1] = points[0]
            rings.append({"points": points, "depth": depth, "parent": base + parent if parent >= 0 else -1})
    return rings


def polygons_of(rings):
    """GDAL's view of the rings: each outer ring with its direct holes."""
    return [(i, [j for j, h in enumerate(rings) if h["parent"] == i]) for i, r in enumerate(rings)
            if r["depth"] % 2 == 0]


def records(rng):
    """(rid, template names, ogr order, pyshp order) of the sample; the
    records without holes come first, so that mode 3 meets them before the
    file's first counter-clockwise ring."""
    combos = [[name] for name in TEMPLATES]
    for _ in range(40):
        combos.append([rng.choice(list(TEMPLATES)) for _ in range(rng.randint(2, 4))])
    free = [[rng.choice(HOLE_FREE) for _ in range(n)] for n in (2, 3, 4)]
    out = []
    rid = 0
    for names in free + combos:
        for variant in range(3):
            rid += 1
            rings = make_record(rid, names, rng)
            polys = polygons_of(rings)
            # ogr2ogr: outer rings before their holes; pyshp: any order.
            if variant == 0:
                ogr = polys
                order = [i for outer, holes in polys for i in [outer] + holes]
            elif variant == 1:
                ogr = [(o, list(reversed(h))) for o, h in reversed(polys)]
                order = list(reversed(range(len(rings))))
            else:
                ogr = [(o, rng.sample(h, len(h))) for o, h in rng.sample(polys, len(polys))]
                order = rng.sample(range(len(rings)), len(rings))
            out.append((rid, rings, ogr, order))
    return out


def wkt_ring(points, dims):
    """The ring's WKT text with the ordinates the dimension names."""
    pick = {"XY": (0, 1), "XYZ": (0, 1, 2), "XYM": (0, 1, 3), "XYZM": (0, 1, 2, 3)}[dims]
    return "(" + ",".join(" ".join(repr(p[i]) for i in pick) for p in points) + ")"


def write_sets(folder):
    rng = random.Random(SEED)
    sample = records(rng)
    sets = []
    for dims in ("XY", "XYZ", "XYM", "XYZM"):
        name = "ogr_" + dims.lower()
        csv = os.path.join(folder, name + ".csv")
        tag = {"XY": "", "XYZ": " Z", "XYM": " M", "XYZM": " ZM"}[dims]
        with open(csv, "w") as f:
            f.write("WKT,rid\n")
            for rid, rings, ogr, _ in sample:
                polys = ["(" + ",".join(wkt_ring(rings[i]["points"], dims) for i in [o] + h) + ")" for o, h in ogr]
                f.write('"MULTIPOLYGON%s (%s)",%d\n' % (tag, ",".join(polys), rid))
        subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", "-dim", dims, "-nlt", "MULTIPOLYGON" + tag.replace(" ", ""),
                        "-oo", "GEOM_POSSIBLE_NAMES=WKT", "-oo", "KEEP_GEOM_COLUMNS=NO", "-oo", "AUTODETECT_TYPE=YES",
                        os.path.join(folder, name + ".shp"), csv], check=True, capture_output=True)
        sets.append(name)
    import shapefile
    for kind, label in ((shapefile.POLYGON, "p"), (shapefile.POLYGONZ, "pz"), (shapefile.POLYGONM, "pm")):
        name = "pyshp_" + label
        with shapefile.Writer(os.path.join(folder, name), shapeType=kind) as w:
            w.field("rid", "N", 10, 0)
            for rid, rings, _, order in sample:
                parts = []
                for i in order:
                    pts = rings[i]["points"]
                    if kind == shapefile.POLYGON:
                        parts.append([[p[0], p[1]] for p in pts])
                    elif kind == shapefile.POLYGONZ:
                        parts.append([[p[0], p[1], p[2], p[3]] for p in pts])
                    else:
                        parts.append([[p[0], p[1], p[3]] for p in pts])
                {shapefile.POLYGON: w.poly, shapefile.POLYGONZ: w.polyz, shapefile.POLYGONM: w.polym}[kind](parts)
                w.record(rid)
        sets.append(name)
    with open(os.path.join(folder, "sets.txt"), "w") as f:
        f.write("\n".join(sets) + "\n")
    print("%d sets, %d records each" % (len(sets), len(sample)))


def write_multipatch_sets(folder):
    import shapefile
    sample = multipatch_records(random.Random(MULTIPATCH_SEED))
    with shapefile.Writer(os.path.join(folder, "pyshp_multipatch"), shapeType=shapefile.MULTIPATCH) as w:
        w.field("rid", "N", 10, 0)
        for rid, polygons in sample:
            w.multipatch([[list(p) for p in ring] for polygon in polygons for ring in polygon],
                         partTypes=[shapefile.INNER_RING if k else shapefile.OUTER_RING for polygon in polygons
                                    for k in range(len(polygon))])
            w.record(rid)
    csv = os.path.join(folder, "ogr_multipatch.csv")
    with open(csv, "w") as f:
        f.write("WKT,rid\n")
        for rid, polygons in sample:
            text = ",".join("(" + ",".join(wkt_ring(ring + ring[:1], "XYZ") for ring in polygon) + ")"
                            for polygon in polygons)
            f.write('"MULTIPOLYGON Z (%s)",%d\n' % (text, rid))
    subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", "-lco", "SHPT=MULTIPATCH", "-oo", "GEOM_POSSIBLE_NAMES=WKT",
                    "-oo", "KEEP_GEOM_COLUMNS=NO", "-oo", "AUTODETECT_TYPE=YES",
                    os.path.join(folder, "ogr_multipatch.shp"), csv], check=True, capture_output=True)
    sets = ["pyshp_multipatch", "ogr_multipatch"]
    with open(os.path.join(folder, "sets.txt"), "w") as f:
        f.write("\n".join(sets) + "\n")
    print("%d sets, %d records each" % (len(sets), len(sample)))


# ---- The check.

def key_ring(points):
    """The ring closed (GDAL closes a multipatch ring stored open), rounded."""
    points = list(points)
    if points and points[0] != points[-1]:
        points.append(points[0])
    return tuple((round(x, 9), round(y, 9), round(z, 9)) for x, y, z in points)


def key_polygon(rings):
    return (rings[0], tuple(sorted(rings[1:])))


def gdal_reading(path):
    """rid -> list of polygons (outer ring, holes), the file's rings by
    record in file order with their signed areas, and the shape type."""
    from osgeo import ogr
    import shapefile
    ogr.UseExceptions()
    ds = ogr.Open(path)
    layer = ds.GetLayer(0)
    with_m = ogr.GT_HasM(layer.GetGeomType())
    # A multipatch layer's type is unknown; its polygons have Z.
    with_z = ogr.GT_HasZ(layer.GetGeomType()) or layer.GetGeomType() == ogr.wkbUnknown
    reading = {}
    for feature in layer:
        geometry = feature.GetGeometryRef()
        parts = [geometry] if ogr.GT_Flatten(geometry.GetGeometryType()) == ogr.wkbPolygon else \
            [geometry.GetGeometryRef(i) for i in range(geometry.GetGeometryCount())]
        polygons = []
        for polygon in parts:
            rings = []
            for r in range(polygon.GetGeometryCount()):
                ring = polygon.GetGeometryRef(r)
                third = [ring.GetZ(i) if with_z else ring.GetM(i) if with_m else 0.0 for i in range(ring.GetPointCount())]
                rings.append(key_ring([(ring.GetX(i), ring.GetY(i), third[i]) for i in range(ring.GetPointCount())]))
            polygons.append(rings)
        reading[feature.GetField("rid")] = polygons
    file_rings = {}
    with shapefile.Reader(path) as reader:
        shape_type = reader.shapeType
        for shape, record in zip(reader.shapes(), reader.records()):
            starts = list(shape.parts) + [len(shape.points)]
            rings = [[tuple(p[:2]) for p in shape.points[starts[k]:starts[k + 1]]] for k in range(len(shape.parts))]
            thirds = []
            for k in range(len(shape.parts)):
                if shape_type in (shapefile.POLYGONZ, shapefile.MULTIPATCH):
                    values = shape.z[starts[k]:starts[k + 1]]
                elif shape_type == shapefile.POLYGONM:
                    values = shape.m[starts[k]:starts[k + 1]]
                else:
                    values = [0.0] * (starts[k + 1] - starts[k])
                thirds.append(values)
            file_rings[record[0]] = [(key_ring([(x, y, t) for (x, y), t in zip(ring, third)]), signed_area(ring))
                                     for ring, third in zip(rings, thirds)]
        # Where GDAL reads a ring against its orientation (it does with
        # rings nested five deep: the hole of an island in a lake becomes
        # land), pyshp's reading stands in: orientation, and each hole in
        # the smallest outer ring that holds it.
        against = set()
        for shape, record in zip(reader.shapes(), reader.records()):
            rid = record[0]
            area = dict(file_rings[rid])
            if not any(area[p[0]] < 0 or any(area[h] > 0 for h in p[1:]) for p in reading[rid]):
                continue
            by_xy = {tuple(v[:2] for v in ring): ring for ring, _ in file_rings[rid]}
            geo = shape.__geo_interface__
            polygons = geo["coordinates"] if geo["type"] == "MultiPolygon" else [geo["coordinates"]]
            reading[rid] = [[by_xy[tuple((round(x, 9), round(y, 9)) for x, y, *_ in ring)] for ring in polygon]
                            for polygon in polygons]
            against.add(rid)
    return reading, file_rings, shape_type, against


def label_point(ring):
    from shapely.geometry import Polygon
    return Polygon([p[:2] for p in ring]).representative_point()


def holds(outer, inner):
    from shapely.geometry import Polygon
    return Polygon([p[:2] for p in outer]).contains(Polygon([p[:2] for p in inner]))


def rule_of(mode, shape_type, rings, switched):
    """The FixPol rule that decides this record where GDAL's reading does
    not, and the polygons it gives (None: GDAL's reading with the first ring
    taken out as a polygon of its own); (None, None) when the reading must
    equal GDAL's. Switched: mode 3 has met a counter-clockwise ring in an
    earlier record of the file."""
    one = lambda outer: [[rings[outer][0]] + [r for k, (r, _) in enumerate(rings) if k != outer]]
    clockwise = [k for k, (_, a) in enumerate(rings) if a > 0]
    others = [k for k, (_, a) in enumerate(rings) if a <= 0]
    if mode == 1 and clockwise and shape_type != 31:
        return MODE_1, one(max(clockwise, key=lambda k: (rings[k][1], -k)))
    if mode == 2 and others:
        positive = max(clockwise, key=lambda k: (rings[k][1], -k)) if clockwise else None
        negative = max(others, key=lambda k: (abs(rings[k][1]), -k))
        keep = positive if positive is not None and rings[positive][1] >= abs(rings[negative][1]) else negative
        return MODE_2, one(keep)
    if mode == 3 and shape_type != 25 and not switched and not others and len(rings) > 1:
        # Rings inside the largest become holes, each of the smallest outer
        # ring left that holds it.
        largest = max(range(len(rings)), key=lambda k: (abs(rings[k][1]), -k))
        from shapely.geometry import Polygon
        big = Polygon([p[:2] for p in rings[largest][0]])
        holes = [k for k in range(len(rings)) if k != largest and big.contains(label_point(rings[k][0]))]
        outers = [k for k in range(len(rings)) if k not in holes]
        polygons = {k: [rings[k][0]] for k in outers}
        for h in holes:
            holders = [k for k in outers if holds(rings[k][0], rings[h][0])] if len(outers) > 1 else outers
            polygons[min(holders, key=lambda k: abs(rings[k][1]))].append(rings[h][0])
        return MODE_3, list(polygons.values())
    if rings and rings[0][1] < 0 and (mode in (0, 5) or (mode == 3 and shape_type != 25)):
        return MODE_0, None
    return None, None


def compare(folder):
    with open(os.path.join(folder, "sets.txt")) as f:
        sets = f.read().split()
    cases = wrong = 0
    named = Counter()
    report = []
    for name in sets:
        gdal, file_rings, shape_type, against = gdal_reading(os.path.join(folder, name + ".shp"))
        for mode in MODES:
            ours = {}
            with open(os.path.join(folder, "ours-%s-%d.txt" % (name, mode))) as f:
                for line in f:
                    rid, text = line.rstrip("\n").split(";")
                    rings = [key_ring([tuple(float(v) for v in p.split()) for p in ring.split(",")])
                             for ring in text.split("|")]
                    ours.setdefault(int(rid), []).append(rings)
            switched = False
            for rid, polygons in gdal.items():
                cases += 1
                rule, ruled = rule_of(mode, shape_type, file_rings[rid], switched)
                switched = switched or any(a < 0 for _, a in file_rings[rid])
                want = polygons
                if rule and ruled is not None:
                    want = ruled
                elif rule:
                    # The first ring leaves the polygon whose hole it is and
                    # becomes an outer polygon of its own.
                    first = file_rings[rid][0][0]
                    want = [[p[0]] + [h for h in p[1:] if h != first] for p in polygons] + [[first]]
                got = Counter(key_polygon(p) for p in ours.get(rid, []))
                if got == Counter(key_polygon(p) for p in want):
                    if rid in against:
                        named[AGAINST] += 1
                    if rule and got != Counter(key_polygon(p) for p in polygons):
                        named[rule] += 1
                    continue
                wrong += 1
                if len(report) < 10:
                    report.append("%s mode %d record %d%s: GDAL %d polygons (holes %s), ours %d (holes %s)" % (
                        name, mode, rid, " (" + rule + ")" if rule else "", len(polygons),
                        [len(p) - 1 for p in polygons], len(ours.get(rid, [])),
                        [len(p) - 1 for p in ours.get(rid, [])]))
    for line in report:
        print(line)
    for rule, count in sorted(named.items()):
        print("named %d: %s" % (count, rule))
    print("cases %d wrong %d" % (cases, wrong))


if __name__ == "__main__":
    {"make": write_sets, "make-multipatch": write_multipatch_sets, "compare": compare}[sys.argv[1]](sys.argv[2])
