#!/usr/bin/env python3
"""Outside tools for the PDF tests: GeoPDFs made by GDAL and what GDAL, PROJ
and poppler say about PDFs.

  pdf_peers.py make OUT.pdf SRS ULX ULY LRX LRY WIDTH HEIGHT [CREATION_OPTION...]
      a gradient picture (red along x, green along y, blue their mix) as a
      GeoTIFF in SRS over the corners, turned into OUT.pdf by gdal_translate
      -of PDF at 72 dpi (one pixel a point) with the creation options given;
      the GeoTIFF is kept beside it as OUT.pdf.tif; an empty SRS places nothing
  pdf_peers.py corners PDF
      the four corners gdalinfo gives (lower-left, upper-left, upper-right,
      lower-right) in the file's system, then through cs2cs in longitude and
      latitude on the file's own ellipsoid: 16 numbers on one line
  pdf_peers.py size PDF
      the page width and height in points pdfinfo gives
"""
import json
import os
import re
import subprocess
import sys
import tempfile


def run(*args, text=True):
    return subprocess.run(args, check=True, capture_output=True, text=text).stdout


def make(out, srs, ulx, uly, lrx, lry, width, height, options):
    width, height = int(width), int(height)
    with tempfile.TemporaryDirectory() as folder:
        ppm = os.path.join(folder, "page.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (width, height))
            row = bytearray()
            for y in range(height):
                for x in range(width):
                    r = x * 255 // max(1, width - 1)
                    g = y * 255 // max(1, height - 1)
                    row += bytes((r, g, (r + g) // 2))
            f.write(bytes(row))
        tif = out + ".tif"
        place = ["-a_srs", srs, "-a_ullr", ulx, uly, lrx, lry] if srs else []
        run("gdal_translate", "-q", "-of", "GTiff", *place, ppm, tif)
        command = ["gdal_translate", "-q", "-of", "PDF", "-co", "DPI=72"]
        for option in options:
            command += ["-co", option]
        run(*command, tif, out)


def corners(pdf):
    info = json.loads(run("gdalinfo", "-json", pdf))
    cc = info["cornerCoordinates"]
    native = [cc["lowerLeft"], cc["upperLeft"], cc["upperRight"], cc["lowerRight"]]
    proj4 = run("gdalsrsinfo", "-o", "proj4", pdf).strip().strip("'")
    ellps = re.search(r"\+ellps=(\S+)", proj4)
    target = "+proj=longlat +ellps=" + (ellps.group(1) if ellps else "GRS80") + " +no_defs"
    if "+proj=longlat" in proj4:
        degrees = native
    else:
        points = "".join("%.6f %.6f\n" % (p[0], p[1]) for p in native)
        out = subprocess.run(["cs2cs", "-f", "%.12f"] + proj4.split() + ["+to"] + target.split(),
                             input=points, check=True, capture_output=True, text=True).stdout
        degrees = [[float(v) for v in line.split()[:2]] for line in out.strip().splitlines()]
    print(" ".join("%.12f %.12f" % (p[0], p[1]) for p in native + degrees))


def size(pdf):
    match = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", run("pdfinfo", pdf))
    print(match.group(1), match.group(2))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(*sys.argv[2:10], sys.argv[10:])
    elif command == "corners":
        corners(sys.argv[2])
    elif command == "size":
        size(sys.argv[2])
