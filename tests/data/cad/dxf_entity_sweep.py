#!/usr/bin/python3
# Drawings for the DXF entity sweep, made by ezdxf, with ezdxf's own reading
# of every case: python3 dxf_entity_sweep.py OUT_FOLDER
#
# The folder gets entities.dxf and entities.ref. Every case is on a layer of
# its own:
#   T<h><v>   a TEXT for every horizontal (group 72, 0 to 5) and vertical
#             (group 73, 0 to 3) alignment code
#   C<n>      a TEXT holding one of the %% codes
#   M<n>      an MTEXT holding one of the formatting codes
#   L<n>      an MLINE (open, closed, scaled, each justification, a style of
#             three elements)
#   D<n>      a DIMENSION with its picture block (linear, aligned, rotated,
#             radius, angular)
#   A<n>      an INSERT array (columns x rows, spacings, rotation, scale)
#
# The .ref file, line by line:
#   text LAYER X Y ALIGN HEX [TURN]
#                              where ezdxf places the text: the anchor point,
#                              the alignment as the reader's codes (0 left, 1
#                              centre, 2 right; + 8 baseline or bottom, + 4
#                              middle, + 0 top) and the text as ezdxf gives it
#                              (UTF-8 in hex; a paragraph break as backslash
#                              and "n", a no-break space as U+00A0)
#   curve LAYER x y x y ...    one flattened curve of ezdxf's decomposition
#                              (inserts, dimensions and MLINEs expanded)
#   solid LAYER n              filled shapes (SOLID, TRACE, 3DFACE, HATCH) there
#   words LAYER HEX            a text of the decomposition there
import math
import sys

import ezdxf
from ezdxf import disassemble
from ezdxf import path as ezpath
from ezdxf.addons.drawing import text as drawing_text
from ezdxf.enums import TextEntityAlignment
from ezdxf.lldxf.encoding import decode_dxf_unicode
from ezdxf.tools.text import MTextParser, TokenType, plain_text

FLATTEN = 0.0005
out_folder = sys.argv[1]
doc = ezdxf.new("R2000", setup=True)
msp = doc.modelspace()
ref = []


def hexed(text):
    return text.encode("utf-8").hex() or "-"


# ---- TEXT alignments: every pair of codes.
VALIGN = {"TOP": 0, "MIDDLE": 4, "BOTTOM": 8, "BASELINE": 8}
for h in range(6):
    for v in range(4):
        layer = f"T{h}{v}"
        t = msp.add_text("Ab", dxfattribs={"layer": layer, "height": 1.0, "halign": h, "valign": v, "rotation": 20,
                                            "insert": (10 * h, 10 * v), "align_point": (10 * h + 4, 10 * v + 3)})
        align = t.get_align_enum()
        location = drawing_text._get_wcs_insert(t)  # the anchor point ezdxf draws from
        halign, valign = drawing_text.DXF_TEXT_ALIGNMENT_TO_ALIGNMENT[align]
        code = {"LEFT": 0, "CENTER": 1, "RIGHT": 2}[halign.name]
        vname = valign.name
        code += 4 if "CENTER" in vname else VALIGN[vname]
        turn = math.degrees(drawing_text._calc_aligned_rotation(t)) if align in (
            TextEntityAlignment.ALIGNED, TextEntityAlignment.FIT) else t.dxf.rotation
        ref.append(f"text {layer} {location.x:.9f} {location.y:.9f} {code} {hexed(plain_text(t.dxf.text))} {turn:.9f}")

# ---- %% codes of TEXT.
TEXT_CODES = ["45%%d", "%%c10", "%%p0.5", "%%uUnder%%u", "%%oOver%%o", "%%kStrike%%k", "%%D%%C%%P",
              "a%%xb", "%%", "%%%", "50%%%", "%%065", "%%176", "%%%d", "^Ia", "x%%", "a^b"]
for n, raw in enumerate(TEXT_CODES):
    layer = f"C{n}"
    msp.add_text(raw, dxfattribs={"layer": layer, "height": 1.0, "insert": (0, -10 - 2 * n)})
    expected = plain_text(raw)
    # The DXF reference's codes that ezdxf leaves as written: "%%%" a
    # percent sign, "%%nnn" the character numbered nnn.
    if raw == "%%%": expected = "%"
    if raw == "50%%%": expected = "50%"
    if raw == "%%065": expected = "A"
    if raw == "%%176": expected = "\u00b0"
    if raw == "%%%d": expected = "%d"
    ref.append(f"text {layer} 0 {-10 - 2 * n} 8 {hexed(expected)}")

# ---- MTEXT codes.
MTEXT_CODES = [r"\S1/2;", r"a\S1#2;b", r"\S1^2;", r"\S\;x/y;", r"a\~b", r"a\Pb", r"a\Nb", r"\fArial|b1;x",
               r"\FSimplex;y", r"\H2.5;h", r"\H2x;h", r"\W0.8;w", r"\Q15;q", r"\T2;t", r"\A1;a", r"\C1;c",
               r"\c255;c", r"\Lu\l", r"\Oo\o", r"\Kk\k", r"{\H2;g}r", r"\\", r"\{", r"\}", r"%%d%%c%%p",
               r"%%u", r"\pxqc;p", r"\pi1,l2,t3;p", r"a\Xb", r"\Zz", r"tab^Itab", r"\H3", r"end\\",
               r"\S1 1/2;", r"\U+00B0x", r"x;y", r"\O\L\Kall\k\l\o", r"{\C1;{\H2;a}b}c", r"\S1/;", r"\S/2;",
               r"\Sa\/b/c;", r"\H0.5x;half", r"\T1.5x;t", r"\Q-15.5;q", r"\A2;x", r"\W1.2x;w"]
for n, raw in enumerate(MTEXT_CODES):
    layer = f"M{n}"
    m = msp.add_mtext(raw, dxfattribs={"layer": layer, "char_height": 1.0, "insert": (40, -10 - 2 * n),
                                         "attachment_point": 7})
    words = []
    # (a reader decodes "\U+XXXX" in every string as it reads the file)
    for token in MTextParser(decode_dxf_unicode(raw)):
        if token.type == TokenType.WORD: words.append(token.data)
        elif token.type == TokenType.SPACE: words.append(" ")
        elif token.type == TokenType.NBSP: words.append("\u00a0")
        elif token.type in (TokenType.NEW_PARAGRAPH, TokenType.NEW_COLUMN): words.append("\\n")
        elif token.type == TokenType.TABULATOR: words.append("    ")
        elif token.type == TokenType.STACK:
            upper, lower, sign = token.data
            words.append(upper + sign + lower)
    ref.append(f"text {layer} 40 {-10 - 2 * n} 8 {hexed(''.join(words))}")

# ---- MLINEs.
three = doc.mline_styles.new("THREE")
three.elements.append(0.75, 1)
three.elements.append(0.0, 2)
three.elements.append(-0.5, 3)
caps = doc.mline_styles.new("CAPS")
caps.elements.append(0.5, 1)
caps.elements.append(-0.5, 2)
caps.dxf.flags = 16 | 1024 | 2
inner = doc.mline_styles.new("INNER")
for offset in (0.9, 0.3, -0.3, -0.9):
    inner.elements.append(offset, 3)
inner.dxf.flags = 32 | 512 | 64 | 256
filled = doc.mline_styles.new("FILLED")
filled.elements.append(0.6, 1)
filled.elements.append(-0.6, 2)
filled.dxf.flags = 1 | 2 | 64 | 1024
MLINES = [
    ([(0, 0), (10, 0), (10, 5)], {}, False),
    ([(0, 0), (6, 2), (9, 7), (2, 8)], {}, True),
    ([(0, 0), (5, 5), (10, 0)], {"scale_factor": 2.5}, False),
    ([(0, 0), (8, 0), (8, 8)], {"justification": 1}, False),
    ([(0, 0), (8, 0), (8, 8)], {"justification": 2}, False),
    ([(0, 0), (-4, 3), (-9, -2)], {"style_name": "THREE"}, False),
    ([(0, 0), (6, 1), (9, 6)], {"style_name": "CAPS"}, False),
    ([(0, 0), (6, -1), (9, -6), (14, -6)], {"style_name": "INNER"}, False),
    ([(0, 0), (7, 0), (7, 5)], {"style_name": "FILLED"}, False),
    ([(0, 0), (7, 0), (7, 5), (2, 6)], {"style_name": "FILLED"}, True),
    ([(0, 0), (7, 0), (7, 5)], {"style_name": "CAPS", "scale_factor": 2}, False),
]
for n, (points, attribs, closed) in enumerate(MLINES):
    ml = msp.add_mline(None, dxfattribs={"layer": f"L{n}", **attribs}, close=closed)
    if "style_name" in attribs: ml.set_style(attribs["style_name"])
    if "scale_factor" in attribs: ml.set_scale_factor(attribs["scale_factor"])
    if "justification" in attribs: ml.set_justification(attribs["justification"])
    ml.extend([(x + 100, y + 20 * n) for x, y in points])

# ---- DIMENSIONs.
DIMS = [
    lambda a: msp.add_linear_dim(base=(200, 3), p1=(200, 0), p2=(212, 0), dimstyle="EZDXF", dxfattribs=a),
    lambda a: msp.add_aligned_dim(p1=(200, 20), p2=(208, 26), distance=2, dimstyle="EZDXF", dxfattribs=a),
    lambda a: msp.add_linear_dim(base=(200, 45), p1=(200, 40), p2=(210, 48), angle=30, dimstyle="EZDXF",
                                 dxfattribs=a),
    lambda a: msp.add_radius_dim(center=(205, 65), radius=4, angle=45, dimstyle="EZ_RADIUS", dxfattribs=a),
    lambda a: msp.add_angular_dim_2l(base=(210, 88), line1=((200, 80), (212, 80)), line2=((200, 80), (210, 90)),
                                     dimstyle="EZ_CURVED", dxfattribs=a),
]
for n, make in enumerate(DIMS):
    override = make({"layer": f"D{n}"})
    override.render()

# ---- INSERT arrays.
block = doc.blocks.new("CELL", base_point=(0.5, 0.5))
block.add_line((0, 0), (1, 0))
block.add_line((1, 0), (1, 1))
block.add_circle((0.5, 0.5), 0.25)
ARRAYS = [
    {"column_count": 3, "row_count": 2, "column_spacing": 2, "row_spacing": 3},
    {"column_count": 4, "row_count": 1, "column_spacing": 1.5, "rotation": 30},
    {"column_count": 2, "row_count": 3, "column_spacing": -2, "row_spacing": 2.5, "xscale": 2, "yscale": 0.5,
     "rotation": 200},
    {"column_count": 3, "row_count": 3, "column_spacing": 0, "row_spacing": 2},
    {"column_count": 1, "row_count": 1},
]
for n, attribs in enumerate(ARRAYS):
    msp.add_blockref("CELL", (300, 20 * n), dxfattribs={"layer": f"A{n}", **attribs})

doc.saveas(f"{out_folder}/entities.dxf")

# ezdxf's decomposition of the MLINE, DIMENSION and array cases (entities
# of a block land on the layer of the entity that places them).
doc = ezdxf.readfile(f"{out_folder}/entities.dxf")
for entity in doc.modelspace():
    layer = entity.dxf.layer
    if layer[0] not in "LDA": continue
    solids = 0
    for part in disassemble.recursive_decompose([entity]):
        kind = part.dxftype()
        if kind in ("SOLID", "TRACE", "3DFACE"):
            solids += 1
            ring = list(part.wcs_vertices(close=True))
            ref.append(f"curve {layer} " + " ".join(f"{v.x:.9f} {v.y:.9f}" for v in ring))
            continue
        if kind in ("TEXT", "MTEXT", "ATTRIB"):
            raw = part.dxf.text if kind != "MTEXT" else part.text
            ref.append(f"words {layer} {hexed(plain_text(raw) if kind != 'MTEXT' else part.plain_text())}")
            continue
        if kind == "HATCH":
            solids += 1  # an area, its boundary drawn below
        if kind == "POINT":
            p = part.dxf.location
            ref.append(f"curve {layer} {p.x:.9f} {p.y:.9f}")
            continue
        try:
            p = ezpath.make_path(part)
        except TypeError:
            continue
        vertices = list(p.flattening(FLATTEN))
        if len(vertices) >= 2:
            ref.append(f"curve {layer} " + " ".join(f"{v.x:.9f} {v.y:.9f}" for v in vertices))
    if solids:
        ref.append(f"solid {layer} {solids}")

with open(f"{out_folder}/entities.ref", "w") as f:
    f.write("\n".join(ref) + "\n")
