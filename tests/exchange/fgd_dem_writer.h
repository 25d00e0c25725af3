// Writes DEM files of the fundamental geospatial data for the tests: a grid
// of point types and heights (file order, the northernmost row first) in
// the GML and the JPGIS encodings.
#pragma once
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace fgd_test {

// The types and heights run in parallel: the writers loop over the heights and index the types
// with the same counter, so there must be at least as many types. There may be fewer values than
// nx * ny, and no writer pads them.
struct Grid {
  int nx = 0, ny = 0;
  double west = 139.75, south = 35.5, dx = 0.0025, dy = 0.0025;
  std::vector<std::string> types;  // file order, north row first
  std::vector<double> heights;
  // Column and row of the cell that takes the first value, counted from zero at the northwest
  // corner. The writers only state it in the file; they do not shift the values.
  int startX = 0, startY = 0;
  std::string type = "5mメッシュ（標高）";
  int mesh = 0;
  // The bounds are the outer edges of the cells, not their centres: 12 columns of 0.0025 from
  // 139.75 end at 139.78.
  double North() const { return south + ny * dy; }
  double East() const { return west + nx * dx; }
};

inline Grid Sample(int nx, int ny) {
  Grid g;
  g.nx = nx;
  g.ny = ny;
  for (int r = 0; r < ny; ++r)
    for (int c = 0; c < nx; ++c) {
      const int i = r * nx + c;
      // No data falls on indices 3, 10, 17 and so on. In a 3 x 2 grid that is index 3 alone, the
      // first cell of the second row.
      if (i % 7 == 3) {
        g.types.push_back("データなし");
        g.heights.push_back(-9999.0);
      } else {
        g.types.push_back(i % 2 ? "表層面" : "地表面");
        // Different slopes along columns and rows make a swapped or mirrored grid show up in the
        // heights. Rounding to hundredths drops floating-point residue: with nx = 12, column 2 of
        // row 1 has i = 14 and gives 100 + 6.42 - 1.7 + 0.14 = 104.86.
        g.heights.push_back(std::round((100.0 + 3.21 * c - 1.7 * r + 0.01 * i) * 100) / 100);
      }
    }
  return g;
}

// Corners are written latitude first, and the high index is the last cell, so 3 x 2 cells give "2
// 1". Tests find and replace exact pieces of this text, such as the orgGILvl element, so a change
// of spacing or order here must be carried over to them.
inline std::string GmlDem(const Grid& g) {
  std::ostringstream out;
  // The default of six significant digits would cut a longitude such as 139.7525.
  out.precision(12);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" "
         "gml:id=\"Dataset1\">\n<DEM gml:id=\"DEM001\">\n<fid>fgoid:dem-1</fid>\n"
         "<lfSpanFr gml:id=\"DEM001-1\"><gml:timePosition>2016-10-01</gml:timePosition></lfSpanFr>\n"
         "<devDate gml:id=\"DEM001-2\"><gml:timePosition>2016-10-01</gml:timePosition></devDate>\n"
         "<orgGILvl>0</orgGILvl>\n<type>"
      << g.type << "</type>\n<mesh>" << g.mesh << "</mesh>\n<coverage gml:id=\"DEM001-3\">\n"
      << "<gml:boundedBy><gml:Envelope srsName=\"fguuid:jgd2011.bl\"><gml:lowerCorner>" << g.south << " " << g.west
      << "</gml:lowerCorner><gml:upperCorner>" << g.North() << " " << g.East()
      << "</gml:upperCorner></gml:Envelope></gml:boundedBy>\n"
      << "<gml:gridDomain><gml:Grid gml:id=\"DEM001-4\" dimension=\"2\"><gml:limits><gml:GridEnvelope><gml:low>0 0</gml:low>"
      << "<gml:high>" << g.nx - 1 << " " << g.ny - 1 << "</gml:high></gml:GridEnvelope></gml:limits>"
      << "<gml:axisLabels>x y</gml:axisLabels></gml:Grid></gml:gridDomain>\n"
      << "<gml:rangeSet><gml:DataBlock><gml:rangeParameters><gml:QuantityList uom=\"DEM構成点\"/></gml:rangeParameters>"
      << "<gml:tupleList>\n";
  for (size_t i = 0; i < g.heights.size(); ++i) out << g.types[i] << "," << g.heights[i] << "\n";
  out << "</gml:tupleList></gml:DataBlock></gml:rangeSet>\n<gml:coverageFunction><gml:GridFunction>"
         "<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule><gml:startPoint>"
      << g.startX << " " << g.startY << "</gml:startPoint></gml:GridFunction></gml:coverageFunction>\n</coverage>\n</DEM>\n</Dataset>\n";
  return out.str();
}

// Unlike the GML form, the bounds stand in four named elements, and there are no dates or level; a
// test that needs them inserts them before the first type element.
inline std::string JpgisDem(const Grid& g) {
  std::ostringstream out;
  out.precision(12);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataset xmlns:jps=\"http://www.gsi.go.jp/GIS/jpgis/standardSchemas\">\n"
         "<DEM id=\"D1\" uuid=\"u-dem\"><type>"
      << g.type << "</type><mesh>" << g.mesh << "</mesh><coverage><jps:CRS uuidref=\"fguuid:jgd2011.bl\"/>"
      << "<jps:westBoundLongitude>" << g.west << "</jps:westBoundLongitude><jps:eastBoundLongitude>" << g.East()
      << "</jps:eastBoundLongitude><jps:southBoundLatitude>" << g.south << "</jps:southBoundLatitude><jps:northBoundLatitude>"
      << g.North() << "</jps:northBoundLatitude><jps:low><jps:coordValues>0 0</jps:coordValues></jps:low><jps:high>"
      << "<jps:coordValues>" << g.nx - 1 << " " << g.ny - 1 << "</jps:coordValues></jps:high>\n";
  // Each value carries its own type, directly before its height. A test removes one such type by
  // searching for this exact sequence.
  for (size_t i = 0; i < g.heights.size(); ++i)
    out << "<jps:values><type>" << g.types[i] << "</type><alti>" << g.heights[i] << "</alti></jps:values>\n";
  out << "<jps:startSequence><jps:coordValues>" << g.startX << " " << g.startY
      << "</jps:coordValues></jps:startSequence><jps:scanDirection>+x-y</jps:scanDirection></coverage></DEM>\n</Dataset>\n";
  return out.str();
}

}  // namespace fgd_test
