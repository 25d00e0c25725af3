// A spatial-database slot entry read from an SQLite file through the SQLite
// ODBC driver: the features meeting the view's rectangle come in as points
// and arcs, again only when the view leaves the loaded rectangle, and a
// missing table answers the driver's error text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "raster/waline/wvec_sql_odbc_loader.h"
#include "raster/waline/wvec_sql_source.h"
#include "waline_fixture.h"

namespace {

struct Sink : OrvLoadErrorSink {
  std::u16string text;
  void AddText(const std::u16string& t) override { text += t; }
};

// roads: two lines near the origin, one far away, and a point.
std::string MakeDatabase(const std::string& path) {
  const std::string sql =
      "CREATE TABLE roads (id INTEGER, name TEXT, geom TEXT);"
      "INSERT INTO roads VALUES (1, 'a', 'LINESTRING (10 10, 40 40)');"
      "INSERT INTO roads VALUES (2, 'b', 'MULTILINESTRING ((20 5, 20 60), (25 5, 25 60))');"
      "INSERT INTO roads VALUES (3, 'c', 'LINESTRING (5000 5000, 5100 5100)');"
      "INSERT INTO roads VALUES (4, 'd', 'POINT (30 30)');";
  return "sqlite3 '" + path + "' \"" + sql + "\"";
}

}  // namespace

TEST(WvecSqlOdbc, AnSqliteTableComesInForTheViewThroughTheOdbcDriver) {
  TestScratch scratch;
  const std::string database = scratch.Path("lines.sqlite");
  ASSERT_EQ(std::system(MakeDatabase(database).c_str()), 0);
  const OrvSqlSpatialLoader previous = OrvSetSqlSpatialLoader(&OrvLoadSqlSpatialOverOdbc);
  OrvWaLine set;
  OrvWvecSlot& slot = *set.GetSlot(0);
  OrvSqlSpatialSource source;
  source.driver = u"SQLite3";
  source.database = plat::FromUtf8(database);
  source.table = u"roads";
  slot.AddOrReplaceLayerInfo(Entry(slot, OrvMakeSqlSpatialEntry(source), u"db"));
  source.table = u"missing";
  slot.AddOrReplaceLayerInfo(Entry(slot, OrvMakeSqlSpatialEntry(source), u"db2"));
  slot.GetLayerInfo(0)->coord.Type = 1;
  const double view[4] = {0, 0, 100, 100};
  OrvLayer* layer = slot.OpenVectorFile(0, view, nullptr);
  ASSERT_NE(nullptr, layer);
  EXPECT_EQ(3, layer->GetCount(kOrvKindArc, 0));
  EXPECT_EQ(1, layer->GetCount(kOrvKindPoint, 0));
  const double inside[4] = {10, 10, 90, 90};
  EXPECT_EQ(layer, slot.OpenVectorFile(0, inside, nullptr));
  const double far[4] = {0, 0, 6000, 6000};
  OrvLayer* wider = slot.OpenVectorFile(0, far, nullptr);
  ASSERT_NE(nullptr, wider);
  EXPECT_EQ(4, wider->GetCount(kOrvKindArc, 0));
  Sink sink;
  EXPECT_EQ(nullptr, slot.OpenVectorFile(1, view, &sink));
  EXPECT_NE(std::u16string::npos, sink.text.find(u"missing")) << plat::ToUtf8(sink.text);
  OrvSetSqlSpatialLoader(previous);
}

TEST(WvecSqlOdbc, TheConnectionTextTakesTheDriverAndTheLogin) {
  OrvSqlSpatialSource source;
  source.database = u"/data/a.sqlite";
  EXPECT_EQ("Driver={SQLite3};Database=/data/a.sqlite;", OrvSqlSpatialConnectText(source));
  source.driver = u"PostgreSQL Unicode";
  source.server = u"db.local";
  source.user = u"u";
  source.password = u"p";
  EXPECT_EQ("Driver={PostgreSQL Unicode};Server=db.local;Database=/data/a.sqlite;UID=u;PWD=p;",
            OrvSqlSpatialConnectText(source));
  // Stored texts never add attributes of their own.
  source.password = u"p;Database=/etc/other";
  source.user = u"a}b";
  source.database = u" spaced.sqlite";
  EXPECT_EQ("Driver={PostgreSQL Unicode};Server=db.local;Database={ spaced.sqlite};UID={a}}b};"
            "PWD={p;Database=/etc/other};",
            OrvSqlSpatialConnectText(source));
}
