#!/usr/bin/python3
# The coordinate systems users receive in Japan, written by GDAL: every EPSG
# system whose area of use touches Japan (pyproj's query_crs_info:
# geographic 2-D and 3-D, projected and compound), and compound systems of
# the Japanese horizontal systems with the JGD2000 and JGD2011 vertical
# heights and with heights in feet. Geocentric and vertical-only systems are
# no layer's system and are left out.
#
#   japan_crs_sweep.py OUT prj [SAMPLE]   OUT/<code>_gdal.prj, OUT/<code>_esri.prj
#   japan_crs_sweep.py OUT tif [SAMPLE]   OUT/<code>.tif (a 2 x 2 GeoTIFF)
#
# SAMPLE (default: all) draws that many systems with a fixed seed; the
# systems the record holds and the compound ones are always kept. OUT/systems.txt
# has one line a system:
#   key|name|kind|geographic|held|expect|lon lat|x y
# key names the files; kind is geographic, projected or compound; geographic
# the EPSG code of the horizontal part's 2-D geographic system (0 none);
# held 1 when the program's record holds the horizontal system; expect the
# EPSG code the system must be written back as (0 none); (lon, lat) a point
# of the area of use inside Japan on the horizontal part's geographic system
# and (x, y) that point in the horizontal part (pyproj, x then y). A GeoTIFF's
# upper-left corner is (x, y).
import os
import random
import sys
import warnings

from osgeo import gdal, osr
from pyproj import CRS, Transformer
from pyproj.aoi import AreaOfInterest
from pyproj.database import query_crs_info

warnings.simplefilter("ignore")
gdal.UseExceptions()
gdal.PushErrorHandler("CPLQuietErrorHandler")

JAPAN = (122.0, 20.0, 154.0, 46.0)
HELD_GEOGRAPHIC = {4301, 4612, 6668, 4326}
# The 3-D geographic systems of those datums.
GEOGRAPHIC_3D = {4979: 4326, 4947: 4612, 6667: 6668}
HORIZONTALS = [4301, 4612, 6668, 4326, 30169, 30161, 2451, 2443, 6677, 6680, 6687, 3094, 3099, 6690, 32654, 32652]
VERTICALS = [6694, 6695, 6360, 8050]


def held_code(code):
    return (30161 <= code <= 30179 or 2443 <= code <= 2461 or 6669 <= code <= 6687 or 3092 <= code <= 3101
            or 6688 <= code <= 6692 or 32601 <= code <= 32660 or 32701 <= code <= 32760)


def japan_point(crs):
    area = crs.area_of_use
    west, south, east, north = JAPAN
    if area is not None and area.west <= area.east:
        west, south = max(west, area.west), max(south, area.south)
        east, north = min(east, area.east), min(north, area.north)
        if west > east or south > north:
            west, south, east, north = area.west, area.south, area.east, area.north
    return (west + east) / 2, (south + north) / 2


def describe(key, crs, kind, name):
    horizontal = crs.sub_crs_list[0] if crs.is_compound else crs
    geodetic = horizontal.geodetic_crs
    code = horizontal.to_epsg() or 0
    geographic = 0
    if geodetic is not None:
        geographic = GEOGRAPHIC_3D.get(geodetic.to_epsg() or 0, geodetic.to_epsg() or 0)
        # The realisations of WGS 84 (G730 ... G2139, Transit) are WGS 84 to
        # the program; ITRF94 is its ITRF 1994 (code 1994 here).
        datum = geodetic.datum.name if geodetic.datum else ""
        if datum.startswith("World Geodetic System 1984"):
            geographic = 4326
        elif datum == "International Terrestrial Reference Frame 1994":
            geographic = 1994
    if horizontal.is_geographic:
        code = GEOGRAPHIC_3D.get(code, code)
    lon, lat = japan_point(horizontal)
    if horizontal.is_projected:
        to = Transformer.from_crs(geodetic.to_2d() if hasattr(geodetic, "to_2d") else geodetic, horizontal,
                                  always_xy=True)
        x, y = to.transform(lon, lat)
    else:
        x, y = lon, lat
    held = (geographic in HELD_GEOGRAPHIC and (code in HELD_GEOGRAPHIC or code in GEOGRAPHIC_3D.values()
                                               or held_code(code) or code in (3857, 3395)))
    expect = code if held and code not in (3395,) else 0
    return "%s|%s|%s|%d|%d|%d|%.12f %.12f|%.6f %.6f" % (key, name.replace("|", "/"), kind, geographic, held, expect,
                                                       lon, lat, x, y)


def systems():
    rows = query_crs_info(auth_name="EPSG", area_of_interest=AreaOfInterest(*JAPAN), contains=False)
    out = []
    for r in rows:
        kind = {"GEOGRAPHIC_2D_CRS": "geographic", "GEOGRAPHIC_3D_CRS": "geographic", "PROJECTED_CRS": "projected",
                "COMPOUND_CRS": "compound"}.get(r.type.name)
        if kind and not r.deprecated:
            out.append((r.code, "EPSG:" + r.code, kind, r.name))
    for h in HORIZONTALS:
        for v in VERTICALS:
            out.append(("%d+%d" % (h, v), "EPSG:%d+%d" % (h, v), "compound", ""))
    return out


def main():
    folder, what = sys.argv[1], sys.argv[2]
    sample = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    os.makedirs(folder, exist_ok=True)
    chosen = systems()
    if sample and len(chosen) > sample:
        kept = [s for s in chosen if s[2] == "compound" or (s[0].isdigit() and held_code(int(s[0])))
                or s[0] in ("4301", "4612", "6668", "4326", "4979", "4947", "6667")]
        rest = [s for s in chosen if s not in kept]
        random.Random(20261230).shuffle(rest)
        chosen = kept + rest[:max(0, sample - len(kept))]
    lines = []
    for key, text, kind, name in chosen:
        key = key.replace("+", "_")
        try:
            crs = CRS.from_user_input(text)
            srs = osr.SpatialReference()
            srs.SetFromUserInput(text)
            line = describe(key, crs, kind, name or crs.name)
        except Exception:
            continue
        wrote = False
        if what == "prj":
            for flavour, options in (("gdal", ["FORMAT=WKT1_GDAL"]), ("esri", ["FORMAT=WKT1_ESRI"])):
                try:
                    wkt = srs.ExportToWkt(options)
                except Exception:
                    continue
                if wkt:
                    with open(os.path.join(folder, "%s_%s.prj" % (key, flavour)), "w") as f:
                        f.write(wkt)
                    wrote = True
        else:
            x, y = [float(v) for v in line.split("|")[7].split()]
            horizontal = crs.sub_crs_list[0] if crs.is_compound else crs
            step = 10.0 if horizontal.is_projected else 0.0001
            try:
                ds = gdal.GetDriverByName("GTiff").Create(os.path.join(folder, key + ".tif"), 2, 2, 1, gdal.GDT_Byte)
                ds.SetGeoTransform((x, step, 0, y, 0, -step))
                ds.SetSpatialRef(srs)
                ds = None
                wrote = True
            except Exception:
                pass
        if wrote:
            lines.append(line)
    with open(os.path.join(folder, "systems.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


main()
