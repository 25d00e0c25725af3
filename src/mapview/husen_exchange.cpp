#include "mapview/husen_exchange.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "foundation/qy_open_mem_file.h"
#include "layers/orv_layer.h"
#include "mapview/map_sticky_notes.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"

namespace {

// The picture section of a project file.
constexpr uint32_t kPictureSection = 0x1000;

void SortUnique(std::vector<int>& indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

// An object id no picture holds: a new picture registers under the next id.
int FreshPictureId() {
  const OrvPicture probe;
  return probe.GetObjectId();
}

}  // namespace

std::vector<int> HusenNoteIndices(OrvMgr& project) {
  std::vector<int> notes;
  for (int i = 0; i < project.GetPictureCount(); ++i)
    if (OrvPicture* picture = project.GetPicture(i);
        picture && MapIsStickyNote(picture->GetTitle(), u"付箋紙") && picture->GetImage())
      notes.push_back(i);
  return notes;
}

int HusenDeleteNotes(OrvMgr& project, std::vector<int> indices) {
  SortUnique(indices);
  if (indices.empty()) return 0;
  project.BeginUndoStep(u"付箋紙削除");
  int removed = 0;
  // From the highest index down, so that the lower ones stay valid.
  for (auto index = indices.rbegin(); index != indices.rend(); ++index) {
    OrvPicture* picture = project.GetPicture(*index);
    if (!picture) continue;
    const auto id = static_cast<uint32_t>(picture->GetObjectId());
    project.UndoSavePicture(id);
    removed += project.RemovePicture(id, 1);
  }
  return removed;
}

int HusenExportNotes(OrvMgr& project, std::vector<int> indices, const std::u16string& path) {
  SortUnique(indices);
  std::vector<OrvPicture*> pictures;
  for (int index : indices)
    if (OrvPicture* picture = project.GetPicture(index)) pictures.push_back(picture);
  if (pictures.empty()) return 0;
  OrvMgr exchange;
  for (OrvPicture* picture : pictures) exchange.AddPicture(picture);
  exchange.AddLayer(new OrvLayer());
  int code = 0;
  int written = 0;
  try {
    written = exchange.SaveFile(path, &code, nullptr) ? 1 : 0;
  } catch (...) {
    written = 0;
  }
  // The pictures go back to their own project untouched.
  for (OrvPicture* picture : pictures) {
    exchange.RemovePicture(static_cast<uint32_t>(picture->GetObjectId()), 0);
    picture->SetOwnerProject(&project);
  }
  return written;
}

int HusenImportNotes(OrvMgr& project, const std::u16string& path) {
  OrvMgr exchange;
  {
    std::unique_ptr<CFile> file(QyOpenMemFile(path));
    if (file) {
      int code = 0;
      try {
        exchange.ReadProjectSections(file.get(), &code, nullptr, kPictureSection);
      } catch (...) {
        // A damaged file gives what it gave.
      }
    }
  }
  if (exchange.GetPictureCount() == 0) return -1;
  std::vector<OrvPicture*> pictures;
  for (int i = 0; i < exchange.GetPictureCount(); ++i)
    if (OrvPicture* picture = exchange.GetPicture(i)) pictures.push_back(picture);
  int imported = 0;
  for (OrvPicture* picture : pictures) {
    const auto id = static_cast<uint32_t>(picture->GetObjectId());
    exchange.RemovePicture(id, 0);
    if (HusenAdoptPicture(project, picture)) {
      ++imported;
    } else {
      delete picture;
    }
  }
  return imported;
}

int HusenAdoptPicture(OrvMgr& project, OrvPicture* picture) {
  if (!picture) return 0;
  // Pictures read from a file take new ids from the registry of pictures;
  // should one still claim an id the project holds, it is given another
  // rather than left out.
  const int id = picture->GetObjectId();
  if (OrvPicture* holder = project.GetPictureById(static_cast<uint32_t>(id)); holder && holder != picture) {
    picture->SetObjectId(FreshPictureId());
    // The holder keeps its id in the registry of pictures.
    if (OrvFindPicture(id) != holder) {
      holder->SetObjectId(0);
      holder->SetObjectId(id);
    }
  }
  return project.AddPicture(picture) ? 1 : 0;
}

std::u16string HusenDateTimeText(const std::u16string& value) {
  long long v = 0;
  for (char16_t c : value) {
    if (c < u'0' || c > u'9') break;
    v = v * 10 + (c - u'0');
  }
  const long long year = v / 10000000000LL;
  if (year <= 0) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld\r\n%02lld:%02lld:%02lld", year, (v / 100000000) % 100,
                (v / 1000000) % 100, (v / 10000) % 100, (v / 100) % 100, v % 100);
  return plat::FromUtf8(text);
}

std::u16string HusenExportNotice(const std::u16string& path, bool written) {
  return plat::Format(written ? u"%s に付箋紙情報を出力しました" : u"%s への出力に失敗しました", path.c_str());
}

std::u16string HusenImportNotice(const std::u16string& path, int imported) {
  if (imported < 0) return plat::Format(u"%s からの取り込みに失敗しました", path.c_str());
  return plat::Format(u"%s から %d 件の付箋紙情報を取り込みました", path.c_str(), imported);
}
