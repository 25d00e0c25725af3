// The project of an import: the finishing of every feature layer, its
// placement (with the second data set's folders), the code lists and the
// update and deletion lists, the metadata parameters, the datum and zone
// from the coordinate-system names, and the check log.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/fgd/fgd_feature_types.h"
#include "exchange/fgd/fgd_dem.h"
#include "exchange/fgd/fgd_import.h"
#include "exchange/fgd/fgd_spool.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_folder_tree.h"
#include "foundation/qy_rect.h"
#include "foundation/qy_text_search.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/mesh/orv_hmesh_mgr.h"

namespace {

// Half the sides of a second-level square, 0.125 by 1/12 degree. SetUpLayer uses them to give an
// extent to data that has no width or height.
constexpr double kFgdHalfWidth = 0.0625;
constexpr double kFgdHalfHeight = 1.0 / 24;

// Removes the hyphens from a date, so that 2024-03-15 becomes 20240315. The search starts at the
// second character, so a leading minus sign is kept.
std::u16string FgdDateDigits(std::u16string text) {
  for (size_t at = text.find(u'-', 1); at != std::u16string::npos && at > 0; at = text.find(u'-', 1))
    text.erase(at, 1);
  return text;
}

std::u16string FgdIntText(int value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// Tells whether a layer has at least one valid object of the kind that decides if it is placed.
// Polygons that are only holes do not count.
bool FgdHasTestedObjects(OrvLayer* layer, int kind) {
  const int count = layer->GetCount(kind, 1);
  for (int n = 1; n <= count; ++n) {
    if (kind == kOrvKindPolygon) {
      const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
      if (p && !(p->Flag & kOrvFlagHole)) return true;
    } else if (layer->IsValidObject(kind, n, 0)) {
      return true;
    }
  }
  return false;
}

void FgdAddDbIfAny(OrvMgr* project, OrvDb* db) {
  if (db) project->AddDb(db);
}

// Puts the top-level polygons in ascending order of area by rewriting the child list of record 0:
// areas 5, 2 and 9 end up as 2, 5, 9. Polygon numbers, and the table records that go with them, do
// not change. The stable sort keeps equal areas in their earlier order, and a child number that is
// not positive counts as area 0.
void FgdSortPolygonsByArea(OrvLayer* layer) {
  const int count = layer->GetCount(kOrvKindPolygon, 1);
  if (count <= 0) return;
  OrvPolygonRecord* root = layer->GetPolygon(0, 1);
  if (!root || !root->PCH || root->ChildCount <= 1) return;
  std::vector<std::pair<double, int32_t>> order;
  for (int i = 0; i < root->ChildCount; ++i)
    order.emplace_back(root->PCH[i] > 0 ? layer->GetPolygonArea(root->PCH[i], 0, 0) : 0.0, root->PCH[i]);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 0; i < root->ChildCount; ++i) root->PCH[i] = order[static_cast<size_t>(i)].second;
}

// Gives the boundary arcs the attributes of their polygons. It adds copies of the polygon fields
// to the arc table, matches the fields by name and then walks the polygon tree level by level,
// copying each polygon's record to its arcs.
void FgdCopyPolygonAttrsToArcs(OrvLayer* layer) {
  OrvDb* polygons = layer->GetKindDb(kOrvKindPolygon);
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  if (!polygons || !arcs) return;
  for (int f = 0; f < polygons->GetFieldCount(); ++f) {
    const OrvDbField* field = polygons->GetField(f);
    if (!field) continue;
    const int added = arcs->AddFieldCopy(field);
    if (OrvDbField* copy = arcs->GetField(added >= 0 ? added : arcs->GetFieldCount() - 1)) {
      // Only the copies in the arc table lose their display keys; the polygon fields keep theirs.
      copy->DispKeyF = 0;
      copy->DispKeyB = 0;
    }
  }
  std::vector<int> map;
  arcs->MapFieldsByName(polygons, &map);
  const int arcCount = layer->GetCount(kOrvKindArc, 1);
  // Parents before children: a shared arc ends with the child's values.
  std::vector<int32_t> queue;
  if (const OrvPolygonRecord* root = layer->GetPolygon(0, 1))
    for (int i = 0; i < root->ChildCount && root->PCH; ++i) queue.push_back(root->PCH[i]);
  const int polygonCount = layer->GetCount(kOrvKindPolygon, 1);
  std::vector<char> seen(static_cast<size_t>(polygonCount) + 1, 0);
  for (size_t q = 0; q < queue.size(); ++q) {
    const int32_t n = queue[q];
    // Skips numbers out of range and polygons already visited, so a child list with a repeated or
    // circular entry cannot keep the walk going for ever.
    if (n <= 0 || n > polygonCount || seen[static_cast<size_t>(n)]) continue;
    seen[static_cast<size_t>(n)] = 1;
    const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
    if (!p) continue;
    for (int i = 0; i < p->BoundaryCount && p->PBA; ++i) {
      // The boundary list holds signed arc numbers, and only the size of the number names the arc:
      // -7 and 7 both mean arc 7. If polygon 1 and its child 2 share it, it takes the record of 1
      // first and then that of 2.
      const int arc = std::abs(p->PBA[i]);
      if (arc >= 1 && arc <= arcCount) arcs->CopyRecordMapped(arc, n, polygons, map);
    }
    for (int i = 0; i < p->ChildCount && p->PCH; ++i) queue.push_back(p->PCH[i]);
  }
}

}  // namespace

// Returns 1 for plane rectangular coordinates and 2 for longitude and latitude, the values
// SetUpLayer stores as the block's type. Only the first coordinate-system name is looked at: one
// ending in .pl9 gives zone 9. The zone is left untouched when the result is 2, so the caller has
// to initialise it.
int FGDImport::GetPlaneZone(int* zone) const {
  if (srsNames.empty()) return 2;
  const std::u16string& first = *srsNames.begin();
  const size_t at = first.find(u".pl");
  if (at == std::u16string::npos) return 2;
  int value = 0;
  // The limit on the value stops the loop after a few digits, so a long run of them cannot
  // overflow the integer.
  for (size_t i = at + 3; i < first.size() && first[i] >= u'0' && first[i] <= u'9' && value < 1000; ++i)
    value = value * 10 + (first[i] - u'0');
  if (zone) *zone = value;
  return 1;
}

// Also returns 1 for JGD2024. Callers therefore set the datum for this answer first and let
// IsJgd2024 replace it afterwards; in the reverse order a JGD2024 layer would end up with datum 2.
int FGDImport::IsJgd2011() const {
  if (srsNames.empty()) return 0;
  const char16_t* first = srsNames.begin()->c_str();
  return QyStrStrI(first, u"JGD2011") || QyStrStrI(first, u"JGD2024") ? 1 : 0;
}

int FGDImport::IsJgd2024() const {
  if (srsNames.empty()) return 0;
  return QyStrStrI(srsNames.begin()->c_str(), u"JGD2024") ? 1 : 0;
}

// Writes the file's metadata as named parameters. Import calls it for the project and SetUpLayer
// for each layer, so a layer carries its metadata on its own too. A few values are stored twice,
// under the schema's key and under a Japanese one.
void FGDImport::StoreMetadataParams(OrvBase* object) const {
  if (!object) return;
  auto set = [&](const char16_t* key, const std::u16string& value) { object->SetParam(key, value.c_str()); };
  set(u"datasetCitation.title", datasetCitation.title);
  set(u"基盤地図情報の名称", datasetCitation.title);
  set(u"datasetCitation.date", datasetCitation.date);
  set(u"データ作成日", FgdDateDigits(datasetCitation.date));
  set(u"datasetCitation.dateType", datasetCitation.dateType);
  set(u"metadataCitation.title", metadataCitation.title);
  set(u"メタデータのID", metadataCitation.title);
  set(u"metadataCitation.date", metadataCitation.date);
  set(u"metadataCitation.dateType", metadataCitation.dateType);
  set(u"applicationSchemaCitation.title", applicationSchemaCitation.title);
  set(u"applicationSchemaCitation.date", applicationSchemaCitation.date);
  set(u"applicationSchemaCitation.dateType", applicationSchemaCitation.dateType);
  set(u"encodingRule.title", encodingRuleCitation.title);
  set(u"encodingRule.date", encodingRuleCitation.date);
  set(u"encodingRule.dateType", encodingRuleCitation.dateType);
  set(u"encodingRule.toolName", encodingRuleCitation.toolName);
  set(u"encodingRule.toolVersion", encodingRuleCitation.toolVersion);
  set(u"gml_description", gmlDescription);
  set(u"gml_name", gmlName);
  // The keys count from 1 while the vector counts from 0, so the first list is stored under
  // codeList1.name, codeList1.source and so on.
  for (size_t i = 0; i < codeLists.size(); ++i) {
    const std::u16string prefix = u"codeList" + FgdIntText(static_cast<int>(i) + 1) + u".";
    set((prefix + u"name").c_str(), codeLists[i].name);
    set((prefix + u"source").c_str(), codeLists[i].source);
    set((prefix + u"extracted").c_str(), codeLists[i].extracted);
    set((prefix + u"format").c_str(), codeLists[i].format);
  }
}

// Returns a new table that the caller owns, or null when there are no updates, which FgdAddDbIfAny
// then passes over.
OrvDb* FGDImport::MakeUpdateListDb() const {
  if (updateList.empty()) return nullptr;
  auto* db = new OrvDb();
  db->SetTitle(u"更新属性リスト");
  db->AddFieldNamed(0, u"uuid", 32, 0);
  db->AddFieldNamed(0, u"typeName", 40, 0);
  db->AddFieldNamed(0, u"更新属性", 40, 0);
  int32_t record = 0;
  for (const FgdUpdateRecord& entry : updateList) {
    // Data records are numbered from 1, so the counter is raised after each append and before the
    // cells are written. Record 0 is never filled here.
    db->AppendRecords(1, 0);
    ++record;
    db->SetCellParsed(0, record, entry.uuid.c_str(), 0);
    db->SetCellParsed(1, record, entry.typeName.c_str(), 0);
    db->SetCellParsed(2, record, entry.update.c_str(), 0);
  }
  return db;
}

// Built like the update list, except that the date is a number and is stored as an integer instead
// of being parsed from text.
OrvDb* FGDImport::MakeDeleteListDb() const {
  if (deleteList.empty()) return nullptr;
  auto* db = new OrvDb();
  db->SetTitle(u"削除リスト");
  db->AddFieldNamed(0, u"uuid", 32, 0);
  db->AddFieldNamed(0, u"typeName", 40, 0);
  db->AddFieldNamed(1, u"削除日付", 0, 0);
  int32_t record = 0;
  for (const FgdDeleteRecord& entry : deleteList) {
    db->AppendRecords(1, 0);
    ++record;
    db->SetCellParsed(0, record, entry.uuid.c_str(), 0);
    db->SetCellParsed(1, record, entry.typeName.c_str(), 0);
    db->SetCellInt(2, record, entry.date);
  }
  return db;
}

// Writes one line to the check log and does nothing when no log is open. With a table, the line
// starts with the record's first two fields as ID and UUID and is counted in logLineCount. Without
// one the text is written as it is and not counted, so headings do not raise the count.
void FGDImport::WriteCheckLog(const std::u16string& text, OrvDb* db, int record) {
  if (!logFile) return;
  std::u16string line;
  if (db) {
    char16_t id[257] = {}, uuid[257] = {};
    db->GetCellText(0, record, id, 256, 1);
    db->GetCellText(1, record, uuid, 256, 1);
    line = u"ID=" + std::u16string(id) + u" UUID=" + std::u16string(uuid) + u" " + text + u"\r\n";
    ++logLineCount;
  } else {
    line = text + u"\r\n";
  }
  // The whole line, however long: the buffer is sized to the converted text.
  const int needed = QyWideToAnsi(line.c_str(), static_cast<int>(line.size()), nullptr, 0);
  if (needed <= 0) return;
  std::string bytes(static_cast<size_t>(needed) + 1, '\0');
  const int written = QyWideToAnsi(line.c_str(), static_cast<int>(line.size()), bytes.data(), needed + 1);
  if (written > 0) std::fwrite(bytes.data(), 1, static_cast<size_t>(written), logFile);
}

// Moves the objects added since the layer's snapshot into a new layer, which the caller owns. With
// 100 arcs at the snapshot and 130 now, arcs 101 to 130 are moved. Returns null when there is no
// snapshot for the layer or nothing was added.
OrvLayer* FGDImport::SplitOffNewObjects(OrvLayer* layer) {
  auto found = countSnapshots.find(layer->GetObjectId());
  if (found == countSnapshots.end()) return nullptr;
  const FgdLayerCounts counts = found->second;
  const int arcs = layer->GetCount(kOrvKindArc, 1);
  const int polygons = layer->GetCount(kOrvKindPolygon, 1);
  const int points = layer->GetCount(kOrvKindPoint, 1);
  if (arcs <= counts.arcs && polygons <= counts.polygons && points <= counts.points) return nullptr;
  // Earlier selections must go first, because the copy below takes whatever is selected.
  layer->SetFlagsAllKinds(kOrvFlagSelected, 0);
  for (int n = counts.arcs + 1; n <= arcs; ++n) layer->SetRecordFlags(kOrvKindArc, n, 0, kOrvFlagSelected);
  for (int n = counts.polygons + 1; n <= polygons; ++n) layer->SetRecordFlags(kOrvKindPolygon, n, 0, kOrvFlagSelected);
  for (int n = counts.points + 1; n <= points; ++n) layer->SetRecordFlags(kOrvKindPoint, n, 0, kOrvFlagSelected);
  OrvLayer* split = layer->CopySelectedToNewLayer();
  // Nothing has been deleted up to this point, so a failed copy leaves the new objects in the
  // original layer.
  if (!split) return nullptr;
  split->SetTitle(layer->GetTitle().c_str());
  for (int n = counts.arcs + 1; n <= arcs; ++n) layer->DeleteArc(n);
  for (int n = counts.points + 1; n <= points; ++n) layer->DeletePoint(n);
  for (int n = polygons; n > counts.polygons; --n)
    if (layer->IsValidObject(kOrvKindPolygon, n, 0)) layer->DeletePolygon(n);
  layer->SetFlagsAllKinds(kOrvFlagSelected, 0);
  return split;
}

// Hands a finished layer to the project, which owns it from then on. The first data set goes
// straight into the root folder. Later ones go into a folder for their scale and number, with the
// number added to their titles. The order weight is recorded last, after any change made here.
void FGDImport::PlaceLayer(OrvMgr* project, OrvLayer* layer, int importNumber) {
  if (!layer) return;
  if (importNumber <= 0) {
    // The split layer is a copy of the finished layer, set up with it.
    if (OrvLayer* split = SplitOffNewObjects(layer)) PlaceLayer(project, split, 1);
    project->AddLayer(layer);
  } else {
    // Import numbers count from 0 but names count from 1: scale 2500 with import number 1 gives
    // the folder 2500_2, and the layer's title ends in _2.
    const std::u16string name =
        FgdIntText(static_cast<int>(std::lround(layer->GetScaleDenominator()))) + u"_" + FgdIntText(importNumber + 1);
    OrvFolder<OrvLayer>* root = project->GetLayerFolder();
    OrvFolder<OrvLayer>* folder = root->FindSubfolder(name.c_str(), 9999);
    if (!folder) {
      folder = new OrvFolder<OrvLayer>(0);
      folder->SetTitle(name.c_str());
      root->AddSubfolder(folder);
    }
    project->AddLayer(layer);
    // The layer moves from the root into its data set's folder.
    root->RemoveItemById(static_cast<uint32_t>(layer->GetObjectId()), 0);
    folder->AddItem(layer);
    const std::u16string title = layer->GetTitle() + u"_" + FgdIntText(importNumber + 1);
    layer->SetTitle(title.c_str());
    for (int kind : {kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) layer->SetKindTitle(kind, title.c_str());
    // Lowers the order by one so that the layer does not share the value of its counterpart from
    // the first data set.
    layer->SetOrderValue(layer->GetOrderValue() - 1);
  }
  layer->SetParamInt(u"OrgOrderWeight", layer->GetOrderValue());
}

// Finishes a layer: order, coordinate system, datum, nodes, extent, scale, metadata and titles.
// Call it once per layer, while the title is still the plain feature title. The definition is
// found by that title, which may get a suffix at the end, and the order drops by one on every
// call.
void FGDImport::SetUpLayer(OrvLayer* layer) {
  if (!layer) return;
  if (const FgdFeatureDef* def = FgdFeatureByTitle(layer->GetTitle())) layer->SetOrderValue(def->order);

  CoordBlock block = layer->GetBlock();
  block.Type = 2;
  block.JGD = 1;
  int zone = 0;
  block.Type = static_cast<uint8_t>(GetPlaneZone(&zone));
  // The zone number has a meaning only for plane coordinates, so it is left alone otherwise.
  if (block.Type == 1) block.RectKei = zone;
  layer->SetBlock(block);
  layer->SetParamInt(u"JGD2011", IsJgd2011());
  if (IsJgd2011()) layer->SetDatum(2);
  if (IsJgd2024()) layer->SetDatum(3);

  // The rings of the area features were given their closing nodes as they
  // were added; line ends at one position come to share one node here.
  if (layer->GetCount(kOrvKindPolygon, 1) == 0) layer->RebuildNodes(0, nullptr);
  layer->UpdateBounds();

  QyDRect rect{};
  int count = layer->GetBoundingRect(kOrvKindArc, 0, 0, rect);
  // The count from the arcs is handed on so that the points extend the same rectangle.
  count = layer->GetBoundingRect(kOrvKindPoint, 0, count, rect);
  if (count > 0) {
    // A single point, or a line exactly along an axis, has no size in one direction or both. Each
    // direction is handled separately: a lone point at longitude 139.75 gets an extent from
    // 139.6875 to 139.8125.
    if (rect.x2 - rect.x1 <= 0) {
      const double centre = (rect.x1 + rect.x2) / 2;
      rect.x1 = centre - kFgdHalfWidth;
      rect.x2 = centre + kFgdHalfWidth;
    }
    if (rect.y2 - rect.y1 <= 0) {
      const double centre = (rect.y1 + rect.y2) / 2;
      rect.y1 = centre - kFgdHalfHeight;
      rect.y2 = centre + kFgdHalfHeight;
    }
  }
  layer->SetExtent(QyRotRectOf(rect));
  layer->SetScaleDenominator(level25000 ? 25000 : 2500);
  StoreMetadataParams(layer);
  if (LayerDisp* points = layer->GetDispFields(kOrvKindPoint, 1)) points->LDShape[3] = 1;

  std::u16string title = layer->GetTitle();
  // The comparison needs the bare title, so it comes before the scale is appended. Extended
  // control points at 1:25,000 end in x25000.
  if (extendedMode && title == u"基準点") title += u"x";
  if (level25000) title += u"25000";
  layer->SetTitle(title.c_str());
  layer->SetOrderValue(layer->GetOrderValue() - 1);
  for (int kind : {kOrvKindArc, kOrvKindPoint, kOrvKindPolygon}) layer->SetKindTitle(kind, title.c_str());
  layer->SetParam(u"OrgPath", sourcePath.c_str());
}

OrvMgr* FGDImport::ImportFolder(const std::u16string& outputFolder, QyProgress* progress) {
  return Import(0, outputFolder, progress);
}

// Turns what has been read into a project that the caller owns. Feature layers are placed first,
// then the elevation mesh, then the mesh-cell files, and the deletion and update lists come last.
// Returns null when no project could be made or when it ends up without a layer.
OrvMgr* FGDImport::Import(int importNumber, const std::u16string& outputFolder, QyProgress* progress) {
  OrvMgr* project = OrvNewProject();
  if (!project) return nullptr;
  // The project owns the tables it is given: they go with it, also when it
  // is deleted here for want of a layer.
  project->GetDbFolder()->SetFlagWord(1, 9999);
  StoreMetadataParams(project);
  auto takeList = [&](const std::u16string& title) { FgdAddDbIfAny(project, TakeCodeList(title)); };
  if (!extendedMode) takeList(u"更新フラグ");

  for (int slot = 0; slot < kFgdLayerSlots; ++slot) {
    const FgdFeatureDef& def = FgdFeature(static_cast<FgdLayerSlot>(slot));
    OrvLayer* layer = layers[slot];
    if (!layer) continue;
    SetUpLayer(layer);
    // A layer without objects of the tested kind is not placed. It stays in its slot, still owned
    // by the importer, and its code lists are not taken here.
    if (!FgdHasTestedObjects(layer, def.testKind)) continue;
    // The attributes are copied to the arcs before placing, because PlaceLayer may split the layer
    // and the split part should have them too. Administrative areas are also sorted by size.
    if (slot == kFgdAdmArea) {
      FgdCopyPolygonAttrsToArcs(layer);
      FgdSortPolygonsByArea(layer);
    } else if (slot == kFgdSbArea || slot == kFgdWa || slot == kFgdBldA) {
      FgdCopyPolygonAttrsToArcs(layer);
    }
    if (slot == kFgdGcp && !extendedMode) SetControlPointGrades(layer);
    PlaceLayer(project, layer, importNumber);
    // The project owns the layer now. If the slot kept the pointer, WriteSubfolders would delete a
    // layer that the project still uses.
    layers[slot] = nullptr;
    for (const char16_t* title : def.listsAfterPlacing) takeList(title);
    if (slot == kFgdGcp) {
      if (extendedMode) {
        for (const char16_t* title : kFgdSurveyRecordLists) takeList(title);
      } else {
        FgdAddDbIfAny(project, MakeCodeListDb(u"基準点種別EX", u"CODE", u"種別", codeMaps[u"基準点種別EX"]));
      }
    }
    if (slot == kFgdSagyoPt && extendedMode)
      for (const char16_t* title : kFgdSurveyRecordLists) takeList(title);
  }

  // The DEM: the project's elevation mesh, with a layer of its system.
  if (OrvHMeshMgr* manager = BuildDemMeshMgr()) {
    project->SetHMeshMgr(manager);
    auto* meshLayer = new OrvLayer();
    meshLayer->SetTitle(u"標高メッシュデータ");
    // The mesh layer takes its coordinate block from the mesh manager, and both get the same datum
    // below, so the two agree.
    meshLayer->SetBlock(manager->GetBlock());
    if (IsJgd2011()) {
      meshLayer->SetDatum(2);
      manager->SetDatum(2);
    }
    if (IsJgd2024()) {
      meshLayer->SetDatum(3);
      manager->SetDatum(3);
    }
    meshLayer->SetParamInt(u"JGD2011", IsJgd2011());
    project->AddLayer(meshLayer);
  }

  // The mesh-cell layer files, shown through background line slots.
  if (!outputFolder.empty()) {
    std::vector<std::u16string> files;
    if (QyMakeDirs(outputFolder)) {
      const int bits = WriteAllSubfolders(outputFolder, files, progress);
      ShowMeshCellFiles(project, importNumber, outputFolder, files, bits);
    } else {
      messages += outputFolder + u" フォルダ作成失敗\r\n";
    }
  }

  // The mesh layer and the summary layers of the cell files count here as well, so data that went
  // entirely into cells still gives a project. Deletion and update lists alone do not.
  if (project->GetLayerCount() < 1) {
    delete project;
    return nullptr;
  }
  FgdAddDbIfAny(project, MakeDeleteListDb());
  FgdAddDbIfAny(project, MakeUpdateListDb());
  return project;
}
