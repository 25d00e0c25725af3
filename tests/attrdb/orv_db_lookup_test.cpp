/*
 * Checks which table a name or path resolves to when several share a title. The fixture stands in
 * for the surrounding program: one project reachable by id, and a name context that answers folder
 * paths and layer registration from plain pointers. Each test builds tables under that project,
 * points the context at the layer or table it needs, then compares the pointers the lookup
 * returns.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_lookup.h"
#include "core/orv_base.h"
#include "foundation/qy_scoped_hook.h"

namespace {

std::map<int, OrvBase*>& Projects() {
  static std::map<int, OrvBase*> projects;
  return projects;
}
OrvBase* FindProject(int id) {
  auto it = Projects().find(id);
  return it == Projects().end() ? nullptr : it->second;
}

class Context : public OrvDbNameContext {
 public:
  bool IsLayerRegistered(const OrvBase* layer) override { return layer != removed; }
  std::u16string LayerFullName(const OrvBase* layer) override {
    return layer == folderLayer ? u"\\Folder\\Roads" : u"";
  }
  std::u16string TableFullName(const OrvDb* table) override {
    return table == folderTable ? u"\\Lists\\Survey" : u"";
  }
  // Null by default, so every real layer counts as registered until a test names one here.
  const OrvBase* removed = nullptr;
  const OrvBase* folderLayer = nullptr;
  const OrvDb* folderTable = nullptr;
};

class OrvDbLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = OrvDbLinkSearchEx();
    OrvSetDbLinkSearchEx(1);
    project_.SetObjectId(9001);
    // FindProject receives only an id, so this key has to equal the object id set above.
    Projects()[9001] = &project_;
  }
  void TearDown() override {
    // The map holds a bare pointer to project_, which dies with the fixture.
    Projects().clear();
    OrvSetDbLinkSearchEx(saved_);
  }
  std::unique_ptr<OrvDb> Table(const char16_t* title, OrvBase* layer) {
    auto table = std::make_unique<OrvDb>();
    table->SetTitle(title);
    table->SetOwnerProject(&project_);
    // With a null layer the table stays free, owned by the project alone.
    if (layer) table->SetOwnerLayer(layer, 1);
    return table;
  }
  OrvBase* Layer(const char16_t* title) {
    layers_.push_back(std::make_unique<OrvBase>());
    layers_.back()->SetTitle(title);
    layers_.back()->SetOwnerProject(&project_);
    // The pointer stays good as layers_ grows, since the vector moves only the unique_ptrs.
    return layers_.back().get();
  }
  int saved_ = 0;
  OrvBase project_;
  Context context_;
  std::vector<std::unique_ptr<OrvBase>> layers_;
  QyScopedHook<OrvProjectFinder> finder_{&OrvSetProjectFinder, FindProject};
  // Declared after context_, so it is destroyed first and the hook never outlives the object it
  // points to.
  QyScopedHook<OrvDbNameContext*> nameContext_{&OrvSetDbNameContext, &context_};
};

}  // namespace

// The layer's table is created first, so creation order alone would not let the free one win.
TEST_F(OrvDbLookup, FreeTableBeforeLayerTableAndNeverTheAsker) {
  auto layerTable = Table(u"Survey", Layer(u"Roads"));
  auto free1 = Table(u"Survey", nullptr);
  auto free2 = Table(u"Survey", nullptr);
  EXPECT_EQ(OrvFindDbByName(u"Survey", 0, 0), free1.get());  // kind 3 before kind 4
  EXPECT_EQ(OrvFindDbByName(u"Survey", free1->GetObjectId(), 0), free2.get());
  free1.reset();
  free2.reset();
  EXPECT_EQ(OrvFindDbByName(u"Survey", 0, 0), layerTable.get());
  EXPECT_EQ(OrvFindDbByName(u"Survey", layerTable->GetObjectId(), 0), nullptr);
}

TEST_F(OrvDbLookup, PathsAndLastParts) {
  OrvBase* roads = Layer(u"Roads");
  context_.folderLayer = roads;
  auto layerTable = Table(u"Survey", roads);
  EXPECT_EQ(OrvFindDbByName(u"\\Folder\\Roads\\Survey", 0, 0), layerTable.get());
  // The layer's own title is enough as a path, although its full name is \Folder\Roads.
  EXPECT_EQ(OrvFindDbByName(u"\\Roads\\Survey", 0, 0), layerTable.get());
  EXPECT_EQ(OrvFindDbByName(u"\\Other\\Survey", 0, 0), nullptr);
  // A path that matches nothing finds the title only through kinds 5 and 6.
  EXPECT_EQ(OrvFindDbByName(u"Nowhere\\Survey", 0, 0), nullptr);
  EXPECT_EQ(OrvFindDbByName(u"Nowhere\\Survey", 0, 1), layerTable.get());
  auto free = Table(u"Survey", nullptr);
  context_.folderTable = free.get();
  EXPECT_EQ(OrvFindDbByNameKind(1, u"\\Lists\\Survey", 0), free.get());
  EXPECT_EQ(OrvFindDbByNameKind(5, u"\\Nowhere\\Survey", 0), free.get());
  EXPECT_EQ(OrvFindDbByNameKind(6, u"\\Nowhere\\Survey", 0), nullptr);  // leading backslash
  // A removed layer hides its tables.
  free.reset();
  // The free table has to go first, or its title would still answer to Survey.
  context_.removed = roads;
  EXPECT_EQ(OrvFindDbByName(u"Survey", 0, 1), nullptr);
}

TEST_F(OrvDbLookup, CaseMode) {
  auto table = Table(u"Survey", nullptr);
  EXPECT_EQ(OrvFindDbByName(u"survey", 0, 0), table.get());
  // 3 keeps bit 0 from SetUp and adds bit 1, under which survey no longer matches Survey.
  OrvSetDbLinkSearchEx(3);
  EXPECT_EQ(OrvFindDbByName(u"survey", 0, 0), nullptr);
  EXPECT_EQ(OrvFindDbByName(u"Survey", 0, 0), table.get());
}
