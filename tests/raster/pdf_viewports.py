#!/usr/bin/env python3
"""GeoPDF pages of one to three viewports in every order, with the page
corners GDAL reads back.

A 600 x 400 point page holds a map viewport over most of the page and up to
two insets (small boxes near its corners, each georeferenced elsewhere in
zone IX of JGD2011, EPSG:6677); `gdal_create -of PDF` writes each order of
the viewports through a composition file. `gdalinfo -json` gives the page's
corner coordinates; `cs2cs` turns them into longitude and latitude (JGD2011).

Usage: pdf_viewports.py FOLDER
Prints one line a file: the PDF's path, the order of its viewports, then the
corners lower-left, upper-left, upper-right, lower-right as longitude and
latitude pairs.
"""
import itertools
import json
import os
import subprocess
import sys

# name: page box (x1, y1, x2, y2 in points) and the map point of its lower
# left corner, metres a point.
VIEWPORTS = {
    "map": ((20, 20, 580, 380), (-20000.0, 30000.0), 1.0),
    "inset": ((420, 260, 580, 380), (-5000.0, 30000.0), 10.0),
    "legend": ((20, 20, 140, 100), (12000.0, 41000.0), 4.0),
}


def georeferencing(name):
    (x1, y1, x2, y2), (gx, gy), step = VIEWPORTS[name]
    points = "".join('<ControlPoint x="%d" y="%d" GeoX="%.3f" GeoY="%.3f"/>' %
                     (x, y, gx + (x - x1) * step, gy + (y - y1) * step)
                     for x, y in ((x1, y1), (x1, y2), (x2, y2), (x2, y1)))
    return ('<Georeferencing id="%s"><SRS>EPSG:6677</SRS><BoundingBox x1="%d" y1="%d" x2="%d" y2="%d"/>%s'
            "</Georeferencing>" % (name, x1, y1, x2, y2, points))


def main():
    folder = sys.argv[1]
    orders = [("map",)]
    orders += list(itertools.permutations(("map", "inset")))
    orders += list(itertools.permutations(("map", "inset", "legend")))
    rows = []
    for i, order in enumerate(orders):
        pdf = os.path.join(folder, "vp%02d.pdf" % i)
        composition = os.path.join(folder, "vp%02d.xml" % i)
        with open(composition, "w") as out:
            out.write("<PDFComposition><Page><DPI>72</DPI><Width>600</Width><Height>400</Height>%s"
                      "<Content></Content></Page></PDFComposition>" % "".join(georeferencing(n) for n in order))
        subprocess.run(["gdal_create", "-q", "-of", "PDF", "-co", "COMPOSITION_FILE=" + composition, pdf], check=True)
        info = json.loads(subprocess.run(["gdalinfo", "-json", pdf], check=True, capture_output=True).stdout)
        c = info["cornerCoordinates"]
        rows.append((pdf, "-".join(order), [c["lowerLeft"], c["upperLeft"], c["upperRight"], c["lowerRight"]]))
    # EPSG:6677 takes northing first, EPSG:6668 answers latitude first.
    text = "".join("%.6f %.6f\n" % (p[1], p[0]) for row in rows for p in row[2])
    out = subprocess.run(["cs2cs", "-f", "%.12f", "EPSG:6677", "EPSG:6668"], input=text, check=True,
                         capture_output=True, text=True).stdout.split("\n")
    for k, (pdf, order, _) in enumerate(rows):
        corners = []
        for j in range(4):
            lat, lon = out[4 * k + j].split()[:2]
            corners += [lon, lat]
        print(pdf, order, " ".join(corners))


if __name__ == "__main__":
    main()
