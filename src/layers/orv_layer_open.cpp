// The layer by path and by copy: the information-only read of deferred
// layers, the choice between the XML form (".navex") and the block form by
// extension, and duplication through a file or of the selected objects.
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_text_search.h"
#include "foundation/qy_trace.h"
#include "foundation/qy_unzip.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

// Whether path ends in the extension (given in lower case), in any case.
bool HasExtension(const std::u16string& path, const char16_t* extension) {
  const std::u16string wanted = extension;
  if (path.size() < wanted.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    char16_t c = path[path.size() - wanted.size() + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != wanted[i]) return false;
  }
  return true;
}

}  // namespace

int OrvLayer::ReadInfo(CFile* file, int, int* code) {
  const int result = LoadBinary(file, code, nullptr, 0);
  SetParamInt(u"@ReadInfo", 1);
  return result;
}

int OrvLayer::OpenZipped(const std::u16string& path, int flags, int* code) {
  QyUnzip unzip;  // deletes the extracted entry when it goes, after the file
  std::unique_ptr<CFile> file;
  if (HasExtension(path, u".navzz"))
    file.reset(unzip.OpenEntryFile(path));
  else
    file.reset(QyOpenMemFile(path));
  if (!file) return 0;
  int result = 0;
  try {
    file->SeekToBegin();
    result = ReadInfo(file.get(), 0, code);
    file->Close();
  } catch (const CException&) {
  }
  file.reset();
  SetPathName((flags & 1) ? path.c_str() : u"");
  return result;
}

int OrvLayer::OpenFile(const std::u16string& path, int* code, QyProgress* progress) {
  if (HasExtension(path, u".navex")) return ReadXmlPath(path, 0, 0, nullptr);
  return OrvBase::OpenFile(path, code, progress);
}

int OrvLayer::SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code,
                             QyProgress* progress) {
  if (HasExtension(path, u".navex")) return SaveXmlFile(path, code, 0, 0);
  return OrvBase::SaveFileSafely(path, backupNumber, flags, code, progress);
}

OrvLayer* OrvLayer::DupThroughFile(int mode, CFile* file) {
  // Copying the selected objects (mode 2) goes through no file.
  if ((mode & 3) == 2 || file == nullptr) return nullptr;
  const int wasModified = m_modified;
  const uint64_t changeCount = m_changeCount;
  int32_t* const counts[] = {&m_nodeCount, &m_arcCount, &m_pointCount, &m_polygonCount, &m_normalCount,
                             &m_gridCount, &m_unionCount[0], &m_unionCount[1], &m_unionCount[2], &m_unionCount[3]};
  int32_t saved[std::size(counts)];
  for (size_t i = 0; i < std::size(counts); ++i) saved[i] = *counts[i];
  const LayerBkImage bkImage = m_bkImage;
  if ((mode & 3) == 0) {
    for (int32_t* count : counts) *count = 0;
    for (OrvDb* table : m_tables)
      if (table) table->SetRecordCount(0);
  }
  if ((mode & 3) == 0 || (mode & 0x2000)) m_bkImage.Reset();

  std::unique_ptr<OrvLayer> copy;
  try {
    int code = 0;
    if (SaveBinary(file, &code, nullptr)) {
      copy = std::make_unique<OrvLayer>();
      file->SeekToBegin();
      if (mode & 0x1000) copy->m_packOnLoad = 0;
      code = 0;
      if (!copy->LoadBinary(file, &code, nullptr)) copy.reset();
    }
  } catch (const CException&) {
    copy.reset();
  }

  for (size_t i = 0; i < std::size(counts); ++i) *counts[i] = saved[i];
  const int kinds[] = {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint, kOrvKindGridCell};
  for (int kind : kinds)
    if (OrvDb* table = GetKindDb(kind)) table->SetRecordCount(RawCount(kind));
  m_bkImage = bkImage;
  m_modified = wasModified;
  m_changeCount = changeCount;
  if (!copy) return nullptr;

  std::u16string title = GetTitle();
  if (!(mode & 0x8000)) title += u" (Dup)";
  copy->SetTitle(title.c_str());
  const std::u16string path = copy->GetPathName();
  if (!path.empty()) {
    std::u16string drive, folder, name, ext;
    QySplitPathParts(path, &drive, &folder, &name, &ext);
    const std::vector<OrvLayer*> siblings = OrvListLayersOfProject(GetOwnerProject());
    auto inUse = [&](const std::u16string& candidate) {
      for (OrvLayer* layer : siblings)
        if (QyCompareText(layer->GetPathName().c_str(), candidate.c_str(), kQyComparePlain | kQyCompareIgnoreCase) ==
            0)
          return true;
      return false;
    };
    std::u16string candidate;
    do {
      name += u"~";
      candidate = drive + folder + name + ext;
    } while (inUse(candidate));
    copy->SetPathName(candidate.c_str());
  }
  copy->SetUntitled(IsUntitled());
  copy->RefreshStates(0xFFFF);
  return copy.release();
}

namespace {

constexpr int kDupRebuildPolygons = 0x100;
// Label points, hole flags kept by location, no micro-polygon test, no
// mixed-origin marks.
constexpr uint32_t kDupPolygonBuildMode = 0x4C000001u;
constexpr uint32_t kPolygonSelected = 1;
constexpr uint32_t kPolygonHole = 8;
constexpr double kLabelSet = 0, kLabelKept = 2;

// The polygon of the copy takes over the source polygon at its label point:
// its attribute record, its label point when the source kept one, and the
// hole mark when the source polygon is a hole or was not selected. 0 when no
// source polygon lies there.
int TakeOverSourcePolygon(OrvLayer& copy, int polygon, OrvLayer& source, OrvLayerCoverQuad& cover) {
  OrvPolygonRecord* made = copy.GetPolygon(polygon, 0);
  const int from = cover.FindPolygonAt(_FPOINT(made->CP[0], made->CP[1]), nullptr, 0);
  const OrvPolygonRecord* old = from > 0 ? source.GetPolygon(from, 0) : nullptr;
  if (old == nullptr) return 0;
  if (old->CP[2] == kLabelKept) std::copy(old->CP, old->CP + 3, made->CP);
  if ((old->Flag & kPolygonHole) || !(old->Flag & kPolygonSelected)) made->Flag = kPolygonHole;
  if (OrvDb* table = copy.GetKindDb(kOrvKindPolygon)) table->CopyRecordFrom(polygon, from, source.GetKindDb(kOrvKindPolygon));
  return 1;
}

// The copy's polygons built again from its arcs, each taking over the
// source polygon it lies in, and so its islands.
void RebuildCopiedPolygons(OrvLayer& copy, OrvLayer& source) {
  if (!copy.BuildPolygons(0, 1, 1, nullptr, kDupPolygonBuildMode, nullptr)) return;
  OrvLayerCoverQuad cover;
  cover.BuildPolygons(&source);
  const int count = copy.GetCount(kOrvKindPolygon, 1);
  for (int polygon = 1; polygon <= count; ++polygon) {
    OrvPolygonRecord* made = copy.GetPolygon(polygon, 0);
    if (made == nullptr || made->Valid != 1) continue;
    if (made->CP[2] > kLabelSet && !TakeOverSourcePolygon(copy, polygon, source, cover)) made->Flag = kPolygonHole;
    const std::vector<int32_t> islands(made->PCH, made->PCH + (made->PCH ? made->ChildCount : 0));
    for (const int32_t island : islands) {
      OrvPolygonRecord* child = copy.GetPolygon(island, 0);
      if (child == nullptr || child->Valid != 1 || (child->Flag & kPolygonHole)) continue;
      _FPOINT label;
      if (!(child->CP[2] > kLabelSet) && copy.ComputeLabelPoint(island, &label, 0, 0)) {
        child->CP[0] = label.x, child->CP[1] = label.y, child->CP[2] = 1;
      }
      if (child->CP[2] > kLabelSet) TakeOverSourcePolygon(copy, island, source, cover);
    }
  }
}

}  // namespace

OrvLayer* OrvLayer::Dup(int mode) {
  if (GetLoadState() == 1) LoadDeferred(0, nullptr);
  if ((mode & 3) == 2) {
    OrvLayer* copy = CopySelectedToNewLayer();
    if (copy != nullptr && (mode & kDupRebuildPolygons) && copy->GetCount(kOrvKindPolygon, 1) > 0 &&
        GetPolType() == 0 && copy->GetPolType() == 0)
      RebuildCopiedPolygons(*copy, *this);
    return copy;
  }
  if (mode == 0) {
    QyMemFile memory;
    if (OrvLayer* copy = DupThroughFile(mode, &memory)) return copy;
  }
  // A temporary file that goes when it is closed.
  if (std::unique_ptr<QyFile> temp{QyCreateTempFile(1)}) {
    OrvLayer* copy = DupThroughFile(mode, temp.get());
    try {
      temp->Close();
    } catch (const CException&) {
    }
    if (copy) return copy;
  }
  QyFile memoryBacked(QyFile::kMemory);
  if (OrvLayer* copy = DupThroughFile(mode, &memoryBacked)) return copy;
  QyTrace(u"OrvLayer::Dup(%s) failed [QyMemFile]", m_title.c_str());
  return nullptr;
}
