#!/usr/bin/python3
# Writes a DXF drawing of every entity kind the reader takes: python3 dxf_ezdxf_sample.py OUT.dxf
import sys
import ezdxf

doc = ezdxf.new("R2013")
doc.header["$TEXTSIZE"] = 2.5
for name, colour in (("POINTS", 1), ("LINES", 2), ("BULGES", 3), ("CURVES", 4), ("MESH", 5), ("AREAS", 6),
                     ("TEXTS", 7), ("BLOCKS", 8)):
    doc.layers.add(name, color=colour)
doc.linetypes.add("MYDASH", pattern=[0.75, 0.5, -0.25], description="my dash")
msp = doc.modelspace()

msp.add_point((10.125, 20.25, 1.5), dxfattribs={"layer": "POINTS"})
msp.add_point((-3.5, 7.75), dxfattribs={"layer": "POINTS"})

msp.add_line((0, 0), (100.5, 50.25), dxfattribs={"layer": "LINES", "linetype": "MYDASH"})
msp.add_line((1.0000000001, 2), (3, 4.000000007), dxfattribs={"layer": "LINES", "lineweight": 25})
msp.add_lwpolyline([(0, 10), (10, 10), (10, 20), (0, 20)], close=True,
                   dxfattribs={"layer": "LINES", "const_width": 0.5})
msp.add_lwpolyline([(0, 30), (5, 35), (10, 30)], dxfattribs={"layer": "LINES"})
msp.add_line((0, 60), (100, 60), dxfattribs={"layer": "LINES", "color": 1})

msp.add_lwpolyline([(0, 0, 0, 0, 0), (10, 0, 0, 0, 1), (20, 0, 0, 0, 0), (30, 0, 0, 0, 0)],
                   format="xyseb", dxfattribs={"layer": "BULGES"})
pl = msp.add_polyline2d([(40, 0), (50, 0), (50, 10)], dxfattribs={"layer": "BULGES"})
pl.vertices[0].dxf.bulge = 0.5

msp.add_circle((200, 200), 10, dxfattribs={"layer": "CURVES", "color": 3})
msp.add_arc((250, 200), 5, 350, 10, dxfattribs={"layer": "CURVES"})
msp.add_ellipse((300, 200), major_axis=(20, 10), ratio=0.5, dxfattribs={"layer": "CURVES"})
msp.add_open_spline([(400, 200), (410, 220), (420, 190), (430, 210), (440, 200)], dxfattribs={"layer": "CURVES"})

mesh = msp.add_polyface(dxfattribs={"layer": "MESH", "color": 3})
mesh.append_face([(500, 0, 0), (510, 0, 0), (510, 10, 0), (500, 10, 0)])
mesh.append_face([(510, 0, 0), (520, 0, 0), (520, 10, 0), (510, 10, 0)])

hatch = msp.add_hatch(color=2, dxfattribs={"layer": "AREAS"})
hatch.paths.add_polyline_path([(600, 0), (620, 0), (620, 20), (600, 20)], is_closed=True)
hatch2 = msp.add_hatch(color=4, dxfattribs={"layer": "AREAS"})
edges = hatch2.paths.add_edge_path()
edges.add_line((700, 0), (720, 0))
edges.add_line((720, 0), (720, 20))
edges.add_line((720, 20), (700, 20))
edges.add_line((700, 20), (700, 0))

msp.add_text("測点 No.1", dxfattribs={"layer": "TEXTS", "height": 3.5, "rotation": 30}).set_placement((800, 0))
msp.add_text("ABC", dxfattribs={"layer": "TEXTS", "height": 2.0}).set_placement((800, 10))
msp.add_mtext("{\\fArial|b0|i0;境界\\P杭}", dxfattribs={"layer": "TEXTS", "char_height": 2.5, "insert": (800, 20)})

inner = doc.blocks.new("INNER")
inner.add_line((0, 0), (1, 0))
inner.add_circle((0, 0), 0.5)
outer = doc.blocks.new("OUTER", base_point=(1, 1))
outer.add_line((1, 1), (3, 1))
outer.add_blockref("INNER", (2, 2), dxfattribs={"rotation": 90})
outer.add_attdef("TAG1", (1, 0), dxfattribs={"height": 1})
ref = msp.add_blockref("OUTER", (900, 0), dxfattribs={"layer": "BLOCKS", "xscale": 2, "yscale": 2})
ref.add_attrib("TAG1", "属性値", (900, -2), dxfattribs={"height": 1})

doc.saveas(sys.argv[1])
