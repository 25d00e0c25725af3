#!/usr/bin/env python3
# Writes the help document of the coordinate field setup,
# resources/PDF/CoordRect.pdf: the nineteen plane rectangular coordinate
# zones of Japan, each with its number, the latitude and longitude of its
# origin and the prefectures and areas it covers. The origins are read from
# PROJ (projinfo, the JGD2011 zones EPSG:6669 to 6687); the page is laid out
# as a flat OpenDocument spreadsheet and turned into PDF by LibreOffice Calc
# (soffice --headless).
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

FIRST_EPSG = 6669

AREAS = [
    '長崎県、鹿児島県のうち北方北緯32度・南方北緯27度・西方東経128度18分・東方東経130度を境界線とする区域内'
    '（奄美群島は東経130度13分までを含む）の島々',
    '福岡県、佐賀県、熊本県、大分県、宮崎県、鹿児島県（I系の区域を除く）',
    '山口県、島根県、広島県',
    '香川県、愛媛県、徳島県、高知県',
    '兵庫県、鳥取県、岡山県',
    '京都府、大阪府、福井県、滋賀県、三重県、奈良県、和歌山県',
    '石川県、富山県、岐阜県、愛知県',
    '新潟県、長野県、山梨県、静岡県',
    '東京都（XIV系、XVIII系、XIX系の区域を除く）、福島県、栃木県、茨城県、埼玉県、千葉県、群馬県、神奈川県',
    '青森県、秋田県、山形県、岩手県、宮城県',
    '北海道のうち小樽市、函館市、伊達市、北斗市、後志総合振興局の所管区域、胆振総合振興局の所管区域のうち'
    '豊浦町・壮瞥町・洞爺湖町、渡島総合振興局の所管区域、檜山振興局の所管区域',
    '北海道（XI系、XIII系の区域を除く）',
    '北海道のうち北見市、帯広市、釧路市、網走市、根室市、オホーツク総合振興局の所管区域のうち美幌町・津別町・'
    '斜里町・清里町・小清水町・訓子府町・置戸町・大空町、十勝総合振興局の所管区域、釧路総合振興局の所管区域、'
    '根室振興局の所管区域',
    '東京都のうち北緯28度から南であり、かつ東経140度30分から東であり東経143度から西である区域（小笠原諸島）',
    '沖縄県のうち東経126度から東であり、かつ東経130度から西である区域（沖縄本島ほか）',
    '沖縄県のうち東経126度から西である区域（宮古・八重山）',
    '沖縄県のうち東経130度から東である区域（大東諸島）',
    '東京都のうち北緯28度から南であり、かつ東経140度30分から西である区域（沖ノ鳥島）',
    '東京都のうち北緯28度から南であり、かつ東経143度から東である区域（南鳥島）',
]

ROMAN = ['I', 'II', 'III', 'IV', 'V', 'VI', 'VII', 'VIII', 'IX', 'X',
         'XI', 'XII', 'XIII', 'XIV', 'XV', 'XVI', 'XVII', 'XVIII', 'XIX']


def origin(zone):
    """The zone's origin (latitude, longitude) in degrees, as PROJ gives it."""
    text = subprocess.run(['projinfo', '-q', '-o', 'PROJ', 'EPSG:%d' % (FIRST_EPSG + zone - 1)],
                          check=True, capture_output=True, text=True).stdout
    lat = re.search(r'\+lat_0=(-?[0-9.]+)', text)
    lon = re.search(r'\+lon_0=(-?[0-9.]+)', text)
    if not lat or not lon:
        sys.exit('projinfo gave no origin for zone %d' % zone)
    return float(lat.group(1)), float(lon.group(1))


def degrees_minutes(value):
    """Degrees and whole minutes as 度 and 分 (the origins fall on whole minutes)."""
    minutes = round(value * 60)
    d, m = divmod(minutes, 60)
    return '%d度%02d分' % (d, m)


def cell(style, text, span=1):
    spanned = ' table:number-columns-spanned="%d"' % span if span > 1 else ''
    covered = '<table:covered-table-cell table:number-columns-repeated="%d"/>' % (span - 1) if span > 1 else ''
    return ('<table:table-cell table:style-name="%s" office:value-type="string"%s><text:p>%s</text:p>'
            '</table:table-cell>%s' % (style, spanned, html.escape(text), covered))


def row(style, cells):
    return '<table:table-row table:style-name="%s">%s</table:table-row>' % (style, ''.join(cells))


def page():
    """The document as a flat OpenDocument spreadsheet: one landscape A4 page."""
    rows = [row('rTitle', [cell('title', '平面直角座標系（19座標系）の原点と適用区域', 5)]),
            row('rNote', [cell('note', 'X は原点から北への距離、Y は原点から東への距離（メートル）。原点は (X, Y) = (0, 0)、'
                                       '縮尺係数は 0.9999。原点の経緯度は JGD2011（EPSG:%d〜%d）による。'
                                % (FIRST_EPSG, FIRST_EPSG + 18), 5)]),
            row('rBody', [cell('head', t) for t in ('系', '番号', '原点の緯度', '原点の経度', '適用区域')])]
    for zone in range(1, 20):
        lat, lon = origin(zone)
        rows.append(row('rBody', [cell('mid', ROMAN[zone - 1]), cell('mid', '%d 系' % zone),
                                  cell('body', '北緯 ' + degrees_minutes(lat)),
                                  cell('body', '東経 ' + degrees_minutes(lon)), cell('body', AREAS[zone - 1])]))
    widths = ['1.4cm', '1.8cm', '3.0cm', '3.0cm', '18.2cm']
    columns = ''.join('<table:table-column table:style-name="c%d"/>' % i for i in range(len(widths)))
    column_styles = ''.join('<style:style style:name="c%d" style:family="table-column"><style:table-column-properties '
                            'style:column-width="%s"/></style:style>' % (i, w) for i, w in enumerate(widths))
    border = 'fo:border="0.5pt solid #444444" fo:wrap-option="wrap" fo:padding="0.06cm"'
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:meta><dc:title>平面直角座標系（19座標系）</dc:title></office:meta>
<office:font-face-decls><style:font-face style:name="IPAGothic" svg:font-family="IPAGothic"/></office:font-face-decls>
<office:styles><style:style style:name="Default" style:family="table-cell"><style:text-properties
 style:font-name="IPAGothic" style:font-name-asian="IPAGothic" fo:font-size="10pt" style:font-size-asian="10pt"/>
</style:style></office:styles>
<office:automatic-styles>
<style:page-layout style:name="page"><style:page-layout-properties fo:page-width="29.7cm" fo:page-height="21cm"
 style:print-orientation="landscape" fo:margin-top="1.2cm" fo:margin-bottom="1.2cm" fo:margin-left="1.2cm"
 fo:margin-right="1.2cm" style:scale-to-X="1" style:scale-to-Y="1" style:print="objects charts drawings"/></style:page-layout>
<style:style style:name="sheet" style:family="table" style:master-page-name="zones"><style:table-properties
 table:display="true"/></style:style>
%s
<style:style style:name="rTitle" style:family="table-row"><style:table-row-properties style:row-height="1.0cm"/></style:style>
<style:style style:name="rNote" style:family="table-row"><style:table-row-properties style:row-height="0.9cm"/></style:style>
<style:style style:name="rBody" style:family="table-row"><style:table-row-properties style:use-optimal-row-height="true"/></style:style>
<style:style style:name="title" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties
 style:vertical-align="middle"/><style:text-properties fo:font-size="16pt" style:font-size-asian="16pt" fo:font-weight="bold"
 style:font-weight-asian="bold"/></style:style>
<style:style style:name="note" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties
 fo:wrap-option="wrap" style:vertical-align="top"/></style:style>
<style:style style:name="head" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties
 %s fo:background-color="#dde8f4" style:vertical-align="middle"/><style:paragraph-properties fo:text-align="center"/>
 <style:text-properties fo:font-weight="bold" style:font-weight-asian="bold"/></style:style>
<style:style style:name="body" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties
 %s style:vertical-align="middle"/></style:style>
<style:style style:name="mid" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties
 %s style:vertical-align="middle"/><style:paragraph-properties fo:text-align="center"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="zones" style:page-layout-name="page"><style:header
 style:display="false"/><style:footer style:display="false"/></style:master-page></office:master-styles>
<office:body><office:spreadsheet><table:table table:name="zones" table:style-name="sheet">%s
%s
</table:table></office:spreadsheet></office:body></office:document>
""" % (column_styles, border, border, border, columns, '\n'.join(rows))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'resources', 'PDF', 'CoordRect.pdf')
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, 'CoordRect.fods')
        with open(source, 'w', encoding='utf-8') as f:
            f.write(page())
        subprocess.run(['soffice', '--headless', '-env:UserInstallation=file://' + os.path.join(scratch, 'profile'),
                        '--convert-to', 'pdf:calc_pdf_Export', '--outdir', scratch, source],
                       check=True, capture_output=True)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(scratch, 'CoordRect.pdf'), target)


if __name__ == '__main__':
    main()
