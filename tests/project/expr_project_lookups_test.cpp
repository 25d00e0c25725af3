// Expressions of a layer's table that reach the projects: lookups in another
// layer of the project and in a layer of another open project by its title,
// the current layer, the display scale and rotation, with the start-up
// services installed.
#include <gtest/gtest.h>

#include <string>

#include "../support/symbol_record.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"

namespace {

// A layer of that title whose point table has codes 7, 14 and 21 with their
// owners.
OrvLayer* OwnersLayer(const char16_t* title, const char16_t* const owners[3]) {
  auto* layer = new OrvLayer;
  layer->SetTitle(title);
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(1, u"Code", 0, 16);
  table->AddFieldNamed(0, u"Owner", 0, 32);
  for (int r = 1; r <= 3; ++r) {
    const _FPOINT at(r, r);
    layer->AddPoint(1, &at, 0);
  }
  table->SetRecordCount(3);
  for (int r = 1; r <= 3; ++r) {
    table->SetCellInt(0, r, r * 7);
    table->SetCellParsed(1, r, owners[r - 1], 0);
  }
  return layer;
}

std::u16string Evaluate(OrvLayer& layer, const char16_t* expression) {
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  auto* field = new OrvDbField(0);
  field->CalcMode = 3;
  field->SetFieldCalc(expression);
  table->AttachField(field);
  return table->CellText(table->GetFieldCount() - 1, 1);
}

TEST(ExprProjectLookups, LayersOfThisProjectAndOfAnOpenProjectByTitle) {
  const char16_t* here[3] = {u"佐藤", u"鈴木", u"高橋"};
  const char16_t* there[3] = {u"田中", u"伊藤", u"渡辺"};
  OrvMgr project(1), other(1);
  project.SetTitle(u"街区調査");
  other.SetTitle(u"隣接地");
  OrvLayer* owners = OwnersLayer(u"地権者", here);
  OrvLayer* survey = OwnersLayer(u"調査点", here);
  project.AddLayer(owners);
  project.AddLayer(survey);
  other.AddLayer(OwnersLayer(u"地権者", there));
  EXPECT_EQ(Evaluate(*survey, u"LDBLookup('地権者', 4, 'Code', 'Owner', 14)"), u"鈴木");
  EXPECT_EQ(Evaluate(*survey, u"LDBLookup('地権者', 3, 'Code', 'Owner', 14)"), u"");  // no such field there
  EXPECT_EQ(Evaluate(*survey, u"LDBLookup('なし', 4, 'Code', 'Owner', 14)"), u"");
  EXPECT_EQ(Evaluate(*survey, u"PLDBLookup('隣接地', '地権者', 4, 'Code', 'Owner', 21)"), u"渡辺");
  EXPECT_EQ(Evaluate(*survey, u"PLDBLookup('隣接', '地権者', 4, 'Code', 'Owner', 21)"), u"");  // exact titles only
  // DBLookup searches only the project's tables, never another project's.
  EXPECT_EQ(Evaluate(*survey, u"DBLookup('地権者', 'Code', 'Owner', 7)"), u"");
}

TEST(ExprProjectLookups, TheCurrentLayerTheScaleAndTheRotation) {
  const char16_t* owners[3] = {u"a", u"b", u"c"};
  OrvMgr project(1);
  OrvLayer* first = OwnersLayer(u"一", owners);
  OrvLayer* second = OwnersLayer(u"二", owners);
  project.AddLayer(first);
  project.AddLayer(second);
  project.RebuildLayerList();
  project.SetCurrentLayer(static_cast<uint32_t>(second->GetObjectId()), 0);
  project.SetLastScaleDenominator(2500);
  project.SetLastViewRotation(30);
  EXPECT_EQ(Evaluate(*first, u"$IsForeground"), u"0");
  EXPECT_EQ(Evaluate(*second, u"$IsForeground"), u"1");
  EXPECT_EQ(Evaluate(*first, u"$DispScaleDenomi"), u"2500");
  EXPECT_EQ(Evaluate(*first, u"$ViewRot"), u"30");
  OrvLayer loose;
  EXPECT_EQ(Evaluate(loose, u"$DispScaleDenomi"), u"0");  // no project
}

TEST(ExprProjectLookups, CaptionsOfClassCodesInTheRenderingParameters) {
  const char16_t* owners[3] = {u"a", u"b", u"c"};
  OrvMgr project(1);
  auto* params = new RenderParams;
  params->SetTitle(u"道路区分");
  const ArcPen pens[] = {SymbolRecord<ArcPen>(1, 9, u"一般道"), SymbolRecord<ArcPen>(5, 5, u"国道")};
  const PolBrush brushes[] = {SymbolRecord<PolBrush>(1, 1, u"田")};
  const PntPat patterns[] = {SymbolRecord<PntPat>(3, 3, u"基準点")};
  params->AppendArcPens(pens, 2, 0);
  params->AppendPolBrushes(brushes, 1, 0);
  params->AppendPntPats(patterns, 1, 0);
  project.AddRenderParams(params);
  OrvLayer* roads = OwnersLayer(u"道路", owners);
  roads->SetKindTitle(0, u"道路区分");
  project.AddLayer(roads);
  const struct {
    const char16_t* expression;
    const char16_t* expected;
  } cases[] = {
      {u"RenderCaption(3)", u"基準点"},  // a point table reads the point patterns
      {u"RenderCaption(2.6)", u"基準点"},
      {u"RenderCaption(4)", u""},
      {u"RenderCaptionEx('道路区分', 1, 2)", u"一般道"},
      {u"RenderCaptionEx('道路区分', 1, 5)", u"国道"},  // the last entry of the code wins
      {u"RenderCaptionEx('道路区分', 3, 1)", u"田"},
      {u"RenderCaptionEx('道路区分', 2, 3)", u"基準点"},
      {u"RenderCaptionEx('道路区分', 3, 2)", u""},
      {u"RenderCaptionEx('道路区分', 5, 1)", u""},  // no symbols of grid cells
      {u"RenderCaptionEx('なし', 1, 5)", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate(*roads, c.expression), c.expected);
  // A layer of no project finds the parameters in the active project.
  OrvLayer* loose = OwnersLayer(u"仮", owners);
  loose->SetKindTitle(kOrvKindPoint, u"道路区分");
  EXPECT_EQ(Evaluate(*loose, u"RenderCaption(3)"), u"");
  OrvMgr* active = OrvGetActiveProject();
  OrvSetActiveProject(&project);
  EXPECT_EQ(Evaluate(*loose, u"RenderCaption(3)"), u"基準点");
  OrvSetActiveProject(active);
  delete loose;
  // Without a render-set name for the kind there is no caption.
  roads->SetKindTitle(kOrvKindPoint, u"");
  EXPECT_EQ(Evaluate(*roads, u"RenderCaption(3)"), u"");
}

// The titles of the folders that hold a table and a layer in the project's
// trees: the folder a user put them in, the root's for those left there.
TEST(ExprProjectLookups, TheFoldersHoldingTheTableAndTheLayer) {
  const char16_t* owners[3] = {u"a", u"b", u"c"};
  OrvMgr project(1);
  OrvLayer* survey = OwnersLayer(u"調査点", owners);
  OrvLayer* roads = OwnersLayer(u"道路", owners);
  project.AddLayer(survey);
  project.AddLayer(roads);
  auto* ledger = new OrvDb;
  ledger->SetTitle(u"樹木");
  ledger->AddFieldNamed(0, u"Name", 0, 16);
  ledger->SetRecordCount(1);
  project.AddDb(ledger);
  // The survey layer and the ledger go into folders of their own.
  auto moveInto = [](auto* root, auto* item, const char16_t* title) {
    auto* folder = root->GetSubfolder(root->AddSubfolder(nullptr), 0);
    ASSERT_NE(folder, nullptr);
    folder->SetTitle(title);
    ASSERT_NE(root->RemoveItemById(static_cast<uint32_t>(item->GetObjectId()), 0), 0);
    ASSERT_GE(folder->AddItem(item), 0);
  };
  moveInto(project.GetLayerFolder(), survey, u"現況");
  moveInto(project.GetDbFolder(), ledger, u"台帳");
  auto folderOf = [](auto* root, OrvBase* item) {
    const auto* folder = root->FindFolderOfItem(static_cast<uint32_t>(item->GetObjectId()));
    return folder != nullptr ? folder->GetTitle() : std::u16string(u"(none)");
  };
  ASSERT_EQ(folderOf(project.GetLayerFolder(), survey), u"現況");
  EXPECT_EQ(Evaluate(*survey, u"$LayerFolder"), u"現況");
  EXPECT_EQ(Evaluate(*roads, u"$LayerFolder"), folderOf(project.GetLayerFolder(), roads));  // the root
  EXPECT_EQ(Evaluate(*survey, u"$DBFolder"), u"");  // a layer's table is in no table folder
  auto* field = new OrvDbField(0);
  field->CalcMode = 3;
  field->SetFieldCalc(u"$DBFolder & '/' & $DBTitle & '/' & $LayerFolder");
  ledger->AttachField(field);
  EXPECT_EQ(ledger->CellText(ledger->GetFieldCount() - 1, 1), u"台帳/樹木/");
  OrvLayer loose;
  EXPECT_EQ(Evaluate(loose, u"$LayerFolder"), u"");  // no project
}

}  // namespace
