// The mesh-cell layer files: each spool cut along the standard grid squares
// (second level, or third level for 1:2,500 data) into one layer file per
// square in the type's sub-folder, and the files shown through the
// project's background line slots.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "crs/grid_square_codes.h"
#include "exchange/fgd/fgd_import.h"
#include "exchange/fgd/fgd_spool.h"
#include "foundation/qy_folder_tree.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "geometry/qy_plane_geom.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"

namespace {

// The text array of one entry: the spooled feature tables have fewer fields.
constexpr int kFgdCellTexts = 30;
// The slots the mesh-cell files may use: 0 to 18.
constexpr int kFgdMostLineSlots = 19;

// Pads with leading zeros up to the given digits, so a second-level square always fills six places
// and a third-level one eight. The characters are digits, which is why they can be widened one by
// one without a code-page conversion.
std::u16string FgdCellCode(int32_t code, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", digits, static_cast<int>(code));
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// An empty folder stays empty rather than becoming a slash, so the sub-folder then forms a
// relative path instead of one at the root.
std::u16string FgdSlashed(std::u16string folder) {
  if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  return folder;
}

}  // namespace

// Writes one spool as a layer file per grid cell and returns the number of files saved. It first
// joins the entries' boxes, snaps the result outwards to the grid and marks the cells that boxes
// touch. Then it builds, saves and deletes one layer for each marked cell. The list is cleared on
// entry, so a caller gathering several types needs a list of its own for each call. An empty or
// null spool returns 0 before any folder is made.
int FGDImport::WriteSubfolders(FgdSpool* spool, int type, const std::u16string& outputFolder,
                               std::vector<std::u16string>& files, QyProgress* progress) {
  files.clear();
  if (!spool || spool->GetCount() == 0) return 0;
  const char16_t* code = type == 4 ? u"CO" : type == 16 ? u"BD" : type == 17 ? u"BDL" : u"RD";
  const FgdLayerSlot slot = type == 4 ? kFgdCntr : type == 16 ? kFgdBldA : type == 17 ? kFgdBldL : kFgdRdEdg;
  const std::u16string folder = FgdSlashed(outputFolder) + code + u"/";

  QyDRect box = spool->Entry(0).box;
  for (int i = 1; i < spool->GetCount(); ++i) {
    const QyDRect& b = spool->Entry(i).box;
    box.x1 = std::min(box.x1, b.x1), box.y1 = std::min(box.y1, b.y1);
    box.x2 = std::max(box.x2, b.x2), box.y2 = std::max(box.y2, b.y2);
  }
  const bool third = HasLevel(2500) != 0;
  // A second-level square is 7.5 by 5 minutes, or 0.125 by 1/12 degree. The 1:2,500 cell of 0.025
  // by 1/60 degree spans two by two third-level squares.
  const double width = third ? 0.025 : 0.125, height = third ? 1.0 / 60 : 1.0 / 12;
  // Rounding down here and up for the far edges puts the grid on whole cells. With a width of
  // 0.125, a box from 139.71 to 139.80 becomes 139.625 to 139.875, which is two columns.
  const double x1 = std::floor(box.x1 / width) * width, y1 = std::floor(box.y1 / height) * height;
  const double x2 = std::ceil(box.x2 / width) * width, y2 = std::ceil(box.y2 / height) * height;
  // The quotient should be whole but may come out a shade low, and the cast cuts off the fraction:
  // without the added 0.1, 1.9999999 would lose a column.
  const int columns = static_cast<int>((x2 - x1) / width + 0.1), rows = static_cast<int>((y2 - y1) / height + 0.1);
  // A grid of this many cells means coordinates that are not degrees.
  if (columns < 1 || rows < 1 || static_cast<int64_t>(columns) * rows > 1000000) {
    messages += folder + u" 範囲が経緯度ではありません\r\n";
    return 0;
  }
  // The cells some entry's box reaches, widened by a hair so that an entry on
  // a cell's edge is never missed: a cell no entry reaches gets no layer (and
  // no tables) at all, which over a wide, sparse grid is most of them.
  std::vector<char> reached(static_cast<size_t>(columns) * rows, 0);
  const double spareX = width * 1e-6, spareY = height * 1e-6;
  // The clamp keeps the widened edges of entries at the rim of the grid inside it, so the indexes
  // into the marks stay in range.
  const auto columnOf = [&](double x) { return std::clamp(static_cast<int>(std::floor((x - x1) / width)), 0, columns - 1); };
  const auto rowOf = [&](double y) { return std::clamp(static_cast<int>(std::floor((y - y1) / height)), 0, rows - 1); };
  for (int i = 0; i < spool->GetCount(); ++i) {
    const QyDRect& b = spool->Entry(i).box;
    const int c1 = columnOf(b.x1 - spareX), c2 = columnOf(b.x2 + spareX);
    for (int r = rowOf(b.y1 - spareY); r <= rowOf(b.y2 + spareY); ++r)
      std::fill(reached.begin() + r * columns + c1, reached.begin() + r * columns + c2 + 1, 1);
  }
  const std::u16string source = QySplitPath(sourcePath).Name();
  std::vector<_FPOINT> points, hole;
  std::u16string texts[kFgdCellTexts];
  bool cancelled = false;
  for (int row = 0; row < rows && !cancelled; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int cell = column + row * columns;
      // A non-zero answer from the progress object means cancel. The break leaves only the column
      // loop, so the flag is needed to end the row loop too. Files already saved stay in the list
      // and in the count.
      if (progress && progress->SetProgress(cell, static_cast<int64_t>(columns) * rows) != 0) {
        cancelled = true;
        break;
      }
      if (!reached[cell]) continue;
      const QyDRect rect(x1 + column * width, y1 + row * height, x1 + (column + 1) * width, y1 + (row + 1) * height);
      // The centre of a 1:2,500 cell is a corner of third-level squares: a
      // nudge to the north-east takes the square it is the south-west corner
      // of, whatever the rounding of the sum.
      const double cx = (rect.x1 + rect.x2) / 2 + 1e-9, cy = (rect.y1 + rect.y2) / 2 + 1e-9;
      const std::u16string square =
          third ? FgdCellCode(QyMeshCode3FromLonLat(cx, cy), 8) : FgdCellCode(QyMeshCode2FromLonLat(cx, cy), 6);
      // Each cell's layer is built in the importer's own slots, so whatever these four still hold
      // is deleted first. Layers that have gone to a project must therefore have been taken out of
      // their slots before this runs.
      for (FgdLayerSlot held : {kFgdCntr, kFgdRdEdg, kFgdBldA, kFgdBldL}) {
        delete layers[held];
        layers[held] = nullptr;
      }
      OrvLayer* layer = SetUpFeatureLayer(slot);
      if (!QyMakeDirs(folder)) {
        messages += folder + u" サブフォルダ作成失敗\r\n";
        return 0;
      }
      OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
      OrvDb* polygons = layer->GetKindDb(kOrvKindPolygon);
      // For buildings the arc table gets the polygon table's fields as well, because the texts are
      // written below to both the polygon and its outline.
      if (type == 16)
        for (int f = 0; f < polygons->GetFieldCount(); ++f) arcs->AddFieldCopy(polygons->GetField(f));
      for (int i = 0; i < spool->GetCount(); ++i) {
        const FgdSpoolEntry& entry = spool->Entry(i);
        // A cheap test on the index entry alone, before any points are read. When an outer ring's
        // box is outside, the interior rings after it come up as entries in their own right, and
        // their boxes, lying within the outer's, fail here too.
        if (entry.pointCount <= 1 || QyRectOutside(entry.box, rect)) continue;
        for (auto& t : texts) t.clear();
        int holes = 0;
        if (spool->ReadEntry(i, points, texts, kFgdCellTexts, &holes) <= 1) continue;
        // The first point decides the cell. A feature crossing an edge is not cut but goes whole
        // into the square where it starts, so a saved layer can reach beyond its square.
        if (QyOutcodePoint(points[0], rect) != 0) {
          i += holes;  // its interior rings go with it
          continue;
        }
        const int arc = layer->AddArc(points.data(), static_cast<int>(points.size()), 0, 0);
        if (arc <= 0) continue;
        const int fields = std::min(kFgdCellTexts, entry.textCount);
        if (type == 16) {
          // The building's texts are put in record 0 before AddPolygon runs, and the record is
          // cleared after the last interior ring so that nothing carries over to the next
          // building.
          for (int f = 0; f < fields && f < polygons->GetFieldCount(); ++f)
            polygons->SetCellParsed(f, 0, texts[f].c_str(), 0);
          const int32_t ring = arc;
          const int outer = layer->AddPolygon(&ring, 1, 0, 0, 0);
          // Interior rings follow their outer ring directly in the spool. The index moves on even
          // when a ring is unreadable or cannot be added, so the outer loop resumes at the next
          // building and not at a leftover ring.
          for (int h = 0; h < holes && i + 1 < spool->GetCount(); ++h) {
            ++i;
            if (spool->ReadEntry(i, hole, nullptr, 0, nullptr) <= 1) continue;
            const int holeArc = layer->AddArc(hole.data(), static_cast<int>(hole.size()), 0, 0);
            if (holeArc <= 0 || outer <= 0) continue;
            const int32_t holeRing = holeArc;
            // The ring becomes a child of the outer polygon and is flagged as a hole. If the outer
            // polygon failed, the ring's arc stays but gets no polygon.
            const int polygon = layer->AddPolygon(&holeRing, 1, 0, outer, 0);
            if (polygon > 0) layer->SetRecordFlags(kOrvKindPolygon, polygon, 0, kOrvFlagHole);
          }
          polygons->ClearRecord(0);
        }
        for (int f = 0; f < fields && f < arcs->GetFieldCount(); ++f) arcs->SetCellParsed(f, arc, texts[f].c_str(), 0);
      }
      // A cell can be marked because a box reaches it and still receive nothing, when no feature
      // starts there. Such a cell gives no file.
      if (layer->GetCount(kOrvKindArc, 1) > 0) {
        // This must come before the new title: SetUpLayer finds the feature definition by the
        // layer's title and then writes a title of its own.
        SetUpLayer(layer);
        const std::u16string title = source + code + u"-" + square;
        layer->SetTitle(title.c_str());
        const std::u16string file = folder + title + u".nav";
        int error = 0;
        // A failed save is only reported. The remaining cells are still written, and the failed
        // file stays out of the count.
        if (layer->SaveFile(file, &error, nullptr)) files.push_back(file);
        else messages += file + u" 保存失敗\r\n";
      }
      // The layer is needed only until it is saved, so at most one cell's layer is held in memory
      // at a time.
      delete layers[slot];
      for (FgdLayerSlot held : {kFgdCntr, kFgdRdEdg, kFgdBldA, kFgdBldL}) layers[held] = nullptr;
    }
  }
  return static_cast<int>(files.size());
}

// Collects the files of all four types and returns a bit for each type that produced some: 1
// contours, 2 buildings, 4 road edges, 8 building outlines. Contours and road edges alone give 5.
// New files are appended to the caller's list.
int FGDImport::WriteAllSubfolders(const std::u16string& outputFolder, std::vector<std::u16string>& files,
                                  QyProgress* progress) {
  int bits = 0;
  const std::pair<FgdSpool*, int> types[] = {
      {contourSpool.get(), 4}, {buildingSpool.get(), 16}, {roadEdgeSpool.get(), 18}, {buildingOutlineSpool.get(), 17}};
  for (const auto& [spool, type] : types) {
    std::vector<std::u16string> written;
    if (WriteSubfolders(spool, type, outputFolder, written, progress) > 0 && !written.empty()) {
      files.insert(files.end(), written.begin(), written.end());
      bits |= type == 4 ? 1 : type == 16 ? 2 : type == 18 ? 4 : 8;
    }
  }
  return bits;
}

void FGDImport::ShowMeshCellFiles(OrvMgr* project, int importNumber, const std::u16string& outputFolder,
                                  const std::vector<std::u16string>& files, int bits) {
  struct Slot {
    int bit, number;
    const char16_t* name;
    const char16_t* folder;
  };
  // The base numbers are odd, which leaves the even number above each free for the 1:25,000 data,
  // while the second data set moves up by 10. Buildings thus use 7, 8, 17 or 18, and no two
  // combinations share a slot.
  const Slot slots[] = {{1, 5, u"等高線", u"CO"}, {2, 7, u"建築物", u"BD"}, {4, 3, u"道路縁", u"RD"},
                        {8, 1, u"建築物の外周線", u"BDL"}};
  const std::u16string base = FgdSlashed(outputFolder);
  for (const Slot& s : slots) {
    if (!(bits & s.bit)) continue;
    int number = s.number;
    std::u16string name = s.name;
    if (level25000) {
      number += 1;
      name += u"25000";
    }
    if (importNumber > 0) {
      number += 10;
      name += u"_2";
    }
    OrvWaLine* lines = project->GetWaLine();
    if (!lines) continue;
    // The container offers the slots up to the highest number used (18).
    while (lines->GetSlotCount() <= number && lines->GetSlotCount() < kFgdMostLineSlots) lines->AddSlot(u"");
    OrvWvecSlot* slot = lines->GetSlot(number);
    if (!slot) continue;
    slot->SetTitle(name.c_str());
    slot->SetLayerSlave(1);
    ScaleDispControl scale = slot->GetScaleDispControl();
    scale.Ctrl = 1;
    scale.MinDenomi = level25000 ? 50000.0f : 10000.0f;
    slot->SetScaleDispControl(scale);
    std::unique_ptr<OrvLayer> summary;
    int arcs = 0, polygons = 0, points = 0;
    // The closing slash matters: without it the prefix for BD would also match the files in BDL.
    const std::u16string prefix = base + s.folder + u"/";
    for (const std::u16string& file : files) {
      if (file.compare(0, prefix.size(), prefix) != 0) continue;
      auto loaded = std::make_unique<OrvLayer>();
      int error = 0;
      if (!loaded->OpenZipped(file, 1, &error)) continue;
      slot->AddLayer(loaded.get(), 0);
      // The first file that opens and can be copied supplies the summary layer. If one fails here,
      // the next file is tried.
      if (!summary) {
        auto opened = std::make_unique<OrvLayer>();
        if (opened->OpenFile(file, &error, nullptr)) {
          summary.reset(opened->Dup(0));
          if (summary) {
            summary->SetPathName(u"");
            summary->SetTitle(name.c_str());
          }
        }
      }
      arcs += loaded->GetArcCapacity();
      polygons += loaded->GetPolygonCapacity();
      points += loaded->GetPointCapacity();
    }
    // When none of the files could be opened there is nothing to place, and the display switch is
    // left alone for this type.
    if (!summary) continue;
    summary->SetScaleDispControl(scale);
    summary->SetParamInt(u"NumOfArc", arcs);
    summary->SetParamInt(u"NumOfPol", polygons);
    summary->SetParamInt(u"NumOfPnt", points);
    // Ownership passes to the project through PlaceLayer, so the smart pointer has to let go
    // first.
    OrvLayer* placed = summary.release();
    PlaceLayer(project, placed, importNumber);
    // The road edges' other two lists too: their layer never reaches the
    // project when its features went to the cells.
    for (const char16_t* list : {u"等高線種別", u"建物種別", u"道路種別", u"道路管理者種別", u"道路幅員種別"})
      if (OrvDb* db = TakeCodeList(list)) project->AddDb(db);
    if (OrvDispMode* mode = project->GetDispMode()) mode->GetSwitches().Set(kDmWaLine, 1);
  }
}
