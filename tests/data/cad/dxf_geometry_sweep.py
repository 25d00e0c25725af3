#!/usr/bin/python3
# Drawings for the DXF geometry sweep, made by ezdxf, with ezdxf's own
# reading of every case: python3 dxf_geometry_sweep.py OUT_FOLDER [CASES]
#
# For each of R12, R2000 and R2018 the folder gets sweep_<version>.dxf and
# sweep_<version>.ref. Every case is one entity on a layer of its own
# ("C0001", ...), drawn alone or inside 1 to 3 nested INSERTs, each insert
# with a scale from a grid (uniform, uneven, negative), a rotation and an
# extrusion of +z or -z; the entity itself has extrusion +z or -z. The
# cases are a sample of that product, drawn with a fixed seed: per version
# every entity kind the version has at every nesting depth, with each
# extrusion, at random placements (CASES per combination, default 2).
#
# The .ref file gives, case by case, what ezdxf makes of it with the inserts
# expanded (each block entity under the product of its inserts' matrices,
# Insert.matrix44): the exact curves (ezdxf.path, or the B-spline itself for
# splines) carried through that transform and flattened to 0.0005 drawing
# units, the texts as ezdxf transforms them (their positions, heights,
# baseline directions in the world and whether they come out mirrored), and
# the points:
#   case LAYER KIND DEPTH
#   curve x y x y ...
#   text x y height rotation mirrored ezdxf-height
# (the height across the baseline, and the height of ezdxf's own transform
# of the text, which is not that height for a mirror with a shear)
#   point x y
import math
import random
import sys

import ezdxf
from ezdxf import path as ezpath
from ezdxf.math import Vec3

FLATTEN = 0.0005
SCALES = [(1, 1), (2, 2), (0.5, 0.5), (1.5, 0.5), (0.5, 1.25), (-1, 1), (1, -1), (-1.25, -1.25), (-1.5, 0.75)]
ROTATIONS = [0, 30, 90, 135, 200, 315]
BULGES = [1, -1, 0.4, -0.4, 1.6, -2.2, 0.15]

COMMON_KINDS = ["line", "point", "circle", "arc", "text", "polyline2d", "solid"]
NEW_KINDS = ["lwpolyline", "ellipse", "ellipse_arc", "spline2", "spline3", "spline3_rational", "spline2_rational",
             "spline_closed", "hatch_polyline", "hatch_edges", "mtext", "mtext_direction"]


def kinds_of(version):
    return COMMON_KINDS + ([] if version == "R12" else NEW_KINDS)


def add_entity(space, kind, rnd, extrusion, r12):
    """The case's entity, in block or model space, on layer 0 in a block."""
    ext = {"extrusion": extrusion}
    cx, cy = rnd.uniform(-4, 4), rnd.uniform(-4, 4)
    if kind == "line":
        space.add_line((cx, cy), (cx + rnd.uniform(1, 4), cy + rnd.uniform(-3, 3)), dxfattribs=dict(ext))
    elif kind == "point":
        space.add_point((cx, cy))
    elif kind == "circle":
        space.add_circle((cx, cy), rnd.uniform(0.8, 2.5), dxfattribs=dict(ext))
    elif kind == "arc":
        start = rnd.choice([0, 30, 100, 200, 300, 350])
        space.add_arc((cx, cy), rnd.uniform(0.8, 2.5), start, (start + rnd.choice([40, 90, 170, 250])) % 360,
                      dxfattribs=dict(ext))
    elif kind == "text":
        t = space.add_text("AB", dxfattribs={"height": rnd.choice([0.5, 1.0, 2.5]),
                                              "rotation": rnd.choice([0, 20, 90, 160]), **ext})
        align = rnd.choice(["LEFT", "MIDDLE_CENTER", "BOTTOM_RIGHT", "TOP_LEFT"])
        t.set_pos((cx, cy), align=align)
    elif kind in ("mtext", "mtext_direction"):
        attribs = {"char_height": rnd.choice([0.5, 1.0, 2.5]), "insert": (cx, cy), "attachment_point": 7}
        if kind == "mtext":
            attribs["rotation"] = rnd.choice([0, 20, 90, 160])
            attribs.update(ext)
        else:
            a = math.radians(rnd.choice([15, 120, 250]))
            attribs["text_direction"] = (math.cos(a), math.sin(a), 0)
        space.add_mtext("MT", dxfattribs=attribs)
    elif kind == "polyline2d":
        pts = [(cx, cy), (cx + 3, cy), (cx + 3, cy + 2), (cx + 1, cy + 3)]
        pl = space.add_polyline2d(pts, dxfattribs=dict(ext))
        for v in pl.vertices[:-1]:
            v.dxf.bulge = rnd.choice(BULGES + [0])
    elif kind == "lwpolyline":
        pts = [(cx, cy, 0, 0, rnd.choice(BULGES)), (cx + 3, cy, 0, 0, rnd.choice(BULGES + [0])),
               (cx + 3, cy + 2, 0, 0, rnd.choice(BULGES)), (cx + 1, cy + 3, 0, 0, 0)]
        space.add_lwpolyline(pts, format="xyseb", close=rnd.random() < 0.3, dxfattribs=dict(ext))
    elif kind == "solid":
        space.add_solid([(cx, cy), (cx + 2, cy), (cx, cy + 1.5), (cx + 2.5, cy + 2)], dxfattribs=dict(ext))
    elif kind in ("ellipse", "ellipse_arc"):
        a = math.radians(rnd.choice([0, 25, 110]))
        major = (2.5 * math.cos(a), 2.5 * math.sin(a), 0)
        start, end = (0, math.tau) if kind == "ellipse" else rnd.choice([(0.3, 2.0), (4.0, 1.0), (1.0, 5.5)])
        space.add_ellipse((cx, cy), major_axis=major, ratio=rnd.choice([0.3, 0.6]), start_param=start,
                          end_param=end, dxfattribs=dict(ext))
    elif kind.startswith("spline"):
        cps = [(cx, cy, 0), (cx + 2, cy + 3, 0), (cx + 4, cy - 2, 0), (cx + 6, cy + 2, 0), (cx + 8, cy, 0)]
        if kind == "spline2":
            space.add_open_spline(cps, degree=2)
        elif kind == "spline3":
            space.add_open_spline(cps, degree=3)
        elif kind == "spline3_rational":
            space.add_rational_spline(cps, [1, 2.5, 0.5, 1.5, 1], degree=3)
        elif kind == "spline2_rational":
            # A conic: the quarter-circle weights make a circular arc.
            space.add_rational_spline([(cx, cy, 0), (cx, cy + 3, 0), (cx + 3, cy + 3, 0)], [1, math.sqrt(0.5), 1], degree=2)
        else:
            space.add_spline().set_closed(cps[:4], degree=3)
    elif kind == "hatch_polyline":
        h = space.add_hatch(color=3, dxfattribs=dict(ext))
        h.paths.add_polyline_path([(cx, cy, rnd.choice(BULGES)), (cx + 3, cy, 0), (cx + 3, cy + 2, rnd.choice(BULGES)),
                                   (cx, cy + 2, 0)], is_closed=True)
    elif kind == "hatch_edges":
        h = space.add_hatch(color=4, dxfattribs=dict(ext))
        e = h.paths.add_edge_path()
        e.add_line((cx, cy), (cx + 4, cy))
        e.add_arc((cx + 4, cy + 1), 1, -90, 90, ccw=True)
        e.add_line((cx + 4, cy + 2), (cx + 2, cy + 2))
        if rnd.random() < 0.5:
            e.add_arc((cx + 1, cy + 2), 1, 0, 180, ccw=rnd.random() < 0.5)
        else:
            e.add_ellipse((cx + 1, cy + 2), major_axis=(1, 0), ratio=0.5, start_angle=0, end_angle=180,
                          ccw=rnd.random() < 0.5)
        e.add_line((cx, cy + 2), (cx, cy))
    else:
        raise ValueError(kind)


def expand(entity, doc, m=None):
    """The leaves of an entity with the transform that places them: an
    INSERT's block entities under its matrix, nested ones under the product
    of their inserts' matrices (ezdxf's own Insert.matrix44)."""
    if entity.dxftype() != "INSERT":
        return [(entity, m)]
    placed = entity.matrix44() if m is None else entity.matrix44() @ m
    out = []
    for inner in doc.blocks[entity.dxf.name]:
        out.extend(expand(inner, doc, placed))
    return out


def wcs_dir(ocs, angle_deg):
    return ocs.to_wcs(Vec3.from_deg_angle(angle_deg))


def describe(leaf, m):
    t = leaf.dxftype()
    if t in ("TEXT", "ATTRIB", "MTEXT"):
        # Position, baseline and up direction in the world: a TEXT's from
        # its object coordinate system, an MTEXT's direction vector (else its
        # rotation) with up a quarter turn about its extrusion.
        if t == "MTEXT":
            at = Vec3(leaf.dxf.insert)
            if leaf.dxf.hasattr("text_direction"):
                base = Vec3(leaf.dxf.text_direction).normalize()
            else:
                base = Vec3.from_deg_angle(leaf.dxf.get("rotation", 0))
            up = Vec3(leaf.dxf.extrusion).normalize().cross(base)
            height = leaf.dxf.char_height
        else:
            ocs = leaf.ocs()
            halign, valign = leaf.dxf.halign, leaf.dxf.valign
            anchor = leaf.dxf.insert if (halign == 0 and valign == 0) or halign in (3, 5) else leaf.dxf.align_point
            at, base = ocs.to_wcs(anchor), wcs_dir(ocs, leaf.dxf.rotation)
            up, height = wcs_dir(ocs, leaf.dxf.rotation + 90), leaf.dxf.height
        # ezdxf's own transform of the text, for its height.
        placed = leaf.copy()
        if m is not None:
            placed.transform(m)
            at, base, up = m.transform(at), m.transform_direction(base), m.transform_direction(up)
        along = math.hypot(base.x, base.y)
        cross = base.x * up.y - base.y * up.x
        ezdxf_height = placed.dxf.char_height if t == "MTEXT" else placed.dxf.height
        # The height across the baseline, which the transformed text's
        # capitals reach.
        return ["text %.9f %.9f %.9f %.9f %d %.9f" % (at.x, at.y, height * abs(cross) / along, Vec3(base.x, base.y).angle_deg,
                                                       1 if cross < 0 else 0, ezdxf_height)]
    if t == "POINT":
        p = leaf.dxf.location if m is None else m.transform(leaf.dxf.location)
        return ["point %.9f %.9f" % (p.x, p.y)]
    # The exact curves, carried through the placement (an affine transform
    # takes Bezier and B-spline control points to those of the image).
    if t == "SPLINE":
        tool = leaf.construction_tool()
        curves = [list((tool if m is None else tool.transform(m)).flattening(FLATTEN, segments=16))]
    else:
        paths = ezpath.from_hatch(leaf) if t == "HATCH" else [ezpath.make_path(leaf)]
        curves = [list((p if m is None else p.transform(m)).flattening(FLATTEN)) for p in paths]
    return ["curve " + " ".join("%.9f %.9f" % (v.x, v.y) for v in c) for c in curves if len(c) >= 2]


def build(version, folder, per, seed):
    rnd = random.Random(seed)
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    r12 = version == "R12"
    lines = []
    number = 0
    for kind in kinds_of(version):
        for depth in range(4):
            for entity_z in (1, -1):
                for _ in range(per):
                    number += 1
                    layer = "C%04d" % number
                    doc.layers.add(layer)
                    extrusion = (0, 0, entity_z)
                    if depth == 0:
                        before = len(msp)
                        add_entity(msp, kind, rnd, extrusion, r12)
                        top = [e for e in msp][before:]
                        for e in top:
                            e.dxf.layer = layer
                    else:
                        inner = doc.blocks.new("K%04d_%d" % (number, depth))
                        add_entity(inner, kind, rnd, extrusion, r12)
                        for level in range(depth - 1, 0, -1):
                            outer = doc.blocks.new("K%04d_%d" % (number, level))
                            sx, sy = rnd.choice(SCALES)
                            outer.add_blockref(inner.name, (rnd.uniform(-3, 3), rnd.uniform(-3, 3)),
                                               dxfattribs={"xscale": sx, "yscale": sy,
                                                           "rotation": rnd.choice(ROTATIONS),
                                                           "extrusion": (0, 0, rnd.choice((1, 1, -1)))})
                            inner = outer
                        sx, sy = rnd.choice(SCALES)
                        ref = msp.add_blockref(inner.name, (rnd.uniform(-50, 50), rnd.uniform(-50, 50)),
                                               dxfattribs={"layer": layer, "xscale": sx, "yscale": sy,
                                                           "rotation": rnd.choice(ROTATIONS),
                                                           "extrusion": (0, 0, rnd.choice((1, 1, -1)))})
                        top = [ref]
                    lines.append("case %s %s %d" % (layer, kind, depth))
                    for e in top:
                        for leaf, m in expand(e, doc):
                            lines.extend(describe(leaf, m))
    doc.saveas("%s/sweep_%s.dxf" % (folder, version))
    with open("%s/sweep_%s.ref" % (folder, version), "w") as f:
        f.write("\n".join(lines) + "\n")
    return number


def main():
    folder = sys.argv[1]
    per = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    total = 0
    for seed, version in enumerate(("R12", "R2000", "R2018"), start=113):
        total += build(version, folder, per, seed)
    print(total)


if __name__ == "__main__":
    main()
