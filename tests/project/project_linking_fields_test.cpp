// The search for layer-table fields linked to an attribute table, over the
// registered projects' layers and the shown slots of their background line
// sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/orv_linking_fields.h"
#include "project/orv_mgr.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"

namespace {

// Adds a field to the kind's table with a link of the status to the table
// id, set as a resolved link leaves it.
void AddLinkedField(OrvLayer* layer, int kind, const char16_t* name, int status, int tableId) {
  OrvDb* db = layer->GetKindDb(kind);
  ASSERT_NE(db, nullptr) << kind;
  auto* made = new OrvDbField(1);
  // copy writes no terminating null and at most 255 units, so the text ends correctly only if the
  // rest of Name is already zero; DbName, KeyField and MapField below depend on the same.
  std::u16string(name).copy(made->Name, 255);
  ASSERT_EQ(db->AttachField(made), 1);
  // An attached field goes to the end of the table, so it is fetched back at the last index and
  // the link is set on the field the table itself returns.
  OrvDbField* field = db->GetField(db->GetFieldCount() - 1);
  field->DbLinkStatus = status;
  field->DbLinkMode = 1;
  std::u16string(u"辞書").copy(field->DbName, 255);
  std::u16string(u"コード").copy(field->KeyField, 255);
  std::u16string(u"名称").copy(field->MapField, 255);
  field->LinkTableId = tableId;
  field->LinkKeyIndex = 0;
  field->LinkMapIndex = 1;
  field->ExBlock[0] = 1;
}

// A progress that notes what it was told and can ask to stop.
class NotingProgress : public QyProgress {
 public:
  // The returned value is the answer to the search: 0 lets it go on, 1 makes it end early with
  // result 0.
  int SetProgress(int64_t done, int64_t total) override {
    told.push_back(done);
    totals.push_back(total);
    return stop;
  }
  std::vector<int64_t> told, totals;
  int stop = 0;
};

// Reduces a result to the place of the field, without project id and link, so that whole lists
// compare in one expectation.
struct Found {
  int layerId, kind, field;
  bool operator==(const Found&) const = default;
};

std::vector<Found> Summary(const std::vector<OrvLinkingField>& list) {
  std::vector<Found> out;
  for (const OrvLinkingField& f : list) out.push_back({f.layerId, f.kind, f.field});
  return out;
}

}  // namespace

TEST(ProjectLinkingFields, FieldsOfLayerTablesResolvedToTheTable) {
  OrvDb dictionary;
  OrvDb other;
  OrvMgr project;
  auto* layer = new OrvLayer();
  layer->SetTitle(u"道路");
  project.AddLayer(layer);
  AddLinkedField(layer, kOrvKindArc, u"種別", 2, dictionary.GetObjectId());        // found
  AddLinkedField(layer, kOrvKindArc, u"未解決", 1, dictionary.GetObjectId());      // not resolved
  AddLinkedField(layer, kOrvKindNode, u"節点", 2, dictionary.GetObjectId());       // found
  AddLinkedField(layer, kOrvKindPolygon, u"他表", 2, other.GetObjectId());         // another table
  AddLinkedField(layer, kOrvKindPoint, u"点", 2, dictionary.GetObjectId());        // found
  // The search is given no project, so a hit in this second one shows that it goes through the
  // registered projects by itself.
  OrvMgr second;
  auto* secondLayer = new OrvLayer();
  second.AddLayer(secondLayer);
  AddLinkedField(secondLayer, kOrvKindPolygon, u"区画", 2, dictionary.GetObjectId());  // found

  std::vector<OrvLinkingField> list;
  ASSERT_EQ(OrvFindLinkingFields(&dictionary, &list, 0, nullptr), 1);
  // Two fields were attached to the arc table, the resolved one first: with n fields beforehand
  // they sit at n and n + 1, the count is n + 2, and count - 2 gives n.
  const int arcField = layer->GetKindDb(kOrvKindArc)->GetFieldCount() - 2;
  const int nodeField = layer->GetKindDb(kOrvKindNode)->GetFieldCount() - 1;
  const int pointField = layer->GetKindDb(kOrvKindPoint)->GetFieldCount() - 1;
  const int polygonField = secondLayer->GetKindDb(kOrvKindPolygon)->GetFieldCount() - 1;
  // Order matters here: projects in turn, and within a layer the node table before the arc table
  // although the arc fields were attached first, then the point table.
  const std::vector<Found> expected = {{layer->GetObjectId(), kOrvKindNode, nodeField},
                                       {layer->GetObjectId(), kOrvKindArc, arcField},
                                       {layer->GetObjectId(), kOrvKindPoint, pointField},
                                       {secondLayer->GetObjectId(), kOrvKindPolygon, polygonField}};
  EXPECT_EQ(Summary(list), expected);
  // Each entry carries the layer's project and the field's whole link.
  EXPECT_EQ(list[0].ownerProjectId, layer->GetOwnerProjectId());
  EXPECT_EQ(list[3].ownerProjectId, secondLayer->GetOwnerProjectId());
  const OrvFieldLinkCopy& link = list[1].link;
  EXPECT_EQ(link.status, 2);
  EXPECT_EQ(link.mode, 1);
  EXPECT_EQ(link.dbName, u"辞書");
  EXPECT_EQ(link.keyField, u"コード");
  EXPECT_EQ(link.mapField, u"名称");
  EXPECT_EQ(link.tableId, dictionary.GetObjectId());
  EXPECT_EQ(link.keyIndex, 0);
  EXPECT_EQ(link.mapIndex, 1);
  EXPECT_EQ(link.mapEntries[0], 1);

  // A table nothing links to.
  OrvDb lonely;
  std::vector<OrvLinkingField> none;
  // With the flag at 1 the background slots are searched too, and a search without hits answers 0
  // and adds nothing.
  EXPECT_EQ(OrvFindLinkingFields(&lonely, &none, 1, nullptr), 0);
  EXPECT_TRUE(none.empty());
}

TEST(ProjectLinkingFields, ShownBackgroundSlotsWithTheFlagAndTheProgress) {
  OrvDb dictionary;
  OrvMgr project;
  OrvWaLine* set = project.GetWaLine();
  ASSERT_NE(set, nullptr);
  // AddSlot's result is one more than the index of the slot it added, hence the subtraction before
  // GetSlot.
  const int first = set->AddSlot(u"表示") - 1;
  const int hidden = set->AddSlot(u"非表示") - 1;
  OrvWvecSlot* shown = set->GetSlot(first);
  set->GetSlot(first)->SetStatus(1);
  set->GetSlot(hidden)->SetStatus(0);
  std::vector<OrvLayer*> slotLayers;
  for (int i = 0; i < 3; ++i) {
    auto* layer = new OrvLayer();
    layer->SetPathName((u"/背景/線" + std::u16string(1, char16_t(u'0' + i)) + u".orl").c_str());
    AddLinkedField(layer, kOrvKindArc, u"種別", 2, dictionary.GetObjectId());
    ASSERT_GE(shown->AddLayer(layer, 1), 0);
    slotLayers.push_back(layer);
  }
  auto* hiddenLayer = new OrvLayer();
  hiddenLayer->SetPathName(u"/背景/隠.orl");
  AddLinkedField(hiddenLayer, kOrvKindArc, u"種別", 2, dictionary.GetObjectId());
  ASSERT_GE(set->GetSlot(hidden)->AddLayer(hiddenLayer, 1), 0);

  std::vector<OrvLinkingField> without;
  EXPECT_EQ(OrvFindLinkingFields(&dictionary, &without, 0, nullptr), 0);

  NotingProgress progress;
  std::vector<OrvLinkingField> with;
  ASSERT_EQ(OrvFindLinkingFields(&dictionary, &with, 1, &progress), 1);
  // Four background layers carry a matching link, but the one in the slot with status 0 is neither
  // listed nor counted in the progress total of 3.
  ASSERT_EQ(with.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(with[i].layerId, slotLayers[i]->GetObjectId()) << i;
  // Three layers: the mask is 1, so the layer numbered 1 is told.
  EXPECT_EQ(progress.told, std::vector<int64_t>{1});
  EXPECT_EQ(progress.totals, std::vector<int64_t>{3});

  NotingProgress stopping;
  stopping.stop = 1;
  std::vector<OrvLinkingField> stopped;
  // The stop comes when layer 1 is told, after layer 0 has been searched, so the field of layer 0
  // stays in the list. An answer of 0 therefore doesn't imply an empty list.
  EXPECT_EQ(OrvFindLinkingFields(&dictionary, &stopped, 1, &stopping), 0);
  EXPECT_EQ(stopped.size(), 1u);  // the layer before the one told
}
