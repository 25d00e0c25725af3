// A PostGIS table as background lines: the sample project, its line set's
// first slot holding an entry of a PostgreSQL table (a server of the walk's
// own, on a private socket) of polygons with a hole and lines over the
// current layer, opens with that entry; once the user said yes to the
// project's database question and chose 背景ラインを表示, the table's
// geometry, read as well-known binary through psqlODBC, draws on the map.
#include <cstdio>
#include <cstring>
#include <string>

#include "acceptance_walk.h"
#include "layers/orv_layer.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "raster/waline/wvec_sql_source.h"
#include "../../support/pg_test_server.h"

namespace acceptance_walk {
namespace {

// The table "区画": a square with a square hole over the middle of the
// rectangle, and its two diagonals; SRID 0, so the entry's system applies.
std::string ParcelsSql(const QyDRect& a) {
  const double w = a.Width(), h = a.Height();
  char sql[2048];
  std::snprintf(sql, sizeof sql,
                "CREATE EXTENSION IF NOT EXISTS postgis;\n"
                "CREATE TABLE \"区画\" (id integer, name text, geom geometry);\n"
                "INSERT INTO \"区画\" VALUES (1, '外周', ST_GeomFromText('POLYGON((%.6f %.6f, %.6f %.6f, %.6f %.6f,"
                " %.6f %.6f, %.6f %.6f), (%.6f %.6f, %.6f %.6f, %.6f %.6f, %.6f %.6f, %.6f %.6f))')),"
                " (2, '対角線', ST_GeomFromText('MULTILINESTRING((%.6f %.6f, %.6f %.6f), (%.6f %.6f, %.6f %.6f))'));\n",
                a.x1 + w * 0.2, a.y1 + h * 0.2, a.x1 + w * 0.2, a.y1 + h * 0.8, a.x1 + w * 0.8, a.y1 + h * 0.8,
                a.x1 + w * 0.8, a.y1 + h * 0.2, a.x1 + w * 0.2, a.y1 + h * 0.2, a.x1 + w * 0.4, a.y1 + h * 0.4,
                a.x1 + w * 0.6, a.y1 + h * 0.4, a.x1 + w * 0.6, a.y1 + h * 0.6, a.x1 + w * 0.4, a.y1 + h * 0.6,
                a.x1 + w * 0.4, a.y1 + h * 0.4, a.x1, a.y1, a.x2, a.y2, a.x1, a.y2, a.x2, a.y1);
  return sql;
}

_OrvLayerInfoSt ParcelsEntry(OrvWvecSlot& slot, const OrvLayer& current, const PgTestServer& server) {
  OrvSqlSpatialSource source;
  source.driver = u"PostgreSQL Unicode";
  source.server = plat::FromUtf8(server.Socket());
  source.database = u"postgres";
  source.user = u"postgres";
  source.table = u"区画";
  source.flag = u"1";
  _OrvLayerInfoSt entry;
  std::memset(&entry, 0, sizeof entry);
  entry.Status = 1;
  entry.coord = current.GetBlock();
  entry.Path = static_cast<int32_t>(slot.InternText(OrvMakeSqlSpatialEntry(source).c_str()));
  entry.title = static_cast<int32_t>(slot.InternText(u"区画"));
  return entry;
}

}  // namespace

TEST_F(AcceptanceWalk, APostgisTableDrawsAsBackgroundLines) {
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  {
    OrvMgr sample(1);
    int code = 0;
    ASSERT_EQ(sample.OpenFile(plat::FromUtf8(project.string()), &code, nullptr), 1) << code;
    OrvLayer* current = sample.GetCurrentLayer();
    ASSERT_NE(current, nullptr);
    QyDRect area;
    ASSERT_NE(current->GetExtentRect(&area), 0);
    ASSERT_TRUE(server.Sql(ParcelsSql(area))) << "PostGIS (postgresql-15-postgis-3) could not be set up";
    OrvWvecSlot* slot = sample.GetWaLine()->GetSlot(0);
    ASSERT_NE(slot, nullptr);
    slot->AddOrReplaceLayerInfo(ParcelsEntry(*slot, *current, server));
    ASSERT_EQ(sample.SaveFile(plat::FromUtf8(project.string()), &code, nullptr), 1) << code;
  }
  xvfb_program::YesToEveryBox answers;
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    OrvWaLine* lines = opened->GetWaLine();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->GetSlot(0)->GetLayerCount(), 1);
    QAbstractButton* background = ButtonNamed(&dialog, QString::fromUtf16(u"背景"));
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"背景ラインを消す")));
    WaitFor([] { return false; }, 1000);
    const QImage without = map->grab().toImage();
    Shot("background-postgis-1-hidden");
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"背景ラインを表示")));
    ASSERT_TRUE(WaitFor([&] { return Differing(without, map->grab().toImage()) > 500; }, 8000))
        << "the PostGIS table did not draw";
    Shot("background-postgis-2-shown");
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"背景ラインを消す")));
  });
  // The reader's statements reached the server: the geometry as WKB.
  EXPECT_NE(server.Log().find("ST_AsBinary(\"geom\")"), std::string::npos);
  int questions = 0;
  for (const std::u16string& text : answers.texts)
    if (text.find(u"「区画」は外部のデータベースにリンクしています") != std::u16string::npos) ++questions;
  EXPECT_EQ(questions, 1);
}

}  // namespace acceptance_walk
