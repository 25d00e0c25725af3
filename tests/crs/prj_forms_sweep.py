#!/usr/bin/python3
# Every form in which pyproj writes a coordinate-system text, for the
# geographic and projected systems of japan_crs_sweep.py (run it first into
# the same folder), and systems on the Tokyo and JGD2011 datums counted from
# every prime meridian EPSG lists.
#
#   prj_forms_sweep.py OUT
#
# OUT/forms/<key>_<form>.prj for the forms of forms() below: each WKT
# version compact and pretty, blanks around brackets and commas, tabs and
# CRLF, key words in small letters, and PROJJSON; a form pyproj cannot
# write for a system is left out.
# OUT/prime.txt, one line a system of another prime meridian:
#   key|meridian|degrees east of Greenwich|geographic or projected|expect|lon lat|x y
# with OUT/forms/<key>_<form>.prj as above; expect the EPSG code of the same
# system counted from Greenwich (0 none), (lon, lat) a Greenwich point and
# (x, y) that point in the system (pyproj, longitude counted from its
# meridian for a geographic one).
import math
import os
import re
import sys
import warnings

from pyproj import CRS, Transformer
from pyproj.crs.datum import PrimeMeridian
from pyproj.database import get_codes
from pyproj.enums import WktVersion

warnings.simplefilter("ignore")

VERSIONS = {"wkt1gdal": WktVersion.WKT1_GDAL, "wkt1esri": WktVersion.WKT1_ESRI, "wkt2015": WktVersion.WKT2_2015,
            "wkt2019": WktVersion.WKT2_2019}


def spaced(text):
    # Blanks around every bracket and comma outside quoted texts.
    out, quoted = [], False
    for c in text:
        if c == '"':
            quoted = not quoted
        if not quoted and c in "[](),":
            out.append(" %s " % c)
        else:
            out.append(c)
    return "".join(out)


def lower_keywords(text):
    # The key words in small letters (the grammar ignores their case).
    out, quoted = [], False
    for c in text:
        if c == '"':
            quoted = not quoted
        out.append(c if quoted else c.lower())
    return "".join(out)


def tabbed(text):
    # Indentation by tabs, CRLF line ends and a blank after each comma.
    lines = [re.sub(r"^( {4})+", lambda m: "\t" * (len(m.group(0)) // 4), l) for l in text.split("\n")]
    return "\r\n".join(l.replace('",', '", ') for l in lines) + "\r\n"


def forms(crs):
    out = {}
    for name, version in VERSIONS.items():
        for pretty in (False, True):
            try:
                text = crs.to_wkt(version, pretty=pretty)
            except Exception:
                text = None
            if text:
                out["%s_%s" % (name, "pretty" if pretty else "compact")] = text
    if "wkt1gdal_compact" in out:
        out["wkt1gdal_spaced"] = spaced(out["wkt1gdal_compact"])
    if "wkt1esri_compact" in out:
        out["wkt1esri_spaced"] = spaced(out["wkt1esri_compact"])
    if "wkt2019_pretty" in out:
        out["wkt2019_tabbed"] = tabbed(out["wkt2019_pretty"])
    if "wkt2019_compact" in out:
        out["wkt2019_spaced"] = spaced(out["wkt2019_compact"])
        out["wkt2019_lower"] = lower_keywords(out["wkt2019_compact"])
    if "wkt1gdal_compact" in out:
        out["wkt1gdal_lower"] = lower_keywords(out["wkt1gdal_compact"])
    if "wkt1gdal_pretty" in out:
        out["wkt1gdal_tabbed"] = tabbed(out["wkt1gdal_pretty"])
    try:
        out["json_pretty"] = crs.to_json(pretty=True)
        out["json_compact"] = crs.to_json()
    except Exception:
        pass
    return out


def write(folder, key, crs):
    for form, text in forms(crs).items():
        with open(os.path.join(folder, "%s_%s.prj" % (key, form)), "w", newline="") as f:
            f.write(text)


def prime_systems(folder):
    lines = []
    datums = {"tokyo": ('DATUM["Tokyo",SPHEROID["Bessel 1841",6377397.155,299.1528128],'
                        'TOWGS84[-146.414,507.337,680.507,0,0,0,0]]', 4301, 30169),
              "jgd2011": ('DATUM["Japanese_Geodetic_Datum_2011",SPHEROID["GRS 1980",6378137,298.257222101]]', 6668,
                          6677)}
    for code in sorted(get_codes("EPSG", "PRIME_MERIDIAN")):
        pm = PrimeMeridian.from_epsg(code)
        # Degrees east of Greenwich, whatever unit EPSG gives it in.
        longitude = round(pm.longitude * pm.unit_conversion_factor * 180 / math.pi, 12)
        if longitude == 0:
            continue
        for dname, (datum, geographic, zoned) in datums.items():
            geog = 'GEOGCS["%s (%s)",%s,PRIMEM["%s",%r],UNIT["degree",0.0174532925199433]]' % (
                dname, pm.name, datum, pm.name, longitude)
            lon, lat = 139.7, 35.9
            key = "pm%s_%s_geog" % (code, dname)
            crs = CRS.from_wkt(geog)
            write(folder, key, crs)
            lines.append("%s|%s|%.12f|geographic|%d|%.12f %.12f|%.12f %.12f" % (
                key, pm.name, longitude, geographic, lon, lat, lon - longitude, lat))
            proj = ('PROJCS["%s (%s) / zone IX",%s,PROJECTION["Transverse_Mercator"],'
                    'PARAMETER["latitude_of_origin",36],PARAMETER["central_meridian",%r],'
                    'PARAMETER["scale_factor",0.9999],PARAMETER["false_easting",0],'
                    'PARAMETER["false_northing",0],UNIT["metre",1]]' % (dname, pm.name, geog,
                                                                         139 + 50 / 60.0 - longitude))
            crs = CRS.from_wkt(proj)
            x, y = Transformer.from_crs(crs.geodetic_crs, crs, always_xy=True).transform(lon - longitude, lat)
            key = "pm%s_%s_proj" % (code, dname)
            write(folder, key, crs)
            lines.append("%s|%s|%.12f|projected|%d|%.12f %.12f|%.6f %.6f" % (key, pm.name, longitude, zoned, lon,
                                                                              lat, x, y))
    with open(os.path.join(folder, "..", "prime.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    folder = sys.argv[1]
    out = os.path.join(folder, "forms")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(folder, "systems.txt")) as f:
        for line in f:
            fields = line.rstrip("\n").split("|")
            if len(fields) != 8 or fields[2] not in ("geographic", "projected"):
                continue
            try:
                crs = CRS.from_user_input("EPSG:" + fields[0])
            except Exception:
                continue
            write(out, fields[0], crs)
    prime_systems(out)


main()
