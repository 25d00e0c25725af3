#!/usr/bin/python3
"""The peer of bench_render_city: QGIS's map renderer, offscreen, drawing the
benchmark's city GeoPackage (layers "buildings", "roads" and "places", field
"name") with the renderer's styles: buildings filled without outline, roads
as grey lines 0.5 mm wide with their names curved along them, places as a
circle and cross 2.5 mm wide with their names below right of them; texts 12 pixels of
DejaVu Sans, every label shown (no collision removal, as the renderer writes
them all). Anti-aliased or not, as asked.

The layers are read into memory first, so that what is timed is the render
of a loaded project (labelling included). Prints "city", the first render's
seconds and the fastest of the further ones, and saves the last picture.

usage: render_city_qgis.py GPKG PNG X1 Y1 X2 Y2 WIDTH HEIGHT ANTIALIAS [RUNS]
"""
import os
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qgis.core import (QgsApplication, QgsFillSymbol, QgsLineSymbol, QgsMapSettings, QgsMarkerSymbol,
                       QgsPalLayerSettings, QgsRectangle, QgsSimpleMarkerSymbolLayer, QgsSingleSymbolRenderer,
                       QgsTextFormat, QgsUnitTypes, QgsVectorLayerSimpleLabeling)
from qgis.PyQt.QtGui import QColor, QFont

from render_view_qgis import loaded_layer, map_settings, timed_renders

BUILDING = "217,208,201"
ROAD = "150,150,150"
ROAD_TEXT = (40, 40, 40)
PLACE = "200,0,0"
PLACE_TEXT = (0, 0, 160)
TEXT_PIXELS = 12
MARK_PIXELS = 2.5 / 25.4 * 96


def labels(layer, colour, placement):
    text = QgsTextFormat()
    text.setFont(QFont("DejaVu Sans"))
    text.setSize(TEXT_PIXELS)
    text.setSizeUnit(QgsUnitTypes.RenderPixels)
    text.setColor(QColor(*colour))
    settings = QgsPalLayerSettings()
    settings.fieldName = "name"
    settings.setFormat(text)
    settings.placement = placement
    settings.displayAll = True
    if placement == QgsPalLayerSettings.Curved:
        settings.placementFlags = QgsPalLayerSettings.OnLine
        # The renderer writes each name in its road's own direction.
        settings.upsidedownLabels = QgsPalLayerSettings.ShowAll
    else:
        # The renderer's place label: its top left corner just right of the mark.
        settings.quadOffset = QgsPalLayerSettings.QuadrantBelowRight
        settings.xOffset = MARK_PIXELS / 2
        settings.offsetUnits = QgsUnitTypes.RenderPixels
    layer.setLabeling(QgsVectorLayerSimpleLabeling(settings))
    layer.setLabelsEnabled(True)


def styled(name, layer):
    if name == "buildings":
        symbol = QgsFillSymbol.createSimple({"color": BUILDING, "outline_style": "no"})
    elif name == "roads":
        symbol = QgsLineSymbol.createSimple({"line_color": ROAD, "line_width": "0.5", "line_width_unit": "MM"})
        labels(layer, ROAD_TEXT, QgsPalLayerSettings.Curved)
    else:
        mark = {"color": "0,0,0,0", "outline_color": PLACE, "outline_width": "0.26", "outline_width_unit": "MM",
                "size": "2.5", "size_unit": "MM"}
        symbol = QgsMarkerSymbol.createSimple(dict(mark, name="circle"))
        symbol.appendSymbolLayer(QgsSimpleMarkerSymbolLayer.create(dict(mark, name="cross2")))
        labels(layer, PLACE_TEXT, QgsPalLayerSettings.OverPoint)
    layer.setRenderer(QgsSingleSymbolRenderer(symbol))
    return layer


def main():
    gpkg, png = sys.argv[1], sys.argv[2]
    x1, y1, x2, y2, width, height = (float(v) for v in sys.argv[3:9])
    antialias = sys.argv[9] == "1"
    runs = int(sys.argv[10]) if len(sys.argv) > 10 else 3
    app = QgsApplication([], False)
    app.initQgis()
    layers = []
    for name in ("places", "roads", "buildings"):  # the first on top
        loaded = loaded_layer(gpkg, name)
        if loaded is None:
            return 1
        layers.append(styled(name, loaded))
    settings = map_settings(layers, QgsRectangle(x1, y1, x2, y2), width, height)
    settings.setFlag(QgsMapSettings.Antialiasing, antialias)
    first, best, image = timed_renders(settings, runs)
    image.save(png)
    print(f"city {first:.6f} {best:.6f}", flush=True)
    return 0


if __name__ == "__main__":
    # As in render_view_qgis.py: the process ends here once the result is out.
    code = main()
    sys.stderr.flush()
    os._exit(code)
