// Display modes taken from the layers of a project and put back onto them:
// the display state of each layer, its shown state, the field display keys
// chosen by name, type and place, and the layer lookups by id, full name and
// shorter names.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"

namespace {

// A project of layers by full name ("Folder\Layer"), in a flat order.
class FakeProject : public OrvDispModeProject {
 public:
  OrvLayer* Add(const std::u16string& fullName, int id) {
    layers_.push_back(std::make_unique<OrvLayer>());
    OrvLayer* layer = layers_.back().get();
    layer->SetObjectId(id);
    const size_t cut = fullName.rfind(u'\\');
    layer->SetTitle((cut == std::u16string::npos ? fullName : fullName.substr(cut + 1)).c_str());
    names_[layer] = fullName;
    return layer;
  }
  int GetLayerCount() override { return static_cast<int>(layers_.size()); }
  OrvLayer* GetLayerAt(int index) override { return layers_[static_cast<size_t>(index)].get(); }
  OrvLayer* GetLayerById(int id) override {
    for (auto& layer : layers_)
      if (layer->GetObjectId() == id) return layer.get();
    return nullptr;
  }
  OrvLayer* FindLayer(const std::u16string& name) override {
    for (auto& [layer, full] : names_)
      if (full == name) return layer;
    for (auto& [layer, full] : names_)
      if (layer->GetTitle() == name) return layer;
    return nullptr;
  }
  std::u16string GetLayerFullName(OrvLayer* layer) override { return names_[layer]; }
  void RebuildFlatLayerList() override { ++rebuilds; }
  int rebuilds = 0;

 private:
  std::vector<std::unique_ptr<OrvLayer>> layers_;
  std::map<OrvLayer*, std::u16string> names_;
};

TEST(DispModeApply, TakesAndRestoresEveryLayersLook) {
  FakeProject project;
  OrvLayer* roads = project.Add(u"Base\\Roads", 901);
  OrvLayer* hidden = project.Add(u"Base\\Hidden", 902);
  OrvLayer* points = project.Add(u"Points", 903);
  hidden->SetStatus(0);
  roads->SetStatus(1);
  points->SetStatus(1);
  roads->SetKindTitle(kOrvKindArc, u"道路");
  roads->GetDispRecords()[2].FontColor = 0x123456;
  roads->m_polFillLevel = 3;
  OrvDb* table = roads->GetKindDb(kOrvKindArc);
  table->AddFieldNamed(0, u"Name", 0, 16);
  table->GetField(0)->DispKeyF = 2;
  table->GetField(0)->RenderKey = 1;

  OrvDispMode mode;
  mode.TakeLayersFrom(&project, 1);
  ASSERT_EQ(mode.GetLayerRecordCount(), 3);
  LayerDispMode second;
  ASSERT_EQ(mode.GetLayerDispMode(1, &second), 1);
  EXPECT_EQ(second.LayerTitle, u"");  // hidden: a default record
  EXPECT_EQ(mode.FindLayerDispMode(u"Roads"), 0);
  EXPECT_EQ(mode.FindLayerDispMode(u"Base\\Roads"), 0);
  EXPECT_EQ(mode.FindLayerDispMode(u"\\Roads"), -1);

  // Everything changes, then the mode puts it back.
  roads->SetKindTitle(kOrvKindArc, u"別");
  roads->GetDispRecords()[2].FontColor = 0;
  roads->m_polFillLevel = 0;
  table->GetField(0)->DispKeyF = 0;
  table->GetField(0)->RenderKey = 0;
  points->SetStatus(0);
  EXPECT_EQ(mode.ApplyToLayers(&project, 1), 2);
  EXPECT_EQ(*roads->GetKindTitle(kOrvKindArc), u"道路");
  EXPECT_EQ(roads->GetDispRecords()[2].FontColor, 0x123456u);
  EXPECT_EQ(roads->m_polFillLevel, 3);
  EXPECT_EQ(table->GetField(0)->DispKeyF, 2);
  EXPECT_EQ(table->GetField(0)->RenderKey, 1);
  EXPECT_EQ(points->GetStatus(), 1);
  EXPECT_EQ(hidden->GetStatus(), 0);
  EXPECT_EQ(project.rebuilds, 1);
}

TEST(DispModeApply, StaleIdsFallBackToShorterNames) {
  FakeProject project;
  OrvLayer* layer = project.Add(u"Sub\\Layer", 77);
  layer->SetStatus(1);
  LayerDispMode record;
  record.layerId = 5;  // no such layer
  record.LayerTitle = u"Folder\\Sub\\Layer";
  record.LayerStatus = 2;
  OrvDispMode mode;
  mode.AppendLayerDispMode(record);
  mode.ApplyToLayers(&project, 0);
  EXPECT_EQ(layer->GetStatus(), 0);
  EXPECT_EQ(project.rebuilds, 0);
  // Status 0 leaves the shown state alone.
  layer->SetStatus(1);
  record.LayerStatus = 0;
  mode.ClearLayerDispModes();
  mode.AppendLayerDispMode(record);
  mode.ApplyToLayers(&project, 0);
  EXPECT_EQ(layer->GetStatus(), 1);
  OrvLayer none;
  none.SetObjectId(0);
  EXPECT_EQ(record.ApplyToLayer(&none), 0);
  EXPECT_EQ(record.TakeFromLayer(&none), 0);
}

// Keys go to the field of the same name (any case), narrowed by type and
// then by place; one field at most keeps the render key.
TEST(DispModeApply, FieldKeysChooseByNameTypeAndOrder) {
  struct Case {
    int typeA, typeB;  // the types of fields "A" and "a"
    int entryType, entryOrder;
    int expected;      // the field that gets the keys
  };
  for (const Case& c : {Case{3, 5, 5, 0, 1}, Case{3, 3, 3, 1, 1}, Case{3, 3, 3, 7, 0}}) {
    OrvLayer layer;
    layer.SetObjectId(4242);
    OrvDb* table = layer.GetKindDb(kOrvKindPoint);
    table->AddFieldNamed(c.typeA, u"A", 0, 16);
    table->AddFieldNamed(c.typeB, u"a", 0, 16);
    LayerDispMode record;
    LayerDispField entry;
    entry.Name = u"A";
    entry.Type = c.entryType;
    entry.Order = c.entryOrder;
    entry.DispKeyF = 9;
    record.fields[kSlotPoint].push_back(entry);
    ASSERT_EQ(record.ApplyToLayer(&layer), 1);
    EXPECT_EQ(table->GetField(c.expected)->DispKeyF, 9) << c.entryOrder;
    EXPECT_EQ(table->GetField(1 - c.expected)->DispKeyF, 0);
  }
  OrvLayer layer;
  layer.SetObjectId(4243);
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(0, u"X", 0, 16);
  table->AddFieldNamed(0, u"Y", 0, 16);
  table->AddFieldNamed(0, u"Z", 0, 16);
  table->GetField(2)->RenderKey = 4;
  LayerDispMode record;
  for (const char16_t* name : {u"X", u"Y"}) {
    LayerDispField entry;
    entry.Name = name;
    entry.RenderKey = 1;
    record.fields[kSlotPoint].push_back(entry);
  }
  record.ApplyToLayer(&layer);
  EXPECT_EQ(table->GetField(0)->RenderKey, 0);
  EXPECT_EQ(table->GetField(1)->RenderKey, 1);
  EXPECT_EQ(table->GetField(2)->RenderKey, 0);
}

}  // namespace
