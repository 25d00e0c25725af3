#!/usr/bin/python3
"""Writes the program's built-in line-symbol set, resources/VoVivede-CPZ/DM_SYMBOL:
a line-symbol parameter file (little-endian records, a 752-byte header with
the list offsets) deflated with zlib. Run it again after changing the tables."""
import struct
import sys
import zlib
from pathlib import Path

SIGNATURE = b"LineSymbol_Parameter for Orv4 Ver1.01"
ARC, PNT = 0x10000000, 0x20000000
# Part function codes of arc lists.
SPC, STP, EDP, RPT, END, LIN, VLN, CIR, TRI, BOX, SWV, VWV, NLN = 1, 3, 4, 8, 9, 11, 12, 14, 15, 16, 17, 18, 21
# Walk modes.
KAHEN, KOTEI_C, YOHAKU, C_CALC = 0x2, 0x8, 0x20, 0x40
# Collision check: pushed clear of the parts placed before.
CHK_GROUPS = 0x2
RIGHT, CENTER, LEFT = 1, 2, 3


def text(value, size):
    data = value.encode("cp932")[: size - 1]
    return data + b"\0" * (size - len(data))


def part(func, flag=0, *values):
    values = list(values) + [0.0] * (6 - len(values))
    return struct.pack("<ii6d", func, flag, *values)


def sline(parts, lin=(), stp=(), edp=(), rpt=(), etc=(), dir=CENTER, length=0.0, mode=0, rpt_len=0.0,
          stp_len=0.0, edp_len=0.0, chk=0):
    groups = [stp, edp, rpt, lin, etc]
    record = struct.pack("<iid Ii i4x 5i 20x ddd".replace(" ", ""), dir, 0, length, mode, chk, len(parts),
                         *[len(g) for g in groups], rpt_len, stp_len, edp_len)
    assert len(record) == 96
    body = b"".join(parts)
    for g in groups:
        body += b"".join(struct.pack("<i", i) for i in g)
    return record + body


def symdef(attr, name, lines, color=0):
    record = struct.pack("<ii", 1, attr) + text(name, 64) + struct.pack("<IIi4xi4x", color, 0xFFFFFF, len(lines), 0)
    record += struct.pack("<4d2d2iiI2d", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    assert len(record) == 176
    return record + b"".join(lines)


def symlist(key, title, type_, defs):
    record = text("", 260) + struct.pack("<i", 1) + text(title, 44)
    record += struct.pack("<iiIiii4xii4x", key, 0, type_, 0, len(defs), len(defs), 0, 0)
    assert len(record) == 348
    return record + b"".join(defs)


def arc_symbols(w):
    """The arc symbols of one scale; w scales the widths and lengths (1 at 1:1000)."""
    solid = sline([part(LIN, 0, 0.1 * w, -1)], lin=[0], mode=KAHEN)
    dashed = sline([part(RPT), part(LIN, 1, 0.1 * w, 1.5 * w), part(SPC, 1, 0.5 * w), part(END)],
                   rpt=[1, 2], etc=[0, 3], mode=0, rpt_len=2.0 * w)
    # Dash and dot: 3 mm dash, gap, 0.3 mm dot, gap.
    dash_dot = sline([part(LIN, 1, 0.15 * w, 3.0 * w), part(SPC, 1, 0.5 * w), part(LIN, 1, 0.15 * w, 0.3 * w),
                      part(SPC, 1, 0.5 * w)], rpt=[0, 1, 2, 3], mode=KAHEN, rpt_len=4.3 * w)
    # A line with open circles every 10 mm (power line).
    power = [sline([part(LIN, 0, 0.15 * w, -1)], lin=[0]),
             sline([part(SPC, 0, 5.0 * w), part(CIR, 0, 0.6 * w, 0.15 * w), part(SPC, 0, 5.0 * w)],
                   rpt=[0, 1, 2], mode=KAHEN | YOHAKU, rpt_len=10.0 * w)]
    # A railway: a double line with cross ties.
    railway = [sline([part(LIN, 0, 0.1 * w, -1)], lin=[0], dir=RIGHT, length=0.4 * w),
               sline([part(LIN, 0, 0.1 * w, -1)], lin=[0], dir=LEFT, length=0.4 * w),
               sline([part(SPC, 0, 1.0 * w), part(VLN, 0, 0.1 * w, 0.8 * w, 90, 0.4 * w), part(SPC, 0, 1.0 * w)],
                     rpt=[0, 1, 2], mode=KAHEN, rpt_len=2.0 * w)]
    # An embankment: the top line with ticks down one side.
    embankment = [sline([part(LIN, 0, 0.15 * w, -1)], lin=[0]),
                  sline([part(SPC, 0, 0.5 * w), part(NLN, 0, 0.1 * w, 1.0 * w, 1), part(SPC, 0, 0.5 * w)],
                        rpt=[0, 1, 2], mode=KAHEN, rpt_len=1.0 * w)]
    # A cliff: filled triangles along the line.
    cliff = [sline([part(LIN, 0, 0.15 * w, -1)], lin=[0]),
             sline([part(SPC, 0, 1.0 * w), part(TRI, 0, 0.8 * w, 0.8 * w, -0.1, 0, 2), part(SPC, 0, 1.0 * w)],
                   rpt=[0, 1, 2], mode=KAHEN, rpt_len=2.0 * w)]
    # A fence: boxes on the line, the leftovers drawn plain.
    fence = [sline([part(LIN, 0, 0.1 * w, -1)], lin=[0]),
             sline([part(SPC, 0, 1.5 * w), part(BOX, 0, 0.5 * w, 0.5 * w, 0.1 * w, 0, 0), part(SPC, 0, 1.5 * w),
                    ], rpt=[0, 1, 2], mode=KOTEI_C, rpt_len=3.0 * w)]
    # A wavy line: a sine wave of 2 mm periods following the line, stretched
    # to a whole number of periods.
    wavy = sline([part(SWV, 0, 0.6 * w, 2.0 * w, -1, 0.12 * w, 0)], lin=[0], mode=KAHEN)
    # A zig-zag line: 1.5 mm periods along the line.
    zigzag = sline([part(VWV, 0, 0.8 * w, 1.5 * w, -1, 0.12 * w, 0)], lin=[0], mode=KAHEN)
    # A walled path: two side lines and ties across both, measured along the
    # centre line so that the ties of both sides stay in step round bends.
    walled = [sline([part(LIN, 0, 0.12 * w, -1)], lin=[0], dir=RIGHT, length=0.6 * w),
              sline([part(LIN, 0, 0.12 * w, -1)], lin=[0], dir=LEFT, length=0.6 * w),
              sline([part(SPC, 0, 0.75 * w), part(VLN, 0, 0.12 * w, 0.5 * w, 90, 0), part(SPC, 0, 0.75 * w)],
                    rpt=[0, 1, 2], dir=RIGHT, length=0.6 * w, mode=KAHEN | C_CALC, rpt_len=1.5 * w),
              sline([part(SPC, 0, 0.75 * w), part(VLN, 0, 0.12 * w, 0.5 * w, 270, 0), part(SPC, 0, 0.75 * w)],
                    rpt=[0, 1, 2], dir=LEFT, length=0.6 * w, mode=KAHEN | C_CALC, rpt_len=1.5 * w)]
    # A rock cliff: teeth pushed clear of each other round sharp bends.
    rock = [sline([part(LIN, 0, 0.15 * w, -1)], lin=[0]),
            sline([part(TRI, 0, 0.6 * w, 1.2 * w, -0.1, 0, 2), part(SPC, 0, 0.8 * w)],
                  rpt=[0, 1], mode=0, rpt_len=0.8 * w, chk=CHK_GROUPS)]
    return [
        symdef(10200, "実線 0.1", [solid]),
        symdef(10201, "破線 0.1", [dashed]),
        symdef(10202, "一点鎖線", [dash_dot]),
        symdef(10210, "送電線", power),
        symdef(10220, "鉄道", railway),
        symdef(10230, "土堤", embankment),
        symdef(10240, "崖", cliff, color=0x003399),
        symdef(10250, "さく", fence),
        symdef(10260, "波線", [wavy], color=0x996600),
        symdef(10261, "ジグザグ線", [zigzag]),
        symdef(10270, "石垣道", walled),
        symdef(10280, "岩崖", rock, color=0x003399),
    ]


# Part function codes of point lists.
P_OFF, P_LIN, P_CIR, P_TRI, P_BOX, P_SWV, P_CLN = 1, 11, 14, 15, 16, 17, 21
# Masks under point symbols: the frame filled (RCT), the elements grown (ORG).
MASK_RCT, MASK_ORG = 0x2, 0x4


def pointdef(attr, name, parts, color=0, dxy=(0, 0), mat=0, mask=0, mask_width=(0, 0)):
    record = struct.pack("<ii", 1, attr) + text(name, 64) + struct.pack("<IIi4xi4x", color, 0xFFFFFF, 0, len(parts))
    record += struct.pack("<4d2d2iiI2d", 0, 0, 0, 0, dxy[0], dxy[1], 0, 0, mat, mask, *mask_width)
    assert len(record) == 176
    return record + b"".join(parts)


def point_symbols():
    return [
        # A triangulation point: a triangle outline with a dot at its centre.
        pointdef(20100, "三角点", [part(P_TRI, 0, 3.0, 2.6, 0.2), part(P_CIR, 0, 0.25, -0.1)]),
        # A bench mark: a square outline round a dot.
        pointdef(20110, "水準点", [part(P_BOX, 0, 2.4, 2.4, 0.2), part(P_CIR, 0, 0.3, -0.1)]),
        # A control point: a circle with four short spokes.
        pointdef(20120, "基準点", [part(P_CIR, 0, 1.0, 0.15), part(P_CLN, 0, 1.0, 0.15, 0.6, 90, 0)]),
        # A broadleaf tree: a circle on a short stem.
        pointdef(20130, "広葉樹", [part(P_LIN, 0, 0.15, 1.0, 270), part(P_OFF, 0, 0, 1.0),
                                  part(P_CIR, 0, 0.8, 0.15)]),
        # A spot height: a dot on a white frame 0.5 mm wider than the dot.
        pointdef(20140, "標高点", [part(P_CIR, 0, 0.4, -0.1)], mask=MASK_RCT, mask_width=(0.5, 0)),
        # A spring: a ring with a short wave, every element on a 0.4 mm white outline.
        pointdef(20150, "湧水", [part(P_CIR, 0, 0.7, 0.15), part(P_SWV, 0, 0.5, 1.0, 1.6, 0.12, 0, 0)],
                 mask=MASK_ORG, mask_width=(0, 0.4)),
    ]


def polygon_symbols():
    return [
        # Waste land: tufts of three short strokes on a staggered grid of 4 mm.
        pointdef(30100, "荒地", [part(P_LIN, 0, 0.12, 0.8, 90), part(P_LIN, 0, 0.12, 0.7, 60),
                                part(P_LIN, 0, 0.12, 0.7, 120)], dxy=(4.0, 4.0), mat=1),
        # Paddy field: short bars on a square grid of 3 mm.
        pointdef(30110, "田", [part(P_OFF, 0, -0.5, 0), part(P_LIN, 0, 0.15, 1.0, 0)], dxy=(3.0, 3.0), mat=0),
    ]


def build():
    lists = [
        symlist(2, "公共測量 1/1000 線記号", ARC, arc_symbols(1.0)),
        symlist(1, "公共測量 1/500 線記号", ARC, arc_symbols(1.0)),
        symlist(3, "公共測量 1/2500 線記号", ARC, arc_symbols(1.0)),
        symlist(2, "公共測量 1/1000 点記号", PNT, point_symbols()),
        symlist(2, "公共測量 1/1000 面記号", 0x40000000, polygon_symbols()),
    ]
    header = text(SIGNATURE.decode(), 128) + struct.pack("<i", len(lists))
    offsets, at = [], 752
    for body in lists:
        offsets.append(at)
        at += len(body)
    header += struct.pack("<155i", *(offsets + [0] * (155 - len(offsets))))
    assert len(header) == 752
    return header + b"".join(lists)


if __name__ == "__main__":
    out = Path(__file__).resolve().parent.parent / "resources" / "VoVivede-CPZ" / "DM_SYMBOL"
    out.write_bytes(zlib.compress(build(), 9))
    print(out, file=sys.stderr)
