/*
 * Exercises OrvMgr through its public calls: registration under an id, creation of a project from
 * the active one, the layers, tables and render parameters it holds, its modified state, and
 * refresh. The registry and the active project are shared by the whole process, so ids are
 * compared with each other rather than with fixed numbers, and the active project is changed
 * through a scope object that puts the previous one back. Layers and tables are made with new and
 * handed to a project; a test deletes one itself only after a removal that keeps it alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_ui_language.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/orv_wai.h"
#include "raster/waline/orv_waline.h"
#include "foundation/qy_profile_values.h"
#include "../support/scoped_profile_file.h"
#include "render/symbology/render_params.h"

namespace {

// Builds the expected default title from the UI language and the id: id 12 gives Project-12 when
// the UI is not Japanese.
std::u16string TitleFor(int id) {
  return (QyIsJapaneseUi() ? std::u16string(u"プロジェクト-") : std::u16string(u"Project-")) +
         std::u16string(u"") + [&] {
           std::u16string digits;
           for (char c : std::to_string(id)) digits += static_cast<char16_t>(c);
           return digits;
         }();
}

// Makes a project active for the length of a block and puts the previous one back at its end.
// Declare it after the project it is given: locals are destroyed in reverse order, so the active
// pointer is moved off the project before that project is deleted.
class ActiveProjectScope {
 public:
  explicit ActiveProjectScope(OrvMgr* project) : previous_(OrvGetActiveProject()) {
    OrvSetActiveProject(project);
  }
  ~ActiveProjectScope() { OrvSetActiveProject(previous_); }

 private:
  OrvMgr* previous_;
};

TEST(ProjectObject, RegistersUnderCountingIdsAndIsTitledWithIt) {
  OrvMgr first;
  OrvMgr second;
  EXPECT_EQ(second.GetObjectId(), first.GetObjectId() + 1);
  EXPECT_EQ(first.GetTitle(), TitleFor(first.GetObjectId()));
  EXPECT_EQ(OrvFindMgrById(first.GetObjectId()), &first);
  EXPECT_EQ(OrvFindProjectById(second.GetObjectId()), &second);
  EXPECT_EQ(OrvMgr::IsRegistered(&first), 1);
  EXPECT_EQ(OrvMgr::IsRegistered(nullptr), 0);
  EXPECT_EQ(first.IsModified(), 0);
  EXPECT_NE(first.GetSystemPaletteCached(), nullptr);
}

TEST(ProjectObject, DestructionUnregistersBeforeMembersGo) {
  int id = 0;
  {
    OrvMgr project;
    id = project.GetObjectId();
    EXPECT_EQ(OrvFindMgrById(id), &project);
  }
  EXPECT_EQ(OrvFindMgrById(id), nullptr);
}

TEST(ProjectObject, RekeyingNeverLeavesAProjectUnregistered) {
  OrvMgr a;
  OrvMgr b;
  const int aId = a.GetObjectId();
  const int bId = b.GetObjectId();
  // Another project's id is refused: both stay where they were.
  a.SetObjectId(bId);
  EXPECT_EQ(a.GetObjectId(), aId);
  EXPECT_EQ(OrvFindMgrById(aId), &a);
  EXPECT_EQ(OrvFindMgrById(bId), &b);
  EXPECT_EQ(a.IsRegistered(), 1);
  // A free id moves the entry.
  const int freeId = bId + 100000;
  // The offset of 100000 keeps the new id well clear of the counted ids, since an id in use would
  // be refused as above.
  a.SetObjectId(freeId);
  EXPECT_EQ(a.GetObjectId(), freeId);
  EXPECT_EQ(OrvFindMgrById(freeId), &a);
  EXPECT_EQ(OrvFindMgrById(aId), nullptr);
  EXPECT_EQ(a.IsRegistered(), 1);
}

TEST(ProjectObject, ListingAppendsInIdOrder) {
  OrvMgr a;
  OrvMgr b;
  // The null entry placed beforehand shows that the list is appended to, not cleared. It also
  // counts in the result: with only a and b registered, the answer would be 3.
  std::vector<OrvMgr*> list{nullptr};
  const int count = OrvListProjects(list);
  EXPECT_EQ(count, static_cast<int>(list.size()));
  EXPECT_EQ(list.front(), nullptr);
  auto posA = std::find(list.begin(), list.end(), &a);
  auto posB = std::find(list.begin(), list.end(), &b);
  ASSERT_NE(posA, list.end());
  ASSERT_NE(posB, list.end());
  EXPECT_LT(posA, posB);
}

TEST(ProjectObject, ActiveProjectAndNewProject) {
  ActiveProjectScope none(nullptr);
  std::unique_ptr<OrvMgr> fresh(OrvNewProject());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetDbFolder()->GetFlagWord(), 0);
  ActiveProjectScope active(fresh.get());
  EXPECT_EQ(OrvMgr::IsActiveProject(fresh.get()), 1);
  // Set on the active project so that the next new project can be seen to take it over; the
  // derived project reads it back through MeasureSettings.
  fresh->SysEnv().LengthDecimal = 4;
  std::unique_ptr<OrvMgr> derived(OrvNewProject());
  EXPECT_EQ(derived->GetTitle(), TitleFor(derived->GetObjectId()));
  EXPECT_EQ(derived->MeasureSettings().LengthDecimal, 4);
  EXPECT_NE(derived->GetSystemPaletteCached(), fresh->GetSystemPaletteCached());
  EXPECT_EQ(OrvMgr::IsActiveProject(derived.get()), 0);
}

// A project derived from the active one for an import takes its current
// display mode and the cache sizes of the settings, but none of its layers
// (the importer's layers alone make the imported project).
TEST(ProjectObject, ANewProjectTakesTheDisplayModeAndCacheSettingsButNoLayers) {
  ScopedProfileFile settings;
  ActiveProjectScope none(nullptr);
  OrvMgr active(0);
  ActiveProjectScope scope(&active);
  auto* layer = new OrvLayer;
  layer->SetTitle(u"調査");
  active.AddLayer(layer);
  active.GetDispMode()->SetTitle(u"現場表示");
  const struct {
    int waiCache, walineCache;  // 0: not set
    int32_t images, lines;
  } cases[] = {{0, 0, 128, 16}, {64, 40, 64, 40}};
  // The unset case has to come first: the values the second case writes stay in the settings,
  // while a 0 writes nothing and leaves the defaults of 128 images and 16 lines.
  for (const auto& c : cases) {
    if (c.waiCache) QyWriteProfileInt(u"SystemEnvMgr", u"WaiCache", c.waiCache);
    if (c.walineCache) QyWriteProfileInt(u"SystemEnvMgr", u"WalineCache", c.walineCache);
    std::unique_ptr<OrvMgr> derived(OrvNewProject());
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->GetLayerCount(), 0);
    EXPECT_EQ(derived->GetDispMode()->GetTitle(), u"現場表示");
    EXPECT_EQ(derived->GetWai()->GetCacheSize(), c.images);
    EXPECT_EQ(derived->GetWaLine()->GetCacheLimit(), c.lines);
    EXPECT_EQ(derived->GetTitle(), TitleFor(derived->GetObjectId()));
  }
}

TEST(ProjectMembers, CurrentLayerFallsBackAndFollowsRemoval) {
  OrvMgr project;
  EXPECT_EQ(project.GetCurrentLayer(), nullptr);
  EXPECT_EQ(project.ValidateCurrentLayer(), 0u);
  OrvLayer* a = new OrvLayer();
  OrvLayer* b = new OrvLayer();
  a->SetTitle(u"a");
  b->SetTitle(u"b");
  EXPECT_EQ(project.AddLayer(a), static_cast<uint32_t>(a->GetObjectId()));
  project.AddLayer(b);
  EXPECT_EQ(project.AddLayer(nullptr), 0u);
  EXPECT_EQ(project.GetLayerCount(), 2);
  // The first layer added became current, and adding b did not change that.
  EXPECT_EQ(project.GetCurrentLayer(), a);
  EXPECT_EQ(project.GetLayerAt(-1), a);
  EXPECT_EQ(project.SetCurrentLayer(1, 1), 1);
  EXPECT_EQ(project.GetCurrentLayer(), b);
  EXPECT_EQ(project.GetCurrentLayerIndex(), 1);
  EXPECT_EQ(project.FindLayer(u"a"), a);
  EXPECT_EQ(project.IndexOfLayer(static_cast<uint32_t>(b->GetObjectId())), 1);
  // Removing the current layer makes the first layer of its folder current.
  EXPECT_EQ(project.RemoveLayer(static_cast<uint32_t>(b->GetObjectId()), 0, 1), 1);
  EXPECT_EQ(project.GetCurrentLayer(), a);
  EXPECT_EQ(project.RemoveLayer(12345678, 0, 1), 0);
}

TEST(ProjectMembers, RemovingTheOnlyLayerLeavesNoCurrentLayer) {
  OrvMgr project;
  OrvLayer* only = new OrvLayer();
  project.AddLayer(only);
  const uint32_t id = static_cast<uint32_t>(only->GetObjectId());
  EXPECT_EQ(project.GetCurrentLayer(), only);
  EXPECT_EQ(project.IsCurrentLayer(id, 0), 1);
  // Removed without deletion: the layer lives on in the caller's care, and
  // the rebuilt layer list finds no layer to make current.
  EXPECT_EQ(project.RemoveLayer(id, 0, 0), 1);
  EXPECT_EQ(only->GetOwnerProject(), nullptr);
  EXPECT_EQ(project.GetCurrentLayerId(), 0u);
  EXPECT_EQ(project.GetCurrentLayer(), nullptr);
  QyArray<unsigned int> ids;
  EXPECT_EQ(project.GetLayerIdList(ids), 0);
  delete only;
}

TEST(ProjectMembers, LayerIdListSortsByDescendingOrderValueStably) {
  OrvMgr project;
  std::vector<OrvLayer*> layers;
  // Layers 1 and 2 tie at 3 and must keep the order in which they were added, so the values 1, 3,
  // 3, 2 list the layers as 1, 2, 3, 0.
  for (int value : {1, 3, 3, 2}) {
    OrvLayer* layer = new OrvLayer();
    layer->SetOrderValue(value);
    project.AddLayer(layer);
    layers.push_back(layer);
  }
  QyArray<unsigned int> ids;
  ASSERT_EQ(project.GetLayerIdList(ids), 4);
  EXPECT_EQ(ids[0], static_cast<unsigned>(layers[1]->GetObjectId()));
  EXPECT_EQ(ids[1], static_cast<unsigned>(layers[2]->GetObjectId()));
  EXPECT_EQ(ids[2], static_cast<unsigned>(layers[3]->GetObjectId()));
  EXPECT_EQ(ids[3], static_cast<unsigned>(layers[0]->GetObjectId()));
}

TEST(ProjectMembers, TablesAndRenderParams) {
  OrvMgr project(1);
  OrvDb* table = new OrvDb();
  table->SetTitle(u"Survey");
  EXPECT_EQ(project.AddDb(table), static_cast<uint32_t>(table->GetObjectId()));
  // A table already in the project is refused with 0 and isn't entered twice: the one removal
  // below brings the count to 0.
  EXPECT_EQ(project.AddDb(table), 0u);
  EXPECT_EQ(project.FindDb(u"Survey"), table);
  EXPECT_EQ(project.GetDbById(static_cast<uint32_t>(table->GetObjectId())), table);
  EXPECT_EQ(table->GetOwnerProject(), &project);
  EXPECT_EQ(project.RemoveDb(0, 1), 1);
  EXPECT_EQ(table->GetOwnerProject(), nullptr);
  EXPECT_EQ(project.GetDbCount(), 0);
  delete table;

  RenderParams* params = new RenderParams();
  params->SetTitle(u"Roads");
  EXPECT_EQ(project.AddRenderParams(params), 1);
  EXPECT_EQ(project.FindRenderParams(u"Roads"), params);
  // Index -1 stands for the system palette, which isn't part of the count: that is 0 after the one
  // added set is removed.
  EXPECT_EQ(project.GetRenderParamsAt(-1), project.GetSystemPaletteCached());
  EXPECT_EQ(project.RemoveRenderParams(0, 1, 1), 1);
  EXPECT_EQ(project.GetRenderParamsCount(), 0);
}

TEST(ProjectState, ReadOnlyProjectAnswersUnmodified) {
  OrvMgr project;
  project.AddLayer(new OrvLayer());
  EXPECT_EQ(project.IsModified(), 1);
  project.SetReadOnly(1);
  // Read-only hides the change that adding the layer made. The flag is then taken off and the
  // state cleared, so the last 0 comes from an ordinary writable project.
  EXPECT_EQ(project.IsModified(), 0);
  project.SetReadOnly(0);
  project.ClearModified();
  EXPECT_EQ(project.IsModified(), 0);
}

TEST(ProjectState, RenamingKeepsFoldersUnmodified) {
  OrvMgr project;
  project.ClearModified();
  project.SetTitle(u"Renamed");
  EXPECT_EQ(project.GetLayerFolder()->IsModified(9999), 0);
  EXPECT_EQ(project.GetLayerFolder()->GetTitle(), u"Renamed");
}

TEST(ProjectState, BackgroundProjectsDoNotMakeTheHostModified) {
  OrvMgr host;
  OrvMgr* background = new OrvMgr();
  EXPECT_EQ(host.AddBackgroundProject(background), 1);
  // Attaching the background project is a change to the host itself; a later change inside the
  // background project is not.
  EXPECT_EQ(host.IsModified(), 1);
  host.ClearModified();
  background->SetModified(1);
  EXPECT_EQ(host.IsModified(), 0);
}

TEST(ProjectState, RefreshAnswersByMode) {
  OrvMgr project;
  EXPECT_EQ(project.RefreshObjects(0), 1);
  EXPECT_EQ(project.RefreshObjects(1), 1);
  project.AddLayer(new OrvLayer());
  // Mode 1 answers 0 once there is a layer, where the empty project answered 1. The 0 isn't a sign
  // that nothing was done: the next test sees mode 1 rebuild the records.
  EXPECT_EQ(project.RefreshObjects(1), 0);
}

// A refresh gives the current display mode one record per layer, taken
// from the layers as they are, the hidden ones included.
TEST(ProjectState, RefreshRebuildsTheCurrentDisplayModesLayerRecords) {
  OrvMgr project;
  OrvDispMode* mode = project.GetDispMode();
  ASSERT_NE(mode, nullptr);
  ASSERT_EQ(project.RefreshObjects(0), 1);
  EXPECT_EQ(mode->GetLayerRecordCount(), 0);
  const char16_t* titles[] = {u"道路", u"河川"};
  for (int i = 0; i < 2; ++i) {
    OrvLayer* layer = new OrvLayer();
    layer->SetTitle(titles[i]);
    layer->SetStatus(i == 0 ? 1 : 0);
    project.AddLayer(layer);
  }
  EXPECT_EQ(project.RefreshObjects(0), 1);
  ASSERT_EQ(mode->GetLayerRecordCount(), 2);
  for (int i = 0; i < 2; ++i) {
    LayerDispMode record;
    ASSERT_EQ(mode->GetLayerDispMode(i, &record), 1);
    EXPECT_NE(record.LayerTitle.find(titles[i]), std::u16string::npos) << i;
  }
  // A layer removed is gone from the records at the next refresh.
  project.RemoveLayer(0, 1, 1);
  // The removal above passes 1 as its second argument, which makes the first an index, here 道路 at
  // 0; the calls that pass 0 there give a layer id.
  EXPECT_EQ(project.RefreshObjects(1), 0);
  EXPECT_EQ(mode->GetLayerRecordCount(), 1);
}

TEST(ProjectMembers, StoredPathOfAWorkingPath) {
  OrvMgr project;
  // The pairs lie flat in one list, stored path first and working path second. The lookup goes
  // from working to stored and ignores case, so /WORK/A.nav matches /work/a.nav; a path without a
  // pair comes back as it was.
  project.SavePathPairs() = {u"C:/stored/a.nav", u"/work/a.nav"};
  EXPECT_EQ(project.GetStoredPath(u"/WORK/A.nav"), u"C:/stored/a.nav");
  EXPECT_EQ(project.GetStoredPath(u"/other.nav"), u"/other.nav");
  EXPECT_EQ(project.GetStoredPath(u""), u"");
  EXPECT_EQ(project.GetStoredPath(nullptr), u"");
}

}  // namespace

// A project without a palette of its own takes a copy of the active
// project's palette; taking it leaves the active palette as it was, a change
// not yet saved included.
TEST(ProjectObject, APaletteCopyLeavesTheActivePaletteAsItWas) {
  ActiveProjectScope none(nullptr);
  OrvMgr active;
  ActiveProjectScope scope(&active);
  RenderParams* palette = active.GetSystemPalette();
  ASSERT_NE(palette, nullptr);
  // Marked beforehand so that the last two checks mean something: the copy must not inherit the
  // mark, and taking the copy must not clear it.
  palette->SetModified(1);
  OrvMgr other;
  RenderParams* copy = other.GetSystemPalette();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, palette);
  EXPECT_EQ(copy->GetArcPenCount(), palette->GetArcPenCount());
  EXPECT_EQ(copy->IsModified(), 0);
  EXPECT_EQ(palette->IsModified(), 1);
}
