// The spatial database reader against PostGIS on a server of the test's own:
// layers from tables of every kind agree with ogr2ogr's reading of the same
// tables, values with m from ST_AsBinary in both byte orders decode to what
// PostGIS says, SRIDs set the coordinate block as PROJ names them, and
// names from a source never become statements of their own; a bad value
// costs its row only, and a loaded layer takes a template's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "layers/layer_wkb.h"
#include "layers/orv_layer.h"
#include "platform/plat_odbc.h"
#include "platform/plat_utf8.h"
#include "raster/waline/sql_spatial_ado.h"
#include "../../support/fake_db_link_asker.h"
#include "../../support/pg_test_server.h"
#include "../../support/run_command.h"
#include "../../support/test_scratch.h"

namespace {

// Every number of a text, in order.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  const char* s = text.c_str();
  while (*s != 0) {
    if ((*s >= '0' && *s <= '9') || ((*s == '-' || *s == '.') && s[1] >= '0' && s[1] <= '9')) {
      char* end = nullptr;
      out.push_back(std::strtod(s, &end));
      s = end;
    } else {
      ++s;
    }
  }
  return out;
}

// Point positions, then every arc's vertices, in number order; with z.
std::vector<double> Ordinates(OrvLayer& layer, bool withZ) {
  std::vector<double> out;
  auto take = [&](const double* p) {
    out.push_back(p[0]);
    out.push_back(p[1]);
    if (withZ) out.push_back(p[2]);
  };
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n) take(layer.GetPoint(n, 0)->P);
  for (int n = 1; n <= layer.GetCount(kOrvKindArc, 1); ++n) {
    const OrvArcRecord* a = layer.GetArc(n, 0);
    for (int i = 0; i < a->PointCount; ++i) take(a->AP + 3 * i);
  }
  return out;
}

std::string Cell(OrvDb* table, int field, int record) {
  char16_t buffer[256] = {};
  table->GetCellText(field, record, buffer, 256, 0);
  return plat::ToUtf8(buffer);
}

class SqlSpatialPostgis : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new PgTestServer();
    if (!server_->Up()) return;
    ready_ = server_->Sql(
        "CREATE EXTENSION postgis;\n"
        "CREATE SCHEMA survey;\n"
        "CREATE TABLE pts (id integer, name text, h double precision, day date, geom geometry(Point, 6677));\n"
        "INSERT INTO pts VALUES (1, '杭 \"北\"', 12.5, '2026-12-17', ST_GeomFromText('POINT(-1000.5 2000.25)', 6677)),"
        " (2, NULL, -0.25, NULL, ST_GeomFromText('POINT(10 20)', 6677)),"
        " (3, 'far', 3, '2027-01-02', ST_GeomFromText('POINT(90000 90000)', 6677));\n"
        "CREATE TABLE survey.lines (id bigint, shape geometry(LineStringZ, 4326), kind text);\n"
        "INSERT INTO survey.lines VALUES (7, ST_GeomFromText('LINESTRING Z (139.5 35.5 1, 139.6 35.6 2.5, 139.7 35.5 3)', "
        "4326), 'road'), (8, ST_GeomFromText('LINESTRING Z (139.1 35.1 0, 139.2 35.2 0)', 4326), 'path');\n"
        "CREATE TABLE polys (id integer, geom geometry(Polygon, 2451));\n"
        "INSERT INTO polys VALUES (1, ST_GeomFromText('POLYGON((0 0, 0 100, 100 100, 100 0, 0 0),"
        " (10 10, 20 10, 20 20, 10 20, 10 10), (50 50, 60 50, 60 60, 50 50))', 2451));\n"
        "CREATE TABLE mpts (id integer, geom geometry(MultiPoint, 32654));\n"
        "INSERT INTO mpts VALUES (1, ST_GeomFromText('MULTIPOINT((500000 3900000), (500010 3900020))', 32654)),"
        " (2, ST_GeomFromText('MULTIPOINT((500100 3900100))', 32654));\n"
        "CREATE TABLE mlines (id integer, geom geometry(MultiLineString, 6668));\n"
        "INSERT INTO mlines VALUES (1, ST_GeomFromText('MULTILINESTRING((139 35, 139.1 35.1),"
        " (139.2 35.2, 139.3 35.3, 139.4 35.2))', 6668));\n"
        "CREATE TABLE mpolys (id integer, geom geometry(MultiPolygonZ, 30169));\n"
        "INSERT INTO mpolys VALUES (1, ST_GeomFromText('MULTIPOLYGON Z (((0 0 1, 0 10 1, 10 10 2, 0 0 1)),"
        " ((20 20 0, 20 30 0, 30 30 0, 30 20 0, 20 20 0), (22 22 0, 24 22 0, 24 24 0, 22 22 0)),"
        " ((40 40 5, 40 41 5, 41 41 5, 40 40 5)))', 30169));\n"
        "CREATE TABLE pointm (id integer, geom geometry(PointM, 4612));\n"
        "INSERT INTO pointm VALUES (1, ST_GeomFromText('POINT M (135.5 34.5 99)', 4612));\n"
        "CREATE TABLE linezm (id integer, geom geometry(LineStringZM, 4612));\n"
        "INSERT INTO linezm VALUES (1, ST_GeomFromText('LINESTRING ZM (1 2 3 4, 5 6 7 8, 9 10 11 12)', 4612));\n"
        "CREATE TABLE nogeom (id integer, name text);\n"
        "INSERT INTO nogeom VALUES (1, 'a');\n"
        "CREATE TABLE keep (id integer);\n");
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_->Up()) GTEST_SKIP() << server_->Why();
    ASSERT_TRUE(ready_) << "PostGIS (postgresql-15-postgis-3) could not be set up";
  }

  SQLSpatialADO& Reader() {
    reader_ = std::make_unique<SQLSpatialADO>();
    reader_->SetServer(plat::FromUtf8(server_->Socket()).c_str(), u"postgres", u"PostgreSQL Unicode");
    reader_->SetLogin(0, u"postgres", u"");
    return *reader_;
  }
  // ogr2ogr's reading of the table: its rows, the geometry as WKT first.
  std::vector<std::string> Ogr(const std::string& table) const {
    const std::string out =
        RunCommand("ogr2ogr -f CSV /vsistdout/ 'PG:host=" + server_->Socket() + " dbname=postgres user=postgres' '" + table +
            "' -lco GEOMETRY=AS_WKT 2>/dev/null");
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  // The large table "big": 200,000 points, row n with id n at (n mod 1000,
  // n / 1000) on plane zone IX.
  bool MakeBigTable() const {
    return server_->Sql("CREATE TABLE IF NOT EXISTS big AS SELECT n AS id, ST_SetSRID(ST_MakePoint(n % 1000, n / 1000), "
                        "6677)::geometry(Point, 6677) AS geom FROM generate_series(1, 200000) AS n;");
  }

  static PgTestServer* server_;
  static bool ready_;
  std::unique_ptr<SQLSpatialADO> reader_;
  FakeDbLinkAsker asker_{true};
};

PgTestServer* SqlSpatialPostgis::server_ = nullptr;
bool SqlSpatialPostgis::ready_ = false;

// Progress of a large read: the page reports (texts and counts) of the
// reader's object and the per-row reports of its sub-progress object; each
// answers cancel from a given report on.
class ReadWatch : public QyProgress {
 public:
  struct Rows : QyProgress {
    ReadWatch* owner = nullptr;
    int SetProgress(int64_t done, int64_t total) override {
      owner->rows.push_back({done, total});
      return owner->cancelAtRow >= 0 && static_cast<int>(owner->rows.size()) > owner->cancelAtRow ? 1 : 0;
    }
  };
  QyProgress* CreateSubProgress() override {
    auto* sub = new Rows;
    sub->owner = this;
    return sub;
  }
  void SetText(const char16_t* text) override { texts.push_back(plat::ToUtf8(text)); }
  int SetProgress(int64_t done, int64_t total) override {
    pages.push_back({done, total});
    return cancelAtPage >= 0 && static_cast<int>(pages.size()) > cancelAtPage ? 1 : 0;
  }
  std::vector<std::string> texts;
  std::vector<std::pair<int64_t, int64_t>> pages, rows;
  int cancelAtPage = -1, cancelAtRow = -1;  // reports before the cancel
};

// Paging of linked tables ("ADOBigData", pages of 10,000 rows) for one test.
struct PagingOn {
  PagingOn() {
    QyWriteProfileInt(u"SystemEnvMgr", u"ADOBigData", 1);
    QyWriteProfileInt(u"SystemEnvMgr", u"ADOBigDataStep", 10000);
  }
  ~PagingOn() {
    QyWriteProfileString(u"SystemEnvMgr", u"ADOBigData", nullptr);
    QyWriteProfileString(u"SystemEnvMgr", u"ADOBigDataStep", nullptr);
  }
};

// The point of row n of the large table.
void ExpectBigRow(OrvLayer& layer, int n) {
  SCOPED_TRACE(n);
  ASSERT_LE(n, layer.GetCount(kOrvKindPoint, 1));
  EXPECT_EQ(Cell(layer.GetKindDb(kOrvKindPoint), 0, n), std::to_string(n));
  EXPECT_EQ(layer.GetPoint(n, 0)->P[0], n % 1000);
  EXPECT_EQ(layer.GetPoint(n, 0)->P[1], n / 1000);
}


}  // namespace

// Each table as a layer: its objects' count, kinds and coordinates those of
// ogr2ogr's rows (the WKT's numbers in order), holes and unions as the
// geometries have them.
TEST_F(SqlSpatialPostgis, LayersOfEveryKindAgreeWithOgr) {
  struct Case {
    const char* table;
    bool withZ;
    int points, arcs, polygons, holes, unions;  // polygons: the outer ones
  };
  const Case cases[] = {
      {"pts", false, 3, 0, 0, 0, 0},
      {"survey.lines", true, 0, 2, 0, 0, 0},
      {"polys", false, 0, 3, 1, 2, 0},
      {"mpts", false, 3, 0, 0, 0, 1},
      {"mlines", false, 0, 2, 0, 0, 1},
      {"mpolys", true, 0, 4, 3, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    int error = -1;
    std::unique_ptr<OrvLayer> layer(Reader().LoadLayer(plat::FromUtf8(c.table).c_str(), &error, nullptr, nullptr));
    ASSERT_NE(layer, nullptr) << plat::ToUtf8(reader_->GetErrorText());
    EXPECT_EQ(error, 0);
    EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), c.points);
    EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), c.arcs);
    EXPECT_EQ(layer->GetCount(kOrvKindPolygon, 0), c.polygons);
    int holes = 0;
    for (int n = 1; n <= layer->GetCount(kOrvKindPolygon, 1); ++n) holes += (layer->GetPolygon(n, 0)->Flag & 8) ? 1 : 0;
    EXPECT_EQ(holes, c.holes);
    EXPECT_EQ(layer->GetCount(21, 0) + layer->GetCount(23, 0) + layer->GetCount(24, 0), c.unions);
    std::vector<double> want;
    const std::vector<std::string> rows = Ogr(c.table);
    ASSERT_FALSE(rows.empty());
    for (const std::string& row : rows) {
      // The WKT is the first column, quoted.
      const size_t end = row.find('"', 1);
      const std::vector<double> numbers = Numbers(row.substr(0, end));
      want.insert(want.end(), numbers.begin(), numbers.end());
    }
    const std::vector<double> got = Ordinates(*layer, c.withZ);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
    EXPECT_TRUE(reader_->Log().empty()) << plat::ToUtf8(reader_->Log());
  }
}

// The attribute values of the points' rows, in the point table, against
// ogr2ogr's columns (id, name, h, day after the WKT); the geometry column is
// no field, the fields of the empty kinds are gone.
TEST_F(SqlSpatialPostgis, TheOtherColumnsBecomeTheObjectsAttributes) {
  std::unique_ptr<OrvLayer> layer(Reader().LoadLayer(u"pts", nullptr, nullptr, nullptr));
  ASSERT_NE(layer, nullptr) << plat::ToUtf8(reader_->GetErrorText());
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  ASSERT_EQ(table->GetFieldCount(), 4);
  EXPECT_EQ(std::u16string(table->GetFieldName(0)), u"id");
  EXPECT_EQ(std::u16string(table->GetFieldName(3)), u"day");
  EXPECT_EQ(table->GetField(0)->Type, 1);
  EXPECT_EQ(table->GetField(1)->Type, 0);
  EXPECT_EQ(table->GetField(2)->Type, 4);
  EXPECT_EQ(table->GetField(3)->Type, 23);
  EXPECT_EQ(table->GetField(3)->DateTimeType, 0x10);
  EXPECT_EQ(layer->GetKindDb(kOrvKindArc)->GetFieldCount(), 0);
  EXPECT_EQ(layer->GetKindDb(kOrvKindPolygon)->GetFieldCount(), 0);
  const std::string psql = server_->Psql("SELECT id, coalesce(name, ''), h FROM pts;");
  std::istringstream in(psql);
  std::string line;
  int record = 0;
  while (std::getline(in, line)) {
    ++record;
    const size_t a = line.find('|'), b = line.rfind('|');
    EXPECT_EQ(Cell(table, 0, record), line.substr(0, a));
    EXPECT_EQ(Cell(table, 1, record), line.substr(a + 1, b - a - 1));
    EXPECT_DOUBLE_EQ(std::stod(Cell(table, 2, record)), std::stod(line.substr(b + 1)));
  }
  EXPECT_EQ(record, 3);
  const std::vector<std::string> ogr = Ogr("pts");
  ASSERT_EQ(ogr.size(), 3u);
  EXPECT_NE(ogr[0].find("2026/12/17"), std::string::npos) << ogr[0];
  EXPECT_NE(Cell(table, 3, 1).find("2026"), std::string::npos) << Cell(table, 3, 1);
  EXPECT_TRUE(Cell(table, 3, 2).empty()) << Cell(table, 3, 2);
}

// The slot's read: only the features meeting the box, through the column
// found by its type's name (here "shape"), the schema and table quoted.
TEST_F(SqlSpatialPostgis, TheBoundingBoxKeepsTheFeaturesInsideIt) {
  SQLSpatialADO& reader = Reader();
  reader.SetMode(2);
  const double box[4] = {-2000, 0, 100, 3000};
  std::unique_ptr<OrvLayer> layer(reader.LoadLayer(u"pts", nullptr, nullptr, box));
  ASSERT_NE(layer, nullptr) << plat::ToUtf8(reader.GetErrorText());
  EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), 2);
  EXPECT_EQ(layer->GetKindDb(kOrvKindPoint)->GetFieldCount(), 4);
  const double east[4] = {139.55, 35.0, 140, 36};
  std::unique_ptr<OrvLayer> lines(Reader().LoadLayer(u"survey.lines", nullptr, nullptr, east));
  ASSERT_NE(lines, nullptr) << plat::ToUtf8(reader_->GetErrorText());
  EXPECT_EQ(lines->GetCount(kOrvKindArc, 0), 1);
  EXPECT_NE(reader_->LastQuery().find("\"survey\".\"lines\""), std::string::npos) << reader_->LastQuery();
  EXPECT_NE(reader_->LastQuery().find("WHERE \"shape\" &&"), std::string::npos) << reader_->LastQuery();
}

// SRIDs of the tables set the block; PROJ's name of each SRID says the same
// datum and zone.
TEST_F(SqlSpatialPostgis, TheFirstRowsSridSetsTheCoordinateBlock) {
  struct Case {
    const char* table;
    int type, datum, plane, utm;
  };
  const Case cases[] = {
      {"pts", 1, 2, 9, 0}, {"polys", 1, 1, 9, 0}, {"mpts", 1, 1, 0, 54}, {"mlines", 2, 2, -1, -1},
      {"mpolys", 1, 0, 9, 0}, {"pointm", 2, 1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    SQLSpatialADO& reader = Reader();
    reader.SetDefaultCoord(2, 5, 53, 1);
    std::unique_ptr<OrvLayer> layer(reader.LoadLayer(plat::FromUtf8(c.table).c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(layer, nullptr);
    const CoordBlock& b = layer->GetBlock();
    EXPECT_EQ(b.Type, c.type);
    EXPECT_EQ(b.JGD, c.datum);
    if (c.plane >= 0) EXPECT_EQ(b.RectKei, c.plane);
    if (c.utm >= 0) EXPECT_EQ(b.UtmZone, c.utm);
    if (c.plane < 0) EXPECT_EQ(b.RectKei, 5);  // degrees keep the default zones
  }
}

TEST(SqlSpatialSrid, TheMappingTableAgreesWithProj) {
  if (std::system("projinfo EPSG:4326 -q -o PROJ > /dev/null 2>&1") != 0) GTEST_SKIP() << "projinfo (proj-bin)";
  struct Case {
    int srid, type, datum, plane, utm;
    const char* name;  // a part of PROJ's name for the SRID
  };
  const char* datums[] = {"Tokyo", "JGD2000", "JGD2011"};
  const Case cases[] = {
      {2443, 1, 1, 1, 0, "JGD2000 / Japan Plane Rectangular CS I\""},
      {2451, 1, 1, 9, 0, "JGD2000 / Japan Plane Rectangular CS IX\""},
      {2461, 1, 1, 19, 0, "JGD2000 / Japan Plane Rectangular CS XIX\""},
      {4612, 2, 1, -1, -1, "JGD2000\""},
      {4301, 2, 0, -1, -1, "Tokyo\""},
      {6668, 2, 2, -1, -1, "JGD2011\""},
      {6669, 1, 2, 1, 0, "JGD2011 / Japan Plane Rectangular CS I\""},
      {6677, 1, 2, 9, 0, "JGD2011 / Japan Plane Rectangular CS IX\""},
      {6687, 1, 2, 19, 0, "JGD2011 / Japan Plane Rectangular CS XIX\""},
      {6688, 1, 2, 0, 51, "JGD2011 / UTM zone 51N\""},
      {6692, 1, 2, 0, 55, "JGD2011 / UTM zone 55N\""},
      {30161, 1, 0, 1, 0, "Tokyo / Japan Plane Rectangular CS I\""},
      {30169, 1, 0, 9, 0, "Tokyo / Japan Plane Rectangular CS IX\""},
      {4326, 2, 1, -1, -1, "WGS 84\""},
      {32654, 1, 1, 0, 54, "WGS 84 / UTM zone 54N\""},
      {32754, 1, 1, 0, 54, "WGS 84 / UTM zone 54S\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.srid);
    CoordBlock block{};
    block.RectKei = 3;
    block.UtmZone = 52;
    ASSERT_EQ(SetCoordFromSrid(&block, c.srid), 1);
    EXPECT_EQ(block.Type, c.type);
    EXPECT_EQ(block.JGD, c.datum);
    EXPECT_EQ(block.RectKei, c.plane < 0 ? 3 : c.plane);
    EXPECT_EQ(block.UtmZone, c.utm < 0 ? 52 : c.utm);
    const std::string wkt = RunCommand("projinfo EPSG:" + std::to_string(c.srid) + " -q -o WKT2:2019 2>/dev/null");
    EXPECT_NE(wkt.find(c.name), std::string::npos) << wkt.substr(0, 120);
    // The WGS 84 systems stand on the datum of JGD2000 (the same frame).
    if (std::string(c.name).rfind("WGS 84", 0) != 0) EXPECT_NE(wkt.find(datums[c.datum]), std::string::npos);
  }
  // The UTM zones of the 16000 range (EPSG's conversions, not systems).
  CoordBlock utm{};
  EXPECT_EQ(SetCoordFromSrid(&utm, 16054), 1);
  EXPECT_EQ(utm.UtmZone, 54);
  EXPECT_EQ(utm.RectKei, 0);
  CoordBlock block{};
  block.Type = 7;
  for (int unknown : {0, 3857, 2442, 2462, 6693, 32661, 32700})
    EXPECT_EQ(SetCoordFromSrid(&block, unknown), 0) << unknown;
  EXPECT_EQ(block.Type, 7);
}

// Values with m (and z with m) as PostGIS's ST_AsBinary gives them, in both
// byte orders: x, y (and z) as ST_AsText says, m skipped, each value read to
// its end.
TEST_F(SqlSpatialPostgis, MeasuredValuesFromPostgisDecodeInBothByteOrders) {
  struct Case {
    const char* table;
    int ordinates;  // per point in ST_AsText
    bool z;
  };
  const Case cases[] = {{"pointm", 3, false}, {"linezm", 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string out = server_->Psql(std::string("SELECT encode(ST_AsBinary(geom, 'NDR'), 'hex'), "
                                                      "encode(ST_AsBinary(geom, 'XDR'), 'hex'), ST_AsText(geom) FROM ") +
                                          c.table + ";");
    const size_t a = out.find('|'), b = out.find('|', a + 1);
    ASSERT_NE(b, std::string::npos) << out;
    const std::vector<double> text = Numbers(out.substr(b + 1));
    std::vector<double> want;
    for (size_t i = 0; i < text.size(); ++i)
      if (static_cast<int>(i % c.ordinates) < (c.z ? 3 : 2)) want.push_back(text[i]);
    for (const std::string& hex : {out.substr(0, a), out.substr(a + 1, b - a - 1)}) {
      std::vector<uint8_t> bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      OrvLayer layer;
      size_t offset = 0;
      EXPECT_GT(DecodeWkb(&layer, bytes.data(), bytes.size(), &offset, nullptr), 0) << hex;
      EXPECT_EQ(offset, bytes.size());
      EXPECT_EQ(Ordinates(layer, c.z), want);
    }
  }
  // The reader itself drops m too.
  std::unique_ptr<OrvLayer> layer(Reader().LoadLayer(u"linezm", nullptr, nullptr, nullptr));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Ordinates(*layer, true), (std::vector<double>{1, 2, 3, 5, 6, 7, 9, 10, 11}));
}

// A table without a geometry column: code 1 and the log line; a missing
// table: the opening error; names that would end the statement stay names.
TEST_F(SqlSpatialPostgis, ErrorsAndHostileNamesReachNoStatementOfTheirOwn) {
  int error = 0;
  EXPECT_EQ(Reader().LoadLayer(u"nogeom", &error, nullptr, nullptr), nullptr);
  EXPECT_EQ(error, kSqlSpatialNoGeometryColumn);
  EXPECT_EQ(plat::ToUtf8(reader_->Log()), "[SELECT * FROM \"nogeom\" LIMIT 1] ジオメトリーフィールドなし\r\n");
  const char16_t* hostile[] = {u"keep\"; DROP TABLE keep; --", u"x; DROP TABLE keep; --.t",
                               u"survey\".\"lines\" ; DROP TABLE keep; --"};
  for (const char16_t* name : hostile) {
    SCOPED_TRACE(plat::ToUtf8(name));
    EXPECT_EQ(Reader().LoadLayer(name, &error, nullptr, nullptr), nullptr);
    EXPECT_NE(reader_->Log().find(u"テーブルオープンエラー"), std::u16string::npos) << plat::ToUtf8(reader_->Log());
    const double box[4] = {0, 0, 1, 1};
    reader_->SetMode(2);
    EXPECT_EQ(reader_->LoadLayer(name, &error, nullptr, box), nullptr);
  }
  EXPECT_EQ(server_->Psql("SELECT count(*) FROM keep;"), "0\n");
  // The server ran every hostile name inside a quoted identifier only.
  const std::string log = server_->Log();
  EXPECT_EQ(log.find("statement: DROP"), std::string::npos);
  EXPECT_NE(log.find("\"keep\"\"; DROP TABLE keep; --\""), std::string::npos);
}

// The connection texts of the three forms, and the default driver, which is
// not registered here and is refused before any driver sees the text.
TEST(SqlSpatialConnect, TheConnectionTextsOfTheThreeForms) {
  SQLSpatialADO reader;
  reader.SetServer(u"db.local", u"gis", u"PostgreSQL Unicode");
  reader.SetLogin(1, u"u", u"p;x");
  EXPECT_EQ(reader.ConnectText(), "Driver={PostgreSQL Unicode};Server=db.local;Database=gis;Uid=u;Pwd={p;x};");
  reader.SetServer(u"sql.local", u"gis", u"ODBC Driver 18 for SQL Server");
  EXPECT_EQ(reader.ConnectText(),
            "Driver={ODBC Driver 18 for SQL Server};Server=sql.local;Database=gis;Trusted_Connection=yes;");
  reader.SetLogin(0, u"u", u"p");
  EXPECT_EQ(reader.ConnectText(),
            "Driver={ODBC Driver 18 for SQL Server};Server=sql.local;Database=gis;Trusted_Connection=no;Uid=u;Pwd=p;");
  SQLSpatialADO plain;
  plain.SetServer(u"sql.local", u"gis", nullptr);
  EXPECT_EQ(plain.ConnectText(), "Driver={SQL Server Native Client 10.0};Server=sql.local;Database=gis;"
                                 "Trusted_Connection=yes;");
  FakeDbLinkAsker asker(true);
  EXPECT_EQ(plain.LoadLayer(u"roads", nullptr, nullptr, nullptr), nullptr);
  EXPECT_NE(plain.GetErrorText().find(u"SQL Server Native Client 10.0"), std::u16string::npos)
      << plat::ToUtf8(plain.GetErrorText());
  // SQL Server names go in brackets, a bracket doubled.
  EXPECT_EQ(plain.TableExpression(u"a]b"), "[a]]b]");
}

// Rows of an SQLite table read as a record set: a value cut short and one
// nested a thousand deep cost their rows and a log line each; the rows
// around them come in with their attributes.
TEST(SqlSpatialRows, ABadValueCostsItsRowOnly) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  TestScratch scratch;
  const std::string file = scratch.Path("rows.sqlite");
  std::string nested;
  for (int i = 0; i < 1000; ++i) nested += "010700000001000000";
  nested += "0101000000000000000000F03F0000000000000040";
  const std::string sql = "CREATE TABLE t (id INTEGER, name TEXT, g BLOB);"
                          "INSERT INTO t VALUES (1, 'a', X'0101000000000000000000F03F0000000000000040');"
                          "INSERT INTO t VALUES (2, 'cut', X'0102000000030000000000000000000000');"
                          "INSERT INTO t VALUES (3, 'nested', X'" + nested + "');"
                          "INSERT INTO t VALUES (4, 'd', X'010100000000000000000008400000000000001040');";
  ASSERT_EQ(std::system(("sqlite3 '" + file + "' \"" + sql + "\"").c_str()), 0);
  plat::OdbcConnection db;
  plat::OdbcError failure;
  ASSERT_TRUE(db.Connect("Driver={SQLite3};Database=" + file + ";", &failure)) << failure.message;
  plat::OdbcCursor rows;
  ASSERT_TRUE(rows.Open(db, "SELECT id, name, g AS st_asbinary, 0 AS st_srid FROM t", {}, &failure)) << failure.message;
  SQLSpatialADO reader;
  OrvLayer layer;
  EXPECT_EQ(reader.LoadFeatures(&layer, &rows, 1, nullptr), 2);
  ASSERT_EQ(layer.GetCount(kOrvKindPoint, 0), 2);
  EXPECT_EQ(Ordinates(layer, false), (std::vector<double>{1, 2, 3, 4}));
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  ASSERT_EQ(table->GetFieldCount(), 2);
  EXPECT_EQ(Cell(table, 1, 1), "a");
  EXPECT_EQ(Cell(table, 1, 2), "d");
  const std::string log = plat::ToUtf8(reader.Log());
  EXPECT_NE(log.find("アークレコード 座標点数 =3"), std::string::npos) << log;
  EXPECT_NE(log.find(" レイヤー要素追加エラー(2)"), std::string::npos) << log;
  EXPECT_NE(log.find(" レイヤー要素追加エラー(3)"), std::string::npos) << log;
}

// Settings of a template layer onto a loaded one: field definitions merged
// by name (render keys moved to the template's), titles, display fields,
// status and the coordinate block's scale and datum.
TEST(SqlSpatialRows, ALoadedLayerTakesTheTemplatesSettings) {
  OrvLayer layer, templ;
  OrvDb* own = layer.GetKindDb(kOrvKindPoint);
  OrvDb* other = templ.GetKindDb(kOrvKindPoint);
  own->AddFieldNamed(1, u"id", 0, 16);
  own->AddFieldNamed(0, u"name", 0, 16);
  own->GetField(1)->RenderKey = 1;
  other->AddFieldNamed(0, u"id", 0, 32);
  other->AddFieldNamed(0, u"kind", 0, 16);
  other->GetField(1)->RenderKey = 1;
  other->SetCellParsed(1, 0, u"既定", 0);
  templ.SetKindTitle(kOrvKindPoint, u"杭");
  templ.SetStatus(0);
  templ.Block().RectScaleDenomi = 2500;
  templ.Block().JGD = 2;
  EXPECT_EQ(layer.CopySettingsFrom(&templ), 1);
  ASSERT_EQ(own->GetFieldCount(), 3);
  EXPECT_EQ(own->GetField(0)->Type, 0);  // the template's definition of "id"
  EXPECT_EQ(own->GetField(0)->CharSize, 32);
  EXPECT_EQ(own->GetField(1)->RenderKey, 0);
  EXPECT_EQ(std::u16string(own->GetFieldName(2)), u"kind");
  EXPECT_EQ(own->GetField(2)->RenderKey, 1);
  EXPECT_EQ(Cell(own, 2, 0), "既定");
  ASSERT_NE(layer.GetKindTitle(kOrvKindPoint), nullptr);
  EXPECT_EQ(*layer.GetKindTitle(kOrvKindPoint), u"杭");
  EXPECT_EQ(layer.GetStatus(), 0);
  EXPECT_EQ(double(layer.GetBlock().RectScaleDenomi), 2500);
  EXPECT_EQ(layer.GetBlock().JGD, 2);
}

// A table of 200,000 points read in pages of 10,000: a page report before
// each page ("offset / rows records ( percent % )", the count ogrinfo gives
// as the total), row reports every 1,024 rows of a page, every row in its
// order across the pages; without paging one read with the same total.
TEST_F(SqlSpatialPostgis, ALargeTableComesInPagesWithProgress) {
  ASSERT_TRUE(MakeBigTable());
  const std::string info =
      RunCommand("ogrinfo -ro -so 'PG:host=" + server_->Socket() + " dbname=postgres user=postgres' big 2>/dev/null");
  const size_t at = info.find("Feature Count: ");
  ASSERT_NE(at, std::string::npos) << info;
  const long long rows = std::stoll(info.substr(at + 15));
  ASSERT_EQ(rows, 200000);
  {
    PagingOn paging;
    ReadWatch watch;
    std::unique_ptr<OrvLayer> layer(Reader().LoadLayer(u"big", nullptr, &watch, nullptr));
    ASSERT_NE(layer, nullptr) << plat::ToUtf8(reader_->GetErrorText());
    EXPECT_FALSE(reader_->Cancelled());
    EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), rows);
    for (int n : {1, 10000, 10001, 123457, 200000}) ExpectBigRow(*layer, n);
    // 20 full pages, then the empty one after them.
    ASSERT_EQ(watch.pages.size(), 21u);
    for (size_t p = 0; p < watch.pages.size(); ++p)
      EXPECT_EQ(watch.pages[p], (std::pair<int64_t, int64_t>(static_cast<int64_t>(p) * 10000, rows))) << p;
    ASSERT_EQ(watch.texts.size(), 21u);
    EXPECT_EQ(watch.texts[0], "0 / 200000 records  ( 0.00  % )");
    EXPECT_EQ(watch.texts[1], "10000 / 200000 records  ( 5.00  % )");
    EXPECT_EQ(watch.texts[20], "200000 / 200000 records  ( 100.00  % )");
    // Rows 1, 1025, ..., 9217 of each page, of the page's size.
    ASSERT_EQ(watch.rows.size(), 200u);
    EXPECT_EQ(watch.rows[0], (std::pair<int64_t, int64_t>(1, 10000)));
    EXPECT_EQ(watch.rows[9], (std::pair<int64_t, int64_t>(9217, 10000)));
    EXPECT_EQ(watch.rows[10], (std::pair<int64_t, int64_t>(1, 10000)));
    EXPECT_NE(reader_->LastQuery().find(" ORDER BY \"tableoid\", \"ctid\" LIMIT 10000 OFFSET 200000"), std::string::npos)
        << reader_->LastQuery();
  }
  ReadWatch whole;
  std::unique_ptr<OrvLayer> layer(Reader().LoadLayer(u"big", nullptr, &whole, nullptr));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), rows);
  EXPECT_EQ(whole.texts, (std::vector<std::string>{"0 / 200000 records  ( 0.00  % )"}));
  ASSERT_EQ(whole.rows.size(), 196u);  // rows 1, 1025, ..., 199681
  EXPECT_EQ(whole.rows.back(), (std::pair<int64_t, int64_t>(199681, rows)));
  EXPECT_EQ(reader_->LastQuery().find("ORDER BY"), std::string::npos);
}

// A cancel stops the read where it is asked for, and the layer keeps what
// was read: at the report before the second page, the first page's 10,000
// rows; at the second row report of the second page, 10,000 + 1,024 rows.
// With a box nothing is counted nor paged: "0  records" of 100.
TEST_F(SqlSpatialPostgis, ACancelKeepsTheRowsReadBeforeIt) {
  ASSERT_TRUE(MakeBigTable());
  PagingOn paging;
  struct Case {
    int cancelAtPage, cancelAtRow;
    int points;
    size_t pages;
  };
  const Case cases[] = {{1, -1, 10000, 2}, {-1, 11, 11024, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    ReadWatch watch;
    watch.cancelAtPage = c.cancelAtPage;
    watch.cancelAtRow = c.cancelAtRow;
    std::unique_ptr<OrvLayer> layer(Reader().LoadLayer(u"big", nullptr, &watch, nullptr));
    ASSERT_NE(layer, nullptr) << plat::ToUtf8(reader_->GetErrorText());
    EXPECT_TRUE(reader_->Cancelled());
    EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), c.points);
    EXPECT_EQ(watch.pages.size(), c.pages);
    ExpectBigRow(*layer, c.points);
    EXPECT_EQ(layer->GetBlock().RectKei, 9);
    EXPECT_TRUE(reader_->Log().empty()) << plat::ToUtf8(reader_->Log());
  }
  // A cancel before the first page leaves nothing: no usable geometry.
  ReadWatch first;
  first.cancelAtPage = 0;
  int error = 0;
  EXPECT_EQ(Reader().LoadLayer(u"big", &error, &first, nullptr), nullptr);
  EXPECT_EQ(error, kSqlSpatialNoUsableGeometry);
  ReadWatch boxed;
  SQLSpatialADO& reader = Reader();
  reader.SetMode(2);
  const double box[4] = {0, 1, 999, 2.5};
  std::unique_ptr<OrvLayer> layer(reader.LoadLayer(u"big", nullptr, &boxed, box));
  ASSERT_NE(layer, nullptr) << plat::ToUtf8(reader.GetErrorText());
  const std::string count = server_->Psql("SELECT count(*) FROM big WHERE geom && 'BOX(0 1, 999 2.5)'::box2d;");
  EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), std::stoi(count));
  EXPECT_EQ(boxed.texts, (std::vector<std::string>{"0  records"}));
  EXPECT_EQ(boxed.pages, (std::vector<std::pair<int64_t, int64_t>>{{0, 100}}));
}

// Every arc read brings the nodes of its own ends (one for a closed arc),
// so the finishing node pass runs for layers of points only and adds
// nothing there: the nodes are those PostGIS counts from the rows' closed
// and open arcs (rings for polygons), each arc listed at both of its nodes
// at its end vertices; a layer of points has none.
TEST_F(SqlSpatialPostgis, EachArcKeepsTheNodesOfItsOwnEnds) {
  ASSERT_TRUE(server_->Sql(
      "CREATE TABLE IF NOT EXISTS net AS SELECT n AS id, ST_GeomFromText(w, 6677) AS geom FROM (VALUES "
      "(1, 'LINESTRING(0 0, 10 0)'), (2, 'LINESTRING(10 0, 10 10, 20 10)'), (3, 'LINESTRING(20 10, 0 0)'), "
      "(4, 'LINESTRING(10 0, 5 -5)'), (5, 'LINESTRING(30 30, 40 40, 30 30)'), (6, 'LINESTRING(50 50, 60 60)')) "
      "AS v(n, w);"));
  struct Case {
    const char* table;
    const char* arcs;  // the arcs as PostGIS gives them
  };
  const Case cases[] = {
      {"net", "SELECT geom FROM net"},
      {"polys", "SELECT ST_ExteriorRing((ST_DumpRings(geom)).geom) FROM polys"},
      {"mpolys", "SELECT ST_ExteriorRing((ST_DumpRings((ST_Dump(geom)).geom)).geom) FROM mpolys"},
      {"survey.lines", "SELECT shape FROM survey.lines"},
      {"pts", "SELECT NULL::geometry WHERE false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string nodes = server_->Psql(
        std::string("SELECT coalesce(sum(CASE WHEN ST_IsClosed(g) THEN 1 ELSE 2 END), 0) FROM (") + c.arcs + ") AS a(g);");
    std::unique_ptr<OrvLayer> layer(Reader().LoadLayer(plat::FromUtf8(c.table).c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(layer, nullptr) << plat::ToUtf8(reader_->GetErrorText());
    EXPECT_EQ(layer->GetCount(kOrvKindNode, 0), std::stoi(nodes));
    int listed = 0;
    for (int n = 1; n <= layer->GetCount(kOrvKindNode, 1); ++n)
      if (const OrvNodeRecord* node = layer->GetNode(n, 0)) listed += node->ArcCount;
    EXPECT_EQ(listed, 2 * layer->GetCount(kOrvKindArc, 0));
    for (int a = 1; a <= layer->GetCount(kOrvKindArc, 1); ++a) {
      const OrvArcRecord* arc = layer->GetArc(a, 0);
      ASSERT_NE(arc, nullptr);
      const double* last = arc->AP + 3 * (arc->PointCount - 1);
      for (int end : {0, 1}) {
        const OrvNodeRecord* node = layer->GetNode(end == 0 ? arc->N1 : arc->N2, 0);
        ASSERT_NE(node, nullptr) << a;
        const double* at = end == 0 ? arc->AP : last;
        EXPECT_EQ(node->P[0], at[0]) << a;
        EXPECT_EQ(node->P[1], at[1]) << a;
        const int32_t want = end == 0 ? a : -a;
        EXPECT_NE(std::find(node->Arcs, node->Arcs + node->ArcCount, want), node->Arcs + node->ArcCount) << a;
      }
    }
  }
}
