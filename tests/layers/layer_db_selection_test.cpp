// A table copied as its owner layer's selected objects: the records of the
// layer's selected points, in number order, while the table's own selection
// is kept; without the layers' service or an owner layer, every record.
#include "layers/layer_db_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_dup_mode.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace {

struct InstalledSelection {
  InstalledSelection() : previous(OrvSetDbLayerSelection(&selection)) {}
  ~InstalledSelection() { OrvSetDbLayerSelection(previous); }
  OrvLayerDbSelection selection;
  OrvDbLayerSelection* previous;
};

TEST(LayerDbSelection, ATableCopiesTheRecordsOfItsLayersSelectedObjects) {
  OrvLayer layer;
  for (int n = 1; n <= 5; ++n) {
    const _FPOINT p(n, n);
    layer.AddPoint(1, &p, 0);
  }
  auto* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldString, u"name", 0, 1);
  table->SetRecordCount(5);
  for (int32_t r = 1; r <= 5; ++r) table->SetCellParsed(0, r, (u"p" + std::u16string(1, u'0' + r)).c_str(), 0);
  layer.SetKindDb(kOrvKindPoint, table, 1);
  ASSERT_EQ(layer.GetKindDb(kOrvKindPoint), table);
  ASSERT_EQ(table->GetOwnerLayer(), &layer);
  for (int n : {4, 2}) layer.SetRecordFlags(kOrvKindPoint, n, 0, kOrvFlagSelected);
  table->AddSelected(5, 0);

  const struct {
    bool installed;
    std::vector<std::u16string> names;
  } cases[] = {
      {true, {u"p2", u"p4"}},
      {false, {u"p1", u"p2", u"p3", u"p4", u"p5"}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<InstalledSelection> service(c.installed ? new InstalledSelection : nullptr);
    std::unique_ptr<OrvDb> copy(OrvDb::Dup(table, kDupLayerSelected | kDupMaterialise));
    ASSERT_TRUE(copy);
    std::vector<std::u16string> names;
    for (int32_t r = 1; r <= copy->GetCount(0); ++r) names.push_back(copy->CellText(0, r));
    EXPECT_EQ(names, c.names) << c.installed;
    std::vector<int32_t> kept;
    table->GetSelectionVector(&kept);
    EXPECT_EQ(kept, (std::vector<int32_t>{5})) << "the table's own selection is kept";
  }
  // A table of no layer: every record.
  InstalledSelection service;
  std::unique_ptr<OrvDb> loose(OrvDb::Dup(table, kDupFull));
  ASSERT_TRUE(loose);
  std::unique_ptr<OrvDb> again(OrvDb::Dup(loose.get(), kDupLayerSelected));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetCount(0), 5);
}

}  // namespace
