#!/usr/bin/env python3
"""GeoPDFs as GDAL writes them, with the page corners GDAL reads back.

For a sample (fixed seed) of margins 0..60 points (steps of 10), rotations
-90..180 degrees (steps of 5) and both encodings (ISO32000 and OGC_BP), a
small picture in zone IX of JGD2011 (EPSG:6677), turned by the rotation, is
written by `gdal_translate -of PDF`. `gdalinfo -json` gives the page's corner
coordinates; `cs2cs` turns them into longitude and latitude (JGD2011).

Usage: pdf_georef_sweep.py FOLDER COUNT
Prints one line a file: the PDF's path, margin, rotation, encoding, then the
corners lower-left, upper-left, upper-right, lower-right as longitude and
latitude pairs.
"""
import json
import math
import os
import random
import subprocess
import sys


def vrt(folder, name, rotation):
    """A 40 x 20 grey picture, 2 m pixels, turned by `rotation` degrees."""
    a = math.radians(rotation)
    size = 2.0
    gt = (-20000.0, size * math.cos(a), size * math.sin(a), 30000.0, size * math.sin(a), -size * math.cos(a))
    path = os.path.join(folder, name + ".vrt")
    with open(path, "w") as out:
        out.write('<VRTDataset rasterXSize="40" rasterYSize="20"><SRS>EPSG:6677</SRS>'
                  "<GeoTransform>%s</GeoTransform>"
                  '<VRTRasterBand dataType="Byte" band="1"><SimpleSource>'
                  '<SourceFilename relativeToVRT="1">grey.pgm</SourceFilename><SourceBand>1</SourceBand>'
                  "</SimpleSource></VRTRasterBand></VRTDataset>" % ",".join("%.17g" % v for v in gt))
    return path


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    with open(os.path.join(folder, "grey.pgm"), "wb") as out:
        out.write(b"P5\n40 20\n255\n" + bytes((x * 6) % 256 for x in range(800)))
    product = [(m, r, e) for m in range(0, 61, 10) for r in range(-90, 181, 5) for e in ("ISO32000", "OGC_BP")]
    # The cases the faults were found on are always there.
    fixed = [(40, 0, "ISO32000"), (0, 45, "ISO32000"), (0, 90, "ISO32000"), (0, 0, "OGC_BP"), (40, 60, "OGC_BP")]
    rest = [c for c in product if c not in fixed]
    cases = fixed + random.Random(106).sample(rest, max(0, count - len(fixed)))
    rows = []
    for i, (margin, rotation, encoding) in enumerate(cases):
        name = "case%03d" % i
        pdf = os.path.join(folder, name + ".pdf")
        subprocess.run(["gdal_translate", "-q", "-of", "PDF", "-co", "MARGIN=%d" % margin,
                        "-co", "GEO_ENCODING=" + encoding, vrt(folder, name, rotation), pdf], check=True)
        info = json.loads(subprocess.run(["gdalinfo", "-json", pdf], check=True, capture_output=True).stdout)
        c = info["cornerCoordinates"]
        rows.append((pdf, margin, rotation, encoding,
                     [c["lowerLeft"], c["upperLeft"], c["upperRight"], c["lowerRight"]]))
    # EPSG:6677 takes northing first, EPSG:6668 answers latitude first.
    text = "".join("%.6f %.6f\n" % (p[1], p[0]) for row in rows for p in row[4])
    out = subprocess.run(["cs2cs", "-f", "%.12f", "EPSG:6677", "EPSG:6668"], input=text, check=True,
                         capture_output=True, text=True).stdout.split("\n")
    for k, (pdf, margin, rotation, encoding, _) in enumerate(rows):
        corners = []
        for j in range(4):
            lat, lon = out[4 * k + j].split()[:2]
            corners += [lon, lat]
        print(pdf, margin, rotation, encoding, " ".join(corners))


if __name__ == "__main__":
    main()
