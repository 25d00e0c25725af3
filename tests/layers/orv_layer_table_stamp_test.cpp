// A cell changed through a layer's table stamps the layer's object with the
// current time (and, for the polygons of a layer whose deferred source is
// ready, the table's "@TimeStamp@" field); loading a layer, in its block or
// its XML form, keeps the times it read and stamps nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "layer_test_network.h"
#include "../support/test_scratch.h"

namespace {

constexpr int32_t kStamp = 1767225600 + 3600 * 9 + 61;  // 2026-01-01 09:01:01 UTC
constexpr double kStoredSerial = 46000.25;

double StampOf(OrvDb* table, int32_t record) {
  double serial = 0;
  std::memcpy(&serial, table->GetField(table->FindField(u"@TimeStamp@"))->CellWordPtr(record), 8);
  return serial;
}

// The two squares (packed), two points, and on every kind's table a number field and an
// "@TimeStamp@" field holding kStoredSerial, filled without stamps; every
// object then carries kStamp.
void FillLayer(OrvLayer& layer) {
  BuildTwoSquares(layer);
  const _FPOINT a(5, 5, 0), b(15, 5, 0);
  layer.AddPoint(1, &a, 0);
  layer.AddPoint(1, &b, 0);
  // Deleted records have no place in the XML form.
  layer.PackRecords();
  for (int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) {
    OrvDb* table = layer.GetKindDb(kind);
    const OrvDbStampPause pause(table);
    table->AddFieldNamed(1, u"n", 0, 16);
    table->AddFieldNamed(23, u"@TimeStamp@", 0, 16);
    const int count = layer.GetCount(kind, 1);
    table->SetRecordCount(count);
    for (int r = 1; r <= count; ++r) {
      table->SetCellInt(table->FindField(u"n"), r, r);
      std::memcpy(table->GetField(table->FindField(u"@TimeStamp@"))->CellWordPtr(r), &kStoredSerial, 8);
    }
  }
  layer.StampAllRecords(kStamp);
  layer.ClearModified();
}

}  // namespace

TEST(LayerTableStamp, AnEditThroughTheTableStampsTheObject) {
  struct Case {
    const char* what;
    int kind;
    bool readySource;
    bool field;
  } cases[] = {
      {"a point", kOrvKindPoint, false, false},
      {"an arc", kOrvKindArc, false, false},
      {"a polygon", kOrvKindPolygon, false, false},
      {"a polygon of a ready deferred source", kOrvKindPolygon, true, true},
  };
  for (const Case& c : cases) {
    OrvLayer layer;
    FillLayer(layer);
    if (c.readySource) {
      layer.m_stateInt = 1;
      layer.SetPathName(u"/data/街区.nav");
    }
    OrvDb* table = layer.GetKindDb(c.kind);
    const int64_t before = OrvCurrentTime();
    const double serialBefore = OrvDateFromTimeT(before);
    ASSERT_EQ(1, table->SetCellInt(table->FindField(u"n"), 2, 77)) << c.what;
    const int64_t after = OrvCurrentTime();
    EXPECT_GE(layer.GetRecordTime(c.kind, 2), static_cast<int32_t>(before)) << c.what;
    EXPECT_LE(layer.GetRecordTime(c.kind, 2), static_cast<int32_t>(after)) << c.what;
    EXPECT_EQ(kStamp, layer.GetRecordTime(c.kind, 1)) << c.what;
    if (c.field) {
      EXPECT_GE(StampOf(table, 2), serialBefore) << c.what;
      EXPECT_LE(StampOf(table, 2), OrvDateFromTimeT(after)) << c.what;
    } else {
      EXPECT_EQ(kStoredSerial, StampOf(table, 2)) << c.what;
    }
    EXPECT_EQ(kStoredSerial, StampOf(table, 1)) << c.what;
    // A suspended table leaves the object alone.
    layer.StampAllRecords(kStamp);
    {
      const OrvDbStampPause pause(table);
      ASSERT_EQ(1, table->SetCellInt(table->FindField(u"n"), 2, 78)) << c.what;
    }
    EXPECT_EQ(kStamp, layer.GetRecordTime(c.kind, 2)) << c.what;
    EXPECT_EQ(0, table->SuppressStamp) << c.what;
  }
}

TEST(LayerTableStamp, ALoadKeepsTheStoredTimesInEitherForm) {
  TestScratch dir;
  OrvLayer layer;
  FillLayer(layer);
  // A ready deferred source would have the polygon table stamp its field.
  layer.m_stateInt = 1;
  for (const char* name : {"layer.nav", "layer.navex"}) {
    int code = 0;
    ASSERT_EQ(1, layer.SaveFileSafely(dir.Wide(name), nullptr, 0, &code, nullptr)) << name << " " << code;
    OrvLayer copy;
    ASSERT_EQ(1, copy.OpenFile(dir.Wide(name), &code, nullptr)) << name << " " << code;
    EXPECT_EQ(0, copy.IsModified()) << name;
    for (int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) {
      ASSERT_EQ(layer.GetCount(kind, 1), copy.GetCount(kind, 1)) << name << " kind " << kind;
      OrvDb* table = copy.GetKindDb(kind);
      EXPECT_EQ(0, table->SuppressStamp) << name << " kind " << kind;
      for (int r = 1; r <= copy.GetCount(kind, 1); ++r) {
        EXPECT_EQ(kStamp, copy.GetRecordTime(kind, r)) << name << " kind " << kind << " record " << r;
        EXPECT_EQ(r, table->GetCellInt(table->FindField(u"n"), r, 0)) << name << " kind " << kind;
        EXPECT_EQ(kStoredSerial, StampOf(table, r)) << name << " kind " << kind << " record " << r;
      }
    }
  }
}
