#!/bin/sh
# Writes the .prj texts (ogr2ogr -a_srs), the GeoTIFFs of one pixel
# (gdal_translate -a_srs) and the names projinfo gives, for every Japan plane
# zone of Tokyo, JGD2000 and JGD2011 and the UTM zones 51 to 56 north and
# south, into this folder. Run it from anywhere; it needs gdal-bin and
# proj-bin.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'x,y\n1,2\n' > "$work/p.csv"
printf 'P5 1 1 255\n\200' > "$work/a.pgm"
codes=""
for z in $(seq 1 19); do codes="$codes $((30160 + z)) $((2442 + z)) $((6668 + z))"; done
for z in 51 52 53 54 55; do codes="$codes $((3041 + z)) $((3046 + z)) $((6637 + z))"; done
for z in 51 52 53 54 55 56; do codes="$codes $((32600 + z)) $((32700 + z))"; done
: > "$here/names.txt"
for c in $codes; do
  rm -rf "$work/o"
  ogr2ogr -q -f "ESRI Shapefile" -a_srs "EPSG:$c" -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y "$work/o" "$work/p.csv"
  cp "$work/o/p.prj" "$here/EPSG_$c.prj"
  gdal_translate -q -of GTiff -a_srs "EPSG:$c" -a_ullr 1000 2000 1001 1999 "$work/a.pgm" "$here/EPSG_$c.tif"
  rm -f "$here/EPSG_$c.tif.aux.xml"
  name=$(projinfo -q -o WKT2_2019 "EPSG:$c" | head -1 | sed 's/^[A-Z]*\["\([^"]*\)".*/\1/')
  echo "$c|$name" >> "$here/names.txt"
done
