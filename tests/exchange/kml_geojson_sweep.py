#!/usr/bin/python3
"""Makes KML, KMZ and GeoJSON files the way other programs write them and
writes down what GDAL reads from each.

usage: kml_geojson_sweep.py OUT_DIR SEED

The files:
  - ogr2ogr -f GeoJSON (default, RFC7946, COORDINATE_PRECISION, WRITE_BBOX,
    ID_FIELD, -dim XYZ) of a source holding every geometry kind, 2-D and 3-D;
  - GeoJSON as a Python program writes it: every JSON value kind, every
    escape (ensure_ascii on and off, "\\/" and surrogate pairs written out),
    a root "crs" naming EPSG:4326 in its two forms or CRS84, a byte-order
    mark, fields whose kind changes from feature to feature;
  - ogr2ogr -f KML and -f LIBKML (.kml and .kmz) of such a source;
  - Google-Earth-style KML: nested folders, MultiGeometry, tabs and line
    breaks between and inside coordinate tuples, gx:Track and gx:MultiTrack
    with their "when"s (all "when"s first, or each beside its "gx:coord"),
    Data/value and SchemaData/SimpleData attributes.

For each file F it writes F.expect, GDAL's reading of F in the form the test
prints its own reading in (see kml_geojson_sweep_test.cpp), and appends
"F<TAB>kind" to cases.txt (kind: geojson, kml or kmz). Per-point times of a
track, which GDAL's KML readers do not give, come from GDAL's reading of a
GPX file of the same track points written beside the KML.
"""
import json
import math
import os
import random
import subprocess
import sys
import zipfile

from osgeo import gdal, ogr

gdal.UseExceptions()

OUT = sys.argv[1]
SEED = int(sys.argv[2])
rng = random.Random(SEED)
cases = []


# ---- The shared text form.

def esc(text):
    return (text.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r'))


def num(v):
    v = float(v)
    if v == int(v) and abs(v) < 2 ** 53:
        return '%d' % int(v)
    return '%.17g' % v


def coord(p):
    return '%.17g %.17g %.17g' % (p[0], p[1], p[2] if len(p) > 2 else 0.0)


def ring_text(g):
    return ','.join(coord(g.GetPoint(i)) for i in range(g.GetPointCount()))


def attrs_text(attrs):
    return ''.join('\t%s=%s' % (esc(name), value) for name, value in sorted(attrs.items()))


def flatten(geometry, out):
    """The geometry's parts as P, L and G items, and the kinds of the
    unions it makes (a multi-part geometry makes one per kind)."""
    t = ogr.GT_Flatten(geometry.GetGeometryType())
    if t == ogr.wkbPoint:
        out.append(('P', coord(geometry.GetPoint(0))))
    elif t in (ogr.wkbLineString, ogr.wkbLinearRing):
        out.append(('L', ring_text(geometry)))
    elif t == ogr.wkbPolygon:
        out.append(('G', ';'.join(ring_text(geometry.GetGeometryRef(i))
                                  for i in range(geometry.GetGeometryCount()))))
    else:
        for i in range(geometry.GetGeometryCount()):
            flatten(geometry.GetGeometryRef(i), out)


def field_value(feature, index):
    defn = feature.GetFieldDefnRef(index)
    t = defn.GetType()
    if t in (ogr.OFTInteger, ogr.OFTInteger64):
        return 'n' + str(feature.GetFieldAsInteger64(index))
    if t == ogr.OFTReal:
        return 'n' + num(feature.GetFieldAsDouble(index))
    return 's' + esc(feature.GetFieldAsString(index))


# ---- GeoJSON: GDAL's reading as the layer's points, lines and polygons.

def expect_geojson(path, ids):
    ds = gdal.OpenEx(path, gdal.OF_VECTOR, open_options=['DATE_AS_STRING=YES'])
    layer = ds.GetLayer(0)
    defn = layer.GetLayerDefn()
    has_id_field = defn.GetFieldIndex('id') >= 0
    items = {'P': [], 'L': [], 'G': []}
    unions = {'L': 0, 'G': 0, 'P': 0}
    for feature in layer:
        attrs = {}
        if ids and not has_id_field:
            attrs['id'] = 'n' + str(feature.GetFID())
        for i in range(defn.GetFieldCount()):
            if feature.IsFieldSetAndNotNull(i) and defn.GetFieldDefn(i).GetSubType() != ogr.OFSTJSON \
                    and defn.GetFieldDefn(i).GetType() == ogr.OFTString or \
                    feature.IsFieldSetAndNotNull(i) and defn.GetFieldDefn(i).GetType() != ogr.OFTString:
                attrs[defn.GetFieldDefn(i).GetName()] = field_value(feature, i)
        geometry = feature.GetGeometryRef()
        if geometry is None:
            continue
        parts = []
        flatten(geometry, parts)
        multi = ogr.GT_Flatten(geometry.GetGeometryType()) in (
            ogr.wkbMultiPoint, ogr.wkbMultiLineString, ogr.wkbMultiPolygon, ogr.wkbGeometryCollection)
        for kind, text in parts:
            items[kind].append(kind + '\t' + text + attrs_text(attrs))
        if multi:
            for kind in set(k for k, _ in parts):
                unions[kind] += 1
    with open(path + '.expect', 'w', encoding='utf-8') as out:
        for kind in 'PLG':
            for line in items[kind]:
                out.write(line + '\n')
        for kind in 'PLG':
            out.write('U\t%s\t%d\n' % (kind, unions[kind]))
    cases.append((path, 'geojson'))


# ---- Random geometries.

def rnum(base, spread):
    # Coordinates with up to 17 significant digits, and some short ones.
    v = base + rng.random() * spread
    return round(v, rng.choice([3, 6, 9, 15, 17]))


def position(z):
    p = [rnum(139.0, 1.0), rnum(35.0, 1.0)]
    if z:
        p.append(round(rng.uniform(-10, 500), rng.choice([0, 2, 6])))
    return p


def line(z, n=None):
    return [position(z) for _ in range(n or rng.randint(2, 6))]


def ring(z):
    # A closed ring around a centre, so that holes can sit inside it.
    cx, cy = rnum(139.0, 1.0), rnum(35.0, 1.0)
    r = 0.01 + rng.random() * 0.05
    pts = []
    n = rng.randint(3, 6)
    for k in range(n):
        a = 2 * math.pi * k / n
        p = [round(cx + r * math.cos(a), 12), round(cy + r * math.sin(a), 12)]
        if z:
            p.append(float(rng.randint(0, 99)))
        pts.append(p)
    pts.append(list(pts[0]))
    return pts


def polygon(z):
    rings = [ring(z)]
    outer = rings[0]
    cx = sum(p[0] for p in outer[:-1]) / (len(outer) - 1)
    cy = sum(p[1] for p in outer[:-1]) / (len(outer) - 1)
    for k in range(rng.randint(0, 2)):
        # Small triangles about the centre, well inside the outer ring.
        d, o = 0.0005, 0.0012 * k
        hole = [[cx + o - d, cy - d], [cx + o + d, cy - d], [cx + o, cy + d], [cx + o - d, cy - d]]
        if z:
            hole = [p + [1.0] for p in hole]
        rings.append(hole)
    return rings


def geometry(kind, z):
    if kind == 'Point':
        return {'type': 'Point', 'coordinates': position(z)}
    if kind == 'MultiPoint':
        return {'type': 'MultiPoint', 'coordinates': line(z)}
    if kind == 'LineString':
        return {'type': 'LineString', 'coordinates': line(z)}
    if kind == 'MultiLineString':
        return {'type': 'MultiLineString', 'coordinates': [line(z) for _ in range(rng.randint(1, 3))]}
    if kind == 'Polygon':
        return {'type': 'Polygon', 'coordinates': polygon(z)}
    if kind == 'MultiPolygon':
        return {'type': 'MultiPolygon', 'coordinates': [polygon(z) for _ in range(rng.randint(1, 3))]}
    members = [geometry(rng.choice(KINDS[:-1]), z) for _ in range(rng.randint(1, 4))]
    return {'type': 'GeometryCollection', 'geometries': members}


KINDS = ['Point', 'MultiPoint', 'LineString', 'MultiLineString', 'Polygon', 'MultiPolygon',
         'GeometryCollection']

TEXTS = ['駅前', 'C:\\photos\\a.jpg', '50\\ off', 'a\\nb', 'tab\there', 'line\nbreak', 'quote "q"',
         'slash /', 'amp & <lt>', '😀 emoji', '', ' lead', 'Ωmega']


def source_collection(z, count):
    features = []
    for n in range(count):
        kind = KINDS[n % len(KINDS)]
        props = {
            'Name': 'f%03d' % n,
            'ident': n + 1,
            'label': rng.choice(TEXTS),
            'count': rng.randint(-100000, 100000),
            'ratio': round(rng.uniform(-1000, 1000), rng.choice([1, 5, 12])),
        }
        features.append({'type': 'Feature', 'properties': props, 'geometry': geometry(kind, z)})
    return {'type': 'FeatureCollection', 'features': features}


def write_json(path, document, **kw):
    with open(path, 'w', encoding='utf-8') as out:
        json.dump(document, out, **kw)


def ogr2ogr(args):
    subprocess.run(['ogr2ogr'] + args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ---- GeoJSON written by ogr2ogr.

GEOJSON_OPTIONS = [
    ('default', []),
    ('rfc7946', ['-lco', 'RFC7946=YES']),
    ('precision', ['-lco', 'COORDINATE_PRECISION=5']),
    ('bbox', ['-lco', 'WRITE_BBOX=YES']),
    ('idfield', ['-lco', 'ID_FIELD=ident']),
    ('xyz', ['-dim', 'XYZ']),
]

for z in (False, True):
    source = os.path.join(OUT, 'source_%d.geojson' % z)
    write_json(source, source_collection(z, 14))
    for name, options in GEOJSON_OPTIONS:
        path = os.path.join(OUT, 'ogr_%s_%d.geojson' % (name, z))
        ogr2ogr(['-f', 'GeoJSON'] + options + [path, source])
        expect_geojson(path, name == 'idfield')


# ---- GeoJSON as a Python program writes it.

def value_kinds(n):
    """Properties of every JSON value kind, some changing kind between
    features the way GDAL widens a field."""
    props = {
        'text': rng.choice(TEXTS),
        'int': rng.choice([0, -1, 42, 2147483647, -2147483639, -2147483640, rng.randint(-10 ** 6, 10 ** 6)]),
        'real': rng.choice([2.5, -0.125, 1e-07, 6.02214076e+23, 0.1, rng.uniform(-1e6, 1e6)]),
        'bool': rng.choice([True, False]),
        'nothing': None,
        'array': [1, 'x', [2, 3]],
        'object': {'k': 1, 'v': 'w'},
        # An integer field that later meets a real, a 64-bit integer and
        # one that meets an integer beyond 2^53.
        'widens': 7 if n == 0 else rng.choice([2.5, 8, 3000000000, -0.75]),
        'wide': 1 if n == 0 else rng.choice([2 ** 53 + 1, -(2 ** 53) - 3, 4294967289, 2147483648]),
        'mixed': 'abc' if n == 0 else rng.choice([12, 0.1234567890123, 'x']),
        'late': 5 if n == 0 else rng.choice(['abc', 6, 'x\\y']),
        'url': 'https://example.com/a?b=1&c=2',
    }
    if rng.random() < 0.3:
        del props['text']
    return props


def python_geojson(index):
    z = rng.random() < 0.5
    features = []
    for n in range(8):
        kind = rng.choice(KINDS)
        feature = {'type': 'Feature', 'properties': value_kinds(n), 'geometry': geometry(kind, z)}
        if index % 2:
            feature['id'] = n + 100
        features.append(feature)
    document = {'type': 'FeatureCollection', 'name': 'py%d' % index, 'features': features}
    crs = [None, 'EPSG:4326', 'urn:ogc:def:crs:EPSG::4326', 'urn:ogc:def:crs:OGC:1.3:CRS84'][index % 4]
    if crs:
        document['crs'] = {'type': 'name', 'properties': {'name': crs}}
    text = json.dumps(document, ensure_ascii=bool(index % 3 == 0), indent=rng.choice([None, 1, '\t']))
    # Escapes json.dumps does not write by itself.
    text = text.replace('slash /', 'slash \\/').replace('Ωmega', '\\u03a9mega')
    path = os.path.join(OUT, 'python_%d.geojson' % index)
    with open(path, 'wb') as out:
        if index % 5 == 4:
            out.write(b'\xef\xbb\xbf')
        out.write(text.encode('utf-8'))
    expect_geojson(path, index % 2 == 1)


for index in range(8):
    python_geojson(index)


# ---- KML: GDAL's reading per placemark name.

def expect_kml(path, kind, fields, tracks=None):
    """fields: the attribute names the file's placemarks carry; tracks: per
    track placemark name, the GPX file of its points and the number of
    tracks it holds."""
    ds = gdal.OpenEx(path, gdal.OF_VECTOR)
    records = {}
    for li in range(ds.GetLayerCount()):
        layer = ds.GetLayer(li)
        defn = layer.GetLayerDefn()
        for feature in layer:
            name_index = defn.GetFieldIndex('Name')
            name = feature.GetFieldAsString(name_index) if name_index >= 0 else ''
            attrs = {}
            description = defn.GetFieldIndex('description')
            if description >= 0 and feature.IsFieldSetAndNotNull(description):
                attrs['description'] = 's' + esc(feature.GetFieldAsString(description))
            for field in fields:
                i = defn.GetFieldIndex(field)
                if i >= 0 and feature.IsFieldSetAndNotNull(i):
                    attrs[field] = field_value(feature, i)
            geometry = feature.GetGeometryRef()
            if geometry is None:
                continue
            parts = []
            flatten(geometry, parts)
            lines = []
            if tracks and name in tracks:
                lines = track_records(name, tracks[name], parts, attrs, feature, defn)
            else:
                lines = [k + '\t' + t + attrs_text(attrs) for k, t in parts]
            records.setdefault(name, []).extend(lines)
    with open(path + '.expect', 'w', encoding='utf-8') as out:
        for name in sorted(records):
            out.write('M\t%s\n' % esc(name))
            for line in records[name]:
                out.write(line + '\n')
    cases.append((path, kind))


def iso(feature, index):
    y, mo, d, h, mi, s, tz = feature.GetFieldAsDateTime(index)
    return '%04d-%02d-%02dT%02d:%02d:%02dZ' % (y, mo, d, h, mi, int(s))


def track_records(name, gpx, parts, attrs, feature, defn):
    """A track placemark: per track, a point per vertex with its time, then
    the track's line with the time of its last point."""
    ds = gdal.OpenEx(gpx, gdal.OF_VECTOR)
    points = ds.GetLayerByName('track_points')
    segments = {}
    for p in points:
        g = p.GetGeometryRef()
        ele = p.GetFieldAsDouble(p.GetFieldIndex('ele'))
        segments.setdefault(p.GetFieldAsInteger(p.GetFieldIndex('track_seg_id')), []).append(
            ((g.GetX(), g.GetY(), ele), iso(p, p.GetFieldIndex('time'))))
    out = []
    times = []
    for (kind, text), seg in zip(parts, [segments[k] for k in sorted(segments)]):
        for point, time in seg:
            a = dict(attrs)
            a['TIME'] = 's' + time
            out.append('P\t' + coord(point) + attrs_text(a))
            times.append(time)
        a = dict(attrs)
        a['TIME'] = 's' + seg[-1][1]
        out.append(kind + '\t' + text + attrs_text(a))
    # GDAL's KML reading gives the track's span: it must be the first and
    # the last of those times.
    begin, end = defn.GetFieldIndex('begin'), defn.GetFieldIndex('end')
    if begin >= 0 and feature.IsFieldSetAndNotNull(begin):
        assert iso(feature, begin) == times[0] and iso(feature, end) == times[-1], name
    return out


# ---- KML and KMZ written by ogr2ogr.

for z in (False, True):
    source = os.path.join(OUT, 'kmlsource_%d.geojson' % z)
    collection = source_collection(z, 14)
    for f in collection['features']:
        f['properties']['Description'] = rng.choice(TEXTS)
    write_json(source, collection)
    fields = ['ident', 'label', 'count', 'ratio']
    for driver, ext in (('KML', 'kml'), ('LIBKML', 'kml'), ('LIBKML', 'kmz')):
        path = os.path.join(OUT, 'ogr_%s_%d.%s' % (driver.lower(), z, ext))
        ogr2ogr(['-f', driver, path, source])
        expect_kml(path, ext, fields)


# ---- Google-Earth-style KML.

def xml(text):
    return text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')


def blank():
    return rng.choice([' ', '\t', '\n', '\r\n', ' \n\t', '\n  '])


def inner_blank():
    return rng.choice(['', '', ' ', '\n', '\t', '\n\t'])


def tuples(points):
    out = blank() if rng.random() < 0.5 else ''
    for k, p in enumerate(points):
        if k:
            out += blank()
        numbers = [repr(v) for v in p]
        text = numbers[0]
        for v in numbers[1:]:
            text += inner_blank() + ',' + inner_blank() + v
        out += text
    return out + (blank() if rng.random() < 0.5 else '')


def kml_geometry(kind, z):
    if kind == 'Point':
        return '<Point><coordinates>%s</coordinates></Point>' % tuples([position(z)])
    if kind == 'LineString':
        return '<LineString><coordinates>%s</coordinates></LineString>' % tuples(line(z))
    rings = polygon(z)
    text = '<Polygon><outerBoundaryIs><LinearRing><coordinates>%s</coordinates></LinearRing></outerBoundaryIs>' % \
        tuples(rings[0])
    for hole in rings[1:]:
        text += '<innerBoundaryIs><LinearRing><coordinates>%s</coordinates></LinearRing></innerBoundaryIs>' % \
            tuples(hole)
    return text + '</Polygon>'


def ge_track(t0):
    """One gx:Track: its XML and its points with their times."""
    n = rng.randint(2, 6)
    points = [[rnum(139.0, 1.0), rnum(35.0, 1.0), float(rng.randint(0, 900))] for _ in range(n)]
    times = []
    for k in range(n):
        t0 += rng.randint(1, 3600)
        times.append('2024-%02d-%02dT%02d:%02d:%02dZ' % (1 + t0 // 2419200 % 12, 1 + t0 // 86400 % 28,
                                                          t0 // 3600 % 24, t0 // 60 % 60, t0 % 60))
    whens = ['<when>%s</when>' % t for t in times]
    coords = ['<gx:coord>%r %r %r</gx:coord>' % tuple(p) for p in points]
    if rng.random() < 0.5:
        body = ''.join(whens) + ''.join(coords)
    else:
        body = ''.join(w + c for w, c in zip(whens, coords))
    return '<gx:Track><altitudeMode>absolute</altitudeMode>' + body + '</gx:Track>', points, times, t0


def google_earth(index):
    gpx_tracks = []
    tracks = {}
    path = os.path.join(OUT, 'earth_%d.kml' % index)
    counter = [0]

    def placemark():
        counter[0] += 1
        name = 'p%d_%02d %s' % (index, counter[0], rng.choice(['', '駅', '&amp;']))
        body = '<Placemark><name>%s</name>' % xml(name)
        body += '<description>%s</description>' % xml(rng.choice(TEXTS))
        choice = rng.random()
        if choice < 0.5:
            body += '<ExtendedData><Data name="kind"><displayName>種別</displayName><value>%s</value></Data>' \
                    '<Data name="height"><value>%s</value></Data></ExtendedData>' % (
                        xml(rng.choice(TEXTS)), repr(round(rng.uniform(0, 100), 3)))
        elif choice < 0.8:
            body += '<ExtendedData><SchemaData schemaUrl="#s"><SimpleData name="kind">%s</SimpleData>' \
                    '<SimpleData name="height">%s</SimpleData></SchemaData></ExtendedData>' % (
                        xml(rng.choice(TEXTS)), repr(round(rng.uniform(0, 100), 3)))
        z = rng.random() < 0.5
        shape = rng.choice(['Point', 'LineString', 'Polygon', 'Multi', 'Track', 'MultiTrack'])
        if shape in ('Point', 'LineString', 'Polygon'):
            body += kml_geometry(shape, z)
        elif shape == 'Multi':
            body += '<MultiGeometry>%s</MultiGeometry>' % ''.join(
                kml_geometry(rng.choice(['Point', 'LineString', 'Polygon']), z) for _ in range(rng.randint(1, 4)))
        else:
            count = 1 if shape == 'Track' else rng.randint(1, 3)
            t0 = rng.randint(0, 10 ** 7)
            segments = []
            texts = []
            for _ in range(count):
                text, points, times, t0 = ge_track(t0)
                texts.append(text)
                segments.append((points, times))
            body += texts[0] if shape == 'Track' else '<gx:MultiTrack>%s</gx:MultiTrack>' % ''.join(texts)
            gpx_tracks.append((name, segments))
            tracks[name] = None
        return body + '</Placemark>'

    def folder(depth):
        text = '<Folder><name>folder %d.%d</name>' % (index, depth)
        for _ in range(rng.randint(1, 4)):
            text += placemark()
        if depth < 3 and rng.random() < 0.7:
            text += folder(depth + 1)
        return text + '</Folder>'

    document = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">'
                '<Document><name>earth %d</name>' % index)
    document += '<Schema name="s" id="s"><SimpleField name="kind" type="string"/>' \
                '<SimpleField name="height" type="string"/></Schema>'
    for _ in range(rng.randint(1, 3)):
        document += placemark()
    document += folder(0) + '</Document></kml>\n'
    with open(path, 'w', encoding='utf-8') as out:
        out.write(document)
    # Each track placemark's points as a GPX track of as many segments.
    for k, (name, segments) in enumerate(gpx_tracks):
        gpx = path + '.%d.gpx' % k
        with open(gpx, 'w', encoding='utf-8') as out:
            out.write('<?xml version="1.0"?><gpx version="1.1" creator="sweep" '
                      'xmlns="http://www.topografix.com/GPX/1/1"><trk>')
            for points, times in segments:
                out.write('<trkseg>')
                for p, t in zip(points, times):
                    out.write('<trkpt lat="%r" lon="%r"><ele>%r</ele><time>%s</time></trkpt>' % (p[1], p[0], p[2], t))
                out.write('</trkseg>')
            out.write('</trk></gpx>')
        tracks[name] = gpx
    expect_kml(path, 'kml', ['kind', 'height'], tracks)


for index in range(6):
    google_earth(index)


# ---- What KML 2.2 and the KMZ convention allow beyond one writer's habits:
# texts mixed with CDATA sections and comments, a MultiGeometry's children
# in every order (a LinearRing among them), KMZ archives of several ".kml"
# entries whose first is the root's doc.kml or the first at the root.

def kml_forms():
    texts = ['before <![CDATA[x<b>y</b>]]> after', '<![CDATA[a]]><![CDATA[b]]>', 't1<!-- c -->t2',
             '  <![CDATA[only]]>  ', 'plain &amp; <![CDATA[&amp;]]>', '<![CDATA[]]>text']
    ring_kml = '<LinearRing><coordinates>139,35 139.1,35 139.1,35.1 139,35</coordinates></LinearRing>'
    point_kml = '<Point><coordinates>139.5,35.5</coordinates></Point>'
    line_kml = '<LineString><coordinates>139.2,35.2 139.3,35.3</coordinates></LineString>'
    polygon_kml = ('<Polygon><outerBoundaryIs><LinearRing><coordinates>139.6,35.6 139.7,35.6 139.7,35.7 139.6,35.6'
                   '</coordinates></LinearRing></outerBoundaryIs></Polygon>')
    children = [ring_kml, point_kml, line_kml, polygon_kml]
    orders = []
    for first in range(4):
        for second in range(4):
            if first != second:
                orders.append([children[first], children[second]])
    orders.append(children)
    orders.append(list(reversed(children)))
    body = ''
    for k, text in enumerate(texts):
        body += '<Placemark><name>text %d</name><description>%s</description>%s</Placemark>' % (k, text, point_kml)
    for k, order in enumerate(orders):
        body += '<Placemark><name>multi %d</name><MultiGeometry>%s</MultiGeometry></Placemark>' % (k, ''.join(order))
    body += '<Placemark><name>ring</name>%s</Placemark>' % ring_kml

    def document(inner):
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<kml xmlns="http://www.opengis.net/kml/2.2"><Document>'
                '<name>forms</name>%s</Document></kml>\n' % inner)
    path = os.path.join(OUT, 'forms.kml')
    with open(path, 'w', encoding='utf-8') as out:
        out.write(document(body))
    expect_kml(path, 'kml', [])
    other = document('<Placemark><name>not the document</name>%s</Placemark>' % point_kml)
    archives = [
        [('doc.kml', document(body)), ('other.kml', other), ('files/x.kml', other)],
        [('a.kml', document(body)), ('sub/b.kml', other), ('c.kml', other)],
        [('doc.kml', document(body)), ('sub/doc.kml', other)],
    ]
    for k, entries in enumerate(archives):
        path = os.path.join(OUT, 'forms_%d.kmz' % k)
        with zipfile.ZipFile(path, 'w') as z:
            for name, text in entries:
                z.writestr(name, text)
        expect_kml(path, 'kmz', [])


kml_forms()

with open(os.path.join(OUT, 'cases.txt'), 'w', encoding='utf-8') as out:
    for path, kind in cases:
        out.write('%s\t%s\n' % (path, kind))
