#!/usr/bin/env python3
"""SXF drawings in feature-comment form over the axes real files vary on, with
where every element must come in.

usage: sxf_sweep_make.py FOLDER COUNT SEED
       sxf_sweep_make.py --read DRAWING ZONE

The first form writes COUNT drawings into FOLDER and a manifest
("manifest.txt") of what each holds once read. The second reads one drawing
(feature comments only) and prints what it holds in the manifest's form: the
independent reading that the SXF writer's round trip is measured against.

Axes (each drawing draws one value of each, from a fixed seed):
  kind     "tables": layer, colour, line-type, width and font tables, loose
           elements and placements on a drawing_sheet_feature;
           "figures": feature mode as surveying programs write it, no table
           and no sheet, every element inside composite figures that
           sfig_locate_feature places (some placed inside other figures)
  quoting  texts as \\'text\\' or as plain 'text' ('' for a quote)
  texts    ones that look like lists: '(m)', '(1)', '(1,2)', Japanese
  figure   type 1 (partial figure) or 3, 4; placement point, angle, scale
  zone     read on paper (no zone) or in plane zone IX (placements used)
  file     .sfc or .p21, LF or CR LF line ends

Manifest lines (coordinates in the project's units, metres):
  drawing NAME ZONE
  line LAYER N x1 y1 ... xN yN
  text LAYER X Y ROTATION HEX        (HEX: the text's UTF-8 bytes)
  point LAYER X Y
  end
The facts of the format (feature comments "/*SXF ... SXF*/", argument
order, placement by scale, rotation and translation, the member features
before the record that closes a figure) follow the public SXF descriptions.
"""
import math
import os
import random
import sys

TEXTS = ["(m)", "(1)", "(1,2)", "No.1", "A,B", "測点(3)", "(境界)", "道路中心", "X=(12)"]
LAYER_NAMES = ["道路", "(境界)", "建物", "L(1)", "基準点"]


def num(v):
    """A number as the file writes it, and the value read back from that text."""
    text = "%.6f" % v
    return text, float(text)


class Writer:
    def __init__(self, quoting):
        self.quoting = quoting
        self.lines = []
        self.next_id = 10

    def text(self, value):
        if self.quoting == "plain":
            return "'" + value.replace("'", "''") + "'"
        return "\\'" + value + "\\'"

    def feature(self, keyword, args):
        self.lines.append("/*SXF")
        self.lines.append("#%d = %s(%s)" % (self.next_id, keyword, ",".join(args)))
        self.lines.append("SXF*/")
        self.next_id += 10


def q(v):
    return "'%s'" % v


def place(p, placement):
    """A figure point placed: scaled, turned, moved (the placement's own numbers)."""
    px, py, angle, sx, sy = placement
    a = math.radians(angle)
    x, y = p[0] * sx, p[1] * sy
    return (x * math.cos(a) - y * math.sin(a) + px, x * math.sin(a) + y * math.cos(a) + py)


def placed_angle(alpha, placement):
    """A text angle once placed: turned with the figure; under unequal scales
    the direction of its scaled base line first."""
    _, _, angle, sx, sy = placement
    if sx != sy:
        a = math.radians(alpha)
        alpha = math.degrees(math.atan2(math.sin(a) * sy, math.cos(a) * sx)) % 360.0
    return math.fmod(alpha + angle, 360)


def unplace(p, placement):
    """A sheet point in the coordinates of a placed partial figure, in metres."""
    px, py, angle, sx, sy = placement
    a = math.radians(angle)
    dx, dy = p[0] - px, p[1] - py
    return ((dx * math.cos(a) + dy * math.sin(a)) / sx / 1000.0,
            (-dx * math.sin(a) + dy * math.cos(a)) / sy / 1000.0)


def manifest_lines(records, partials, zone, title):
    """The manifest lines of a sheet's elements once read.

    records: (what, layer number, sheet points, rotation, text) in the order
    of the sheet; partials: the (layer number, placement) of every partial
    figure (type 1 or 2) placed on the sheet, in order. In a zone the first
    partial figure gives the coordinates of everything (in metres). On paper
    a sheet millimetre is a metre (1:1000), except on a layer whose first
    line shares its layer number with a partial figure's placement: from that
    layer on, layers take that figure's scale and origin (not its turn)."""
    main = None
    if zone:
        for _, pv in partials:
            if pv[0] != 0 or pv[1] != 0:
                main = pv
                break
    frames, frame = {}, None
    for r in records:
        if r[0] == "line" and title(r[1]) not in frames:
            for layer, pv in partials:
                if layer == r[1]:
                    frame = pv
                    break
            frames[title(r[1])] = frame
    for r in records:
        if title(r[1]) not in frames:
            frames[title(r[1])] = frame

    def ground(pt, lay):
        if main is not None:
            return unplace(pt, main)
        f = frames[title(lay)]
        if f is None:
            return pt
        return ((pt[0] - f[0]) / f[3] / 1000.0, (pt[1] - f[1]) / f[3] / 1000.0)

    out = []
    for what, lay, pts, rot, text in records:
        if title(lay) is None:
            continue
        g = [ground(pt, lay) for pt in pts]
        if what == "line":
            out.append("line %s %d %s" % (title(lay), len(g), " ".join("%.9f %.9f" % p for p in g)))
        elif what == "text":
            out.append("text %s %.9f %.9f %.9f %s" % (title(lay), g[0][0], g[0][1],
                                                     rot - (main[2] if main else 0.0),
                                                     text.encode("utf-8").hex()))
        else:
            out.append("point %s %.9f %.9f" % (title(lay), g[0][0], g[0][1]))
    return out


def make_figure(rng, w, layers, local_scale):
    """Elements of one composite figure in its own coordinates; returns them."""
    elements = []
    for _ in range(rng.randint(2, 4)):
        layer = rng.choice(layers)
        what = rng.choice(["line", "polyline", "text", "point"])
        span = 40.0 * local_scale
        if what == "line":
            xs = [num(rng.uniform(-span, span)) for _ in range(4)]
            w.feature("line_feature", [q(layer), q(1), q(1), q(1)] + [q(t) for t, _ in xs])
            elements.append(("line", layer, [(xs[0][1], xs[1][1]), (xs[2][1], xs[3][1])]))
        elif what == "polyline":
            n = rng.randint(3, 6)
            pts = [(num(rng.uniform(-span, span)), num(rng.uniform(-span, span))) for _ in range(n)]
            w.feature("polyline_feature", [q(layer), q(2), q(1), q(1), q(n),
                                           "'(" + ",".join(p[0][0] for p in pts) + ")'",
                                           "'(" + ",".join(p[1][0] for p in pts) + ")'"])
            elements.append(("line", layer, [(p[0][1], p[1][1]) for p in pts]))
        elif what == "text":
            value = rng.choice(TEXTS)
            x, y = num(rng.uniform(-span, span)), num(rng.uniform(-span, span))
            angle = num(rng.choice([0, 15, 90, 200]))
            w.feature("text_string_feature", [q(layer), q(1), q(1), w.text(value), q(x[0]), q(y[0]),
                                              q("2.5"), q("2.5"), q("0"), q(angle[0]), q("0"), q(1), q(1)])
            elements.append(("text", layer, (x[1], y[1]), angle[1], value))
        else:
            x, y = num(rng.uniform(-span, span)), num(rng.uniform(-span, span))
            w.feature("point_marker_feature", [q(layer), q(1), q(x[0]), q(y[0]), q(1), q(0), q(1)])
            elements.append(("point", layer, (x[1], y[1])))
    return elements


def placement_of(rng, partial):
    px, py = num(rng.uniform(20, 400)), num(rng.uniform(20, 280))
    angle = num(rng.choice([0.0, 30.0, 90.0, 137.5, 300.0]))
    if partial:
        s = num(rng.choice([0.002, 0.001, 0.5, 1.0]))
        sx = sy = s
    else:
        sx = num(rng.choice([1.0, 0.5, 2.0]))
        sy = sx if rng.random() < 0.7 else num(rng.choice([1.0, 0.5, 2.0]))
    return (px, py, angle, sx, sy)


def values(p):
    return tuple(v[1] for v in p)


def drawing(rng, index):
    kind = rng.choice(["tables", "figures"])
    quoting = rng.choice(["escaped", "plain"])
    zone = rng.choice([0, 9])
    ext = rng.choice([".sfc", ".sfc", ".p21"])
    crlf = rng.random() < 0.5
    w = Writer(quoting)
    if kind == "tables":
        names = rng.sample(LAYER_NAMES, 3)
        for name in names:
            w.feature("layer_feature", [w.text(name), q(1)])
        w.feature("pre_defined_colour_feature", [w.text("black")])
        w.feature("pre_defined_colour_feature", [w.text("red")])
        w.feature("pre_defined_font_feature", [w.text("continuous")])
        w.feature("width_feature", [q("0.25")])
        w.feature("text_font_feature", [w.text("ＭＳ ゴシック")])
        layer_numbers = [1, 2, 3]
        title = {n: names[n - 1] for n in layer_numbers}
    else:
        layer_numbers = [0, 1, 2, 5] if rng.random() < 0.5 else [1]
        title = {n: str(n) for n in layer_numbers + [0, 1, 2, 3, 4, 5, 7]}

    # Composite figures: a few symbol figures, then (half the time) one
    # partial figure that places some of them inside itself.
    figures = []
    for k in range(rng.randint(1, 3)):
        ftype = rng.choice([3, 4]) if kind == "figures" or rng.random() < 0.5 else 1
        local = 1000.0 if ftype == 1 else 1.0
        name = rng.choice(["記号", "SYM", "(部品)"]) + str(k)
        elements = make_figure(rng, w, layer_numbers, local)
        w.feature("sfig_org_feature", [w.text(name), q(ftype)])
        figures.append((name, ftype, elements))
    if rng.random() < 0.5:
        # The partial figure of the survey: its own elements (ground mm) and
        # placements of earlier figures inside it.
        name = "基準座標系" + str(index)
        elements = make_figure(rng, w, layer_numbers, 1000.0)
        for inner in rng.sample(figures, min(2, len(figures))):
            p = placement_of(rng, False)
            p = (num(p[0][1] * 100), num(p[1][1] * 100)) + p[2:]
            layer = rng.choice(layer_numbers + [0])
            w.feature("sfig_locate_feature", [q(layer), w.text(inner[0])] + [q(v[0]) for v in p])
            pv = values(p)
            for e in inner[2]:
                lay = layer if layer != 0 else e[1]
                if e[0] == "line":
                    elements.append(("line", lay, [place(pt, pv) for pt in e[2]]))
                elif e[0] == "text":
                    elements.append(("text", lay, place(e[2], pv), placed_angle(e[3], pv), e[4]))
                else:
                    elements.append(("point", lay, place(e[2], pv)))
        w.feature("sfig_org_feature", [w.text(name), q(1)])
        figures.append((name, 1, elements))

    # The sheet: loose elements (tables kind only) and the placements.
    placed = []  # (layer, placement values, the figure's elements, its type)
    sheet_elements = []
    if kind == "tables":
        sheet_elements = make_figure(rng, w, layer_numbers, 1.0)
    for name, ftype, elements in figures:
        for _ in range(rng.choice([1, 1, 2])):
            p = placement_of(rng, ftype == 1)
            layer = rng.choice(layer_numbers + [0])
            w.feature("sfig_locate_feature", [q(layer), w.text(name)] + [q(v[0]) for v in p])
            pv = values(p)
            placed.append((layer, pv, elements, ftype))
    if kind == "tables":
        w.feature("drawing_sheet_feature", [w.text("平面図"), q(3), q(1), q(0), q(0)])

    records, partials = [], []

    def record(e, lay, pv):
        if e[0] == "line":
            records.append(("line", lay, [place(pt, pv) if pv else pt for pt in e[2]], 0.0, ""))
        elif e[0] == "text":
            records.append(("text", lay, [place(e[2], pv) if pv else e[2]],
                            placed_angle(e[3], pv) if pv else e[3], e[4]))
        else:
            records.append(("point", lay, [place(e[2], pv) if pv else e[2]], 0.0, ""))

    for e in sheet_elements:
        record(e, e[1], None)
    for layer, pv, elements, ftype in placed:
        if ftype in (1, 2):
            partials.append((layer, pv))
        for e in elements:
            record(e, layer if layer != 0 else e[1], pv)
    expected = manifest_lines(records, partials, zone, title.get)

    header = ["ISO-10303-21;", "HEADER;",
              "FILE_DESCRIPTION(('SCADEC level2 feature_mode'),'2;1');",
              "FILE_NAME('sweep%d%s','2026-12-30T00:00:00',('sweep'),('sweep'),'SCADEC_API_Ver3.30$$3.0','sweep','');"
              % (index, ext),
              "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));", "ENDSEC;", "DATA;"]
    body = header + w.lines + ["ENDSEC;", "END-ISO-10303-21;", ""]
    name = "sweep%03d_%s_%s%s" % (index, kind, quoting, ext)
    return name, zone, ("\r\n" if crlf else "\n").join(body), expected


# ---- The independent reading of a drawing (feature comments only) ----

def split_args(body):
    args, i, n = [], 0, len(body)
    while i < n:
        if body.startswith("\\'", i):
            j = i + 2
            while True:
                j = body.index("\\'", j)
                k = j + 2
                while k < n and body[k] in " \t":
                    k += 1
                if k >= n or body[k] in ",)":
                    break
                j += 2
            args.append(body[i + 2:j])
            i = j + 2
        elif body[i] == "'":
            j, out = i + 1, ""
            while True:
                if body[j] == "'":
                    if j + 1 < n and body[j + 1] == "'":
                        out += "'"
                        j += 2
                        continue
                    break
                out += body[j]
                j += 1
            args.append(out)
            i = j + 1
        else:
            i += 1
    return args


def read(path, zone):
    import re
    text = open(path, "rb").read().decode("cp932")
    records = []
    for block in re.findall(r"/\*SXF\s*(.*?)\s*SXF\*/", text, re.S):
        # Line ends and blanks of the file, not those of the texts (U+3000).
        m = re.match(r"#(\d+)\s*=\s*(\w+)\((.*)\)\s*$", re.sub(r"[ \t\r\n]+", " ", block), re.S)
        if m:
            records.append((m.group(2), split_args(m.group(3))))
    layers, pending, figures, sheet = [], [], {}, None
    for keyword, a in records:
        if keyword == "layer_feature":
            layers.append(a[0])
        elif keyword == "sfig_org_feature":
            figures[a[0]] = (int(a[1]), pending)
            pending = []
        elif keyword == "drawing_sheet_feature":
            sheet = pending
            pending = []
        elif keyword == "composite_curve_org_feature":
            # The run of curve features just before it are its pieces.
            while pending and pending[-1][0] in ("arc_feature", "ellipse_arc_feature", "polyline_feature",
                                                 "spline_feature"):
                pending.pop()
        elif keyword.endswith("_feature") and keyword not in (
                "pre_defined_colour_feature", "user_defined_colour_feature", "pre_defined_font_feature",
                "user_defined_font_feature", "width_feature", "text_font_feature"):
            pending.append((keyword, a))
    if sheet is None:
        sheet = pending

    def title(n):
        n = int(n)
        if not layers:
            return str(n)
        return layers[n - 1] if 1 <= n <= len(layers) else None

    partials = [(int(a[0]), tuple(float(v) for v in a[2:7])) for keyword, a in sheet
                if keyword == "sfig_locate_feature" and a[1] in figures and figures[a[1]][0] in (1, 2)]
    records = []

    def walk(features, transforms, layer_over):
        for keyword, a in features:
            lay = layer_over if layer_over else int(a[0])

            def at(x, y):
                p = (float(x), float(y))
                for t in transforms:
                    p = place(p, t)
                return p
            if keyword == "line_feature":
                records.append(("line", lay, [at(a[4], a[5]), at(a[6], a[7])], 0.0, ""))
            elif keyword == "polyline_feature":
                xs, ys = a[5].strip("()").split(","), a[6].strip("()").split(",")
                records.append(("line", lay, [at(x, y) for x, y in zip(xs, ys)], 0.0, ""))
            elif keyword == "text_string_feature":
                rot = float(a[9])
                for t in transforms:
                    rot = placed_angle(rot, t)
                records.append(("text", lay, [at(a[4], a[5])], rot, a[3]))
            elif keyword == "point_marker_feature":
                records.append(("point", lay, [at(a[2], a[3])], 0.0, ""))
            elif keyword == "sfig_locate_feature" and a[1] in figures:
                t = tuple(float(v) for v in a[2:7])
                walk(figures[a[1]][1], [t] + transforms, layer_over or int(a[0]))

    walk(sheet, [], 0)
    print("drawing %s %d" % (os.path.basename(path), zone))
    for line in manifest_lines(records, partials, zone, title):
        print(line)
    print("end")


def main():
    if sys.argv[1] == "--read":
        read(sys.argv[2], int(sys.argv[3]))
        return
    folder, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    manifest = []
    for i in range(count):
        name, zone, text, expected = drawing(rng, i)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text.encode("cp932"))
        manifest.append("drawing %s %d" % (name, zone))
        manifest.extend(expected)
        manifest.append("end")
    with open(os.path.join(folder, "manifest.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
