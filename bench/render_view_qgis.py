#!/usr/bin/python3
"""The peer of bench_render_view: QGIS's map renderer, in this process and
offscreen, drawing the benchmark's GeoPackage (layers "arcs" and "polygons",
field "code") with the renderer's class styles: arcs 1, 2, 3 in red, blue and
green lines 0.1 mm wide, polygons 10, 20, 30 filled green, blue and red
without outline, on white, 1 metre a pixel.

The layers are read into memory first, so that what is timed is the render
of a loaded project, as the renderer's is. Prints the first render's seconds
and the fastest of the further ones, and saves the last picture.

usage: render_view_qgis.py GPKG PNG X1 Y1 WIDTH HEIGHT [RUNS]
"""
import os
import sys
import time

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

from qgis.core import (QgsApplication, QgsCategorizedSymbolRenderer, QgsFeatureRequest, QgsFillSymbol,
                       QgsLineSymbol, QgsMapRendererSequentialJob, QgsMapSettings, QgsRectangle,
                       QgsRendererCategory, QgsVectorLayer)
from qgis.PyQt.QtCore import QSize
from qgis.PyQt.QtGui import QColor

ARC_COLOURS = {1: (220, 0, 0), 2: (0, 0, 230), 3: (0, 140, 0)}
POLYGON_COLOURS = {10: (0, 140, 0), 20: (0, 0, 230), 30: (220, 0, 0)}


def styled(layer, colours, line):
    categories = []
    for code, (r, g, b) in colours.items():
        if line:
            symbol = QgsLineSymbol.createSimple({"line_color": f"{r},{g},{b}", "line_width": "0.1",
                                                 "line_width_unit": "MM"})
        else:
            symbol = QgsFillSymbol.createSimple({"color": f"{r},{g},{b}", "outline_style": "no"})
        categories.append(QgsRendererCategory(code, symbol, str(code)))
    layer.setRenderer(QgsCategorizedSymbolRenderer("code", categories))
    return layer


def loaded_layer(gpkg, name):
    """The GeoPackage's layer read into memory, or None (with a message)."""
    source = QgsVectorLayer(f"{gpkg}|layername={name}", name, "ogr")
    if not source.isValid():
        print(f"cannot read layer {name}", file=sys.stderr)
        return None
    return source.materialize(QgsFeatureRequest())


def map_settings(layers, extent, width, height):
    """The map of the layers (the first on top) in their CRS over the extent,
    at 96 dpi on white."""
    settings = QgsMapSettings()
    settings.setLayers(layers)
    settings.setDestinationCrs(layers[-1].crs())
    settings.setExtent(extent)
    settings.setOutputSize(QSize(int(width), int(height)))
    settings.setOutputDpi(96)
    settings.setBackgroundColor(QColor(255, 255, 255))
    return settings


def timed_renders(settings, runs):
    """Renders the map settings runs + 1 times: the first render's seconds,
    the fastest of the further ones (the first's when there are none) and the
    last picture."""
    first = best = None
    image = None
    for run in range(runs + 1):
        job = QgsMapRendererSequentialJob(settings)
        start = time.perf_counter()
        job.start()
        job.waitForFinished()
        seconds = time.perf_counter() - start
        image = job.renderedImage()
        if run == 0:
            first = seconds
        elif best is None or seconds < best:
            best = seconds
    return first, best if best is not None else first, image


def main():
    gpkg, png = sys.argv[1], sys.argv[2]
    x1, y1, width, height = (float(v) for v in sys.argv[3:7])
    runs = int(sys.argv[7]) if len(sys.argv) > 7 else 3
    app = QgsApplication([], False)
    app.initQgis()
    layers = []
    for name in ("arcs", "polygons"):  # the arcs on top
        loaded = loaded_layer(gpkg, name)
        if loaded is None:
            return 1
        layers.append(styled(loaded, ARC_COLOURS if name == "arcs" else POLYGON_COLOURS, name == "arcs"))
    settings = map_settings(layers, QgsRectangle(x1, y1, x1 + width, y1 + height), width, height)
    first, best, image = timed_renders(settings, runs)
    image.save(png)
    print(f"{first:.6f} {best:.6f}", flush=True)
    return 0


if __name__ == "__main__":
    # QGIS 3.22's Python objects can crash the interpreter's own shutdown
    # after the map render: the process ends here once the result is out.
    code = main()
    sys.stderr.flush()
    os._exit(code)
