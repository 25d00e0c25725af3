#!/usr/bin/python3
# Pictures placed by world files, for every system the record holds of
# tests/crs/japan_crs_sweep.py (run it with "prj" into the same folder
# first): gdal_translate writes each as a TIFF without GeoTIFF keys (.tfw),
# and with .tifw, a PNG (.wld, as GDAL names it) and a JPEG (.jgw), and PIL a
# PNG (.pgw); each stands in four folders:
#   gdal/  with the system's .prj in GDAL's WKT 1
#   esri/  with the system's .prj in ESRI's WKT 1
#   code/  without a .prj (the test names the code in the setting WorldFileEPSG)
#   bare/  without a .prj
# a transverse Mercator of its own offsets with TOWGS84 on the Tokyo datum
# (own/), JGD2011 degrees counted from Ferro (ferro/), and systems the
# record does not hold with their .prj (foreign/). OUT/pictures.txt, one line a picture:
#   folder/file|key|ulx uly lrx lry|lon0 lat0 lon1 lat1 lon2 lat2 lon3 lat3
# with gdalinfo's upper-left and lower-right corners in the system's
# coordinates and, for Web and World Mercator, Ferro and the own projection, the four corners
# (lower left, upper left, upper right, lower right) as longitude and
# latitude (pyproj: WGS 84, resp. JGD2000 by the text's TOWGS84), else 0s.
import os
import shutil
import sys
import warnings

from osgeo import gdal, osr
from PIL import Image
from pyproj import CRS, Transformer

warnings.simplefilter("ignore")
gdal.UseExceptions()
gdal.PushErrorHandler("CPLQuietErrorHandler")

WIDTH, HEIGHT = 20, 10
OWN_TM = ('PROJCS["Tokyo own TM",GEOGCS["Tokyo",DATUM["Tokyo",SPHEROID["Bessel 1841",6377397.155,299.1528128],'
          'TOWGS84[-146.414,507.337,680.507,0,0,0,0]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],'
          'PROJECTION["Transverse_Mercator"],PARAMETER["latitude_of_origin",35],PARAMETER["central_meridian",139.25],'
          'PARAMETER["scale_factor",0.9996],PARAMETER["false_easting",200000],PARAMETER["false_northing",100000],'
          'UNIT["metre",1]]')


def source(folder, x, y, step, wkt):
    ds = gdal.GetDriverByName("MEM").Create("", WIDTH, HEIGHT, 3, gdal.GDT_Byte)
    for band in range(3):
        ds.GetRasterBand(band + 1).Fill(40 * band + 20)
    ds.SetGeoTransform((x, step, 0, y, 0, -step))
    if wkt:
        ds.SetProjection(wkt)
    return ds


def corners(path):
    # gdalinfo's corners at full precision: its geotransform of the picture.
    ds = gdal.Open(path)
    x, a, b, y, d, e = ds.GetGeoTransform()
    w, h = ds.RasterXSize, ds.RasterYSize
    return x, y, x + w * a + h * b, y + w * d + h * e


def write_pictures(out, folder, key, x, y, step, wkt, prj_text, lon_lat_of):
    os.makedirs(os.path.join(out, folder), exist_ok=True)
    lines = []
    base = os.path.join(out, folder, key)
    src = source(folder, x, y, step, wkt)
    made = []
    gdal.Translate(base + ".tif", src, format="GTiff", creationOptions=["TFW=YES", "PROFILE=BASELINE"])
    made.append(key + ".tif")
    shutil.copy(base + ".tif", base + "_t.tif")
    shutil.copy(base + ".tfw", base + "_t.tifw")
    made.append(key + "_t.tif")
    # GDAL names the world file of a PNG or JPEG .wld.
    gdal.Translate(base + ".png", src, format="PNG", creationOptions=["WORLDFILE=YES"])
    made.append(key + ".png")
    gdal.Translate(base + "_j.jpg", src, format="JPEG", creationOptions=["WORLDFILE=YES"])
    os.replace(base + "_j.wld", base + "_j.jgw")
    made.append(key + "_j.jpg")
    # PIL's PNG with the same world file named .pgw.
    Image.new("RGB", (WIDTH, HEIGHT), (90, 120, 30)).save(base + "_pil.png")
    shutil.copy(base + ".wld", base + "_pil.pgw")
    made.append(key + "_pil.png")
    for name in made:
        path = os.path.join(out, folder, name)
        ulx, uly, lrx, lry = corners(path)
        if os.path.exists(path + ".aux.xml"):
            os.remove(path + ".aux.xml")
        degrees = [0.0] * 8
        if lon_lat_of:
            points = [(ulx, lry), (ulx, uly), (lrx, uly), (lrx, lry)]
            degrees = [v for p in points for v in lon_lat_of(*p)]
        if prj_text:
            stem = os.path.splitext(path)[0]
            with open(stem + ".prj", "w") as f:
                f.write(prj_text)
        lines.append("%s/%s|%s|%.12f %.12f %.12f %.12f|%s" % (folder, name, key, ulx, uly, lrx, lry,
                                                         " ".join("%.12f" % v for v in degrees)))
    return lines


def main():
    out = sys.argv[1]
    lines = []
    with open(os.path.join(out, "systems.txt")) as f:
        systems = [l.rstrip("\n").split("|") for l in f if l.strip()]
    for fields in systems:
        key, kind, held = fields[0], fields[2], fields[4]
        if held != "1" or kind not in ("geographic", "projected"):
            continue
        x, y = [float(v) for v in fields[7].split()]
        step = 10.0 if kind == "projected" else 0.0001
        srs = osr.SpatialReference()
        srs.SetFromUserInput("EPSG:" + key)
        wkt = srs.ExportToWkt()
        lon_lat_of = None
        if key in ("3857", "3395"):
            to = Transformer.from_crs(CRS.from_epsg(int(key)), CRS.from_epsg(4326), always_xy=True)
            lon_lat_of = lambda a, b, to=to: to.transform(a, b)
        for folder in ("gdal", "esri", "code", "bare"):
            prj = None
            if folder in ("gdal", "esri"):
                path = os.path.join(out, "%s_%s.prj" % (key, folder))
                if not os.path.exists(path):
                    continue
                with open(path) as f:
                    prj = f.read()
            lines += write_pictures(out, folder, key, x, y, step, wkt if folder in ("gdal", "esri") else None, prj,
                                    lon_lat_of)
    # Systems the record does not hold, with their .prj: not placed.
    foreign = [f for f in systems if f[4] == "0" and f[2] == "projected"][:8]
    for fields in foreign:
        key = fields[0]
        path = os.path.join(out, "%s_gdal.prj" % key)
        if not os.path.exists(path):
            continue
        with open(path) as f:
            prj = f.read()
        x, y = [float(v) for v in fields[7].split()]
        lines += write_pictures(out, "foreign", key, x, y, 10.0, None, prj, None)
    # JGD2011 degrees counted from Ferro.
    ferro = -17.666666666667
    wkt = ('GEOGCS["JGD2011 (Ferro)",DATUM["Japanese_Geodetic_Datum_2011",SPHEROID["GRS 1980",6378137,298.257222101]],'
           'PRIMEM["Ferro",%r],UNIT["degree",0.0174532925199433]]' % ferro)
    to_greenwich = Transformer.from_crs(CRS.from_wkt(wkt), CRS.from_epsg(6668), always_xy=True)
    lines += write_pictures(out, "ferro", "ferro", 139.7 - ferro, 35.9, 0.0001, None, wkt,
                            lambda a, b: to_greenwich.transform(a, b))
    own = CRS.from_wkt(OWN_TM)
    to = Transformer.from_crs(own, CRS.from_epsg(4612), always_xy=True)
    lines += write_pictures(out, "own", "owntm", 210000.0, 95000.0, 10.0, OWN_TM, OWN_TM,
                            lambda a, b: to.transform(a, b))
    with open(os.path.join(out, "pictures.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


main()
