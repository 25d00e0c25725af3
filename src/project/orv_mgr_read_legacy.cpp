// The legacy project layout, read, never written: the 496-byte legacy
// object header, a 2576-byte project header whose directory holds 256
// entries {int32 size, int32 offset from the base}, an optional password
// proof (the header scrambled with the header's password) and the sections.
// A project header that links the project to a server sends the reader to
// the server's copy; a header of an older project goes to the version-4
// reader.
//
// Project header (little-endian):
//   0    int32  2576
//   16   int32  offset of a 400-byte connection block of the older kind
//   20   int32  offset of a 400-byte connection block naming a server
//   528  256 x {int32 size, int32 offset}
// Item lists: a 528-byte head (528, item count; section 1: the current
// layer's index at 8), then the int32 item offsets, from the section's
// offset (from the base in sections 16 and 19).
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_error_codes.h"
#include "core/orv_legacy_header.h"
#include "core/orv_sys_env.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_scrambler.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "net/net_connect_params.h"
#include "net/qy_http_form.h"
#include "platform/plat_exception.h"
#include "platform/plat_wformat.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/orv_nesting_scope.h"
#include "project/orv_print_info_member.h"
#include "project/orv_project_reader.h"
#include "project/orv_sketch_codec.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "raster/orv_wai.h"
#include "raster/tin/orv_tin.h"
#include "raster/waline/orv_waline.h"
#include "render/symbology/render_params.h"

namespace {

constexpr int kLegacyHeaderSize = 496;
constexpr int kLegacyTypeAt = 4;
constexpr int kLegacyVersionAt = 32;
constexpr int kLegacyPasswordAt = 240;
constexpr int kLegacyPasswordSize = 256;
constexpr int32_t kProjectHeaderSize = 2576;
constexpr int kDirectoryAt = 528;
constexpr int kSectionCount = 256;
constexpr int32_t kListHeadSize = 528;
constexpr int32_t kReferenceHeadSize = 64;
constexpr int32_t kMemberHeadSize = 160;
constexpr int32_t kQuickShapeHeadSize = 64;
constexpr int32_t kConnectionBlockSize = 400;
constexpr int kConnectionTextsAt = 16;
constexpr int kEnvRecordSize = 936;
constexpr int kMemoryRecordSize = 32;
constexpr int kLegacyFormatGeneration = 500;
constexpr int kIdBlobOfTheProject = 0xF100;
// A text of this layout is read into at least this many bytes.
constexpr int kLeastTextBuffer = 256;
constexpr char kScrambledScriptMark[] = "Orvista/Vbsript";
// Everything but the background projects of the project read.
constexpr uint32_t kLegacyBackgroundMask = 0xFF7FFFFFu;

using orv_project_read::I32;
using orv_project_read::ReadExactly;

double F64(const uint8_t* b, int at) {
  double v;
  std::memcpy(&v, b + at, 8);
  return v;
}

// An 8-bit text of the system code page, to its first zero byte.
std::u16string AnsiText(const uint8_t* bytes, size_t size) {
  const void* zero = std::memchr(bytes, 0, size);
  const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : size;
  std::u16string text;
  if (length > 0) QyAnsiToCStringN(reinterpret_cast<const char*>(bytes), static_cast<int>(length), text);
  return text;
}

struct LegacyEntry {
  int32_t size = 0;
  int64_t at = 0;  // the file position: the base added
};

class LegacyReader;

// A kind of member kept in an item list (the layers of sections 1 and 2,
// the tables of sections 8 and 9), a row a kind: its item list and folder
// tree sections, the size of its item head (size at 0, status at 4, lock
// mode at 8, the length of its stored path at 16, 0 when the member follows
// the head inline), the word that names a lost one, whether the list head
// holds the current member's index, its folder, what is set on a member
// before it loads, its inline read, and what is done with one that loaded.
template <class T>
struct ListedKind {
  int listSection;
  int treeSection;
  int32_t headSize;
  const char16_t* lost;
  bool current;
  OrvFolder<T>* (OrvMgr::*folder)() const;
  void (*prepare)(OrvMgr& project, T& member);
  int (*readInline)(T& member, CFile* file, int* error, QyProgress* progress);
  void (LegacyReader::*kept)(T& member, const uint8_t* head, int64_t at, int index, int error);
};

constexpr int kListedStatusAt = 4;
constexpr int kListedLockAt = 8;
constexpr int kListedPathLengthAt = 16;

void PrepareLayer(OrvMgr& project, OrvLayer& layer) {
  layer.SetPassword(project.GetPassword().c_str(), project.GetPasswordOptions());
}
int ReadLayerInline(OrvLayer& layer, CFile* file, int* error, QyProgress* progress) {
  return layer.ReadLegacyAny(file, error, progress, -1);
}
void PrepareTable(OrvMgr& project, OrvDb& table) {
  table.SetPathName(project.GetPathName().c_str());
  table.SetOwnerProject(&project);
}
int ReadTableInline(OrvDb& table, CFile* file, int* error, QyProgress* progress) {
  return table.ReadLegacyBody(file, error, progress, 0xFFFFFFFFu);
}

// The reader of the sections, its members by path through the shared
// reader's steps.
class LegacyReader {
 public:
  LegacyReader(OrvMgr& project, CFile* file, int64_t base, int* code, QyProgress* progress, uint32_t mask)
      : project_(project),
        file_(file),
        base_(base),
        code_(code),
        progress_(progress),
        mask_(mask),
        shared_{&project, file, base, OrvProjectHeader(), code, progress, mask, progress} {}

  void TakeDirectory(const uint8_t* header) {
    for (int i = 0; i < kSectionCount; ++i) {
      dir_[i].size = I32(header, kDirectoryAt + 8 * i);
      dir_[i].at = base_ + I32(header, kDirectoryAt + 8 * i + 4);
    }
  }
  const LegacyEntry& Entry(int section) const { return dir_[section]; }
  bool Selected(int section, uint32_t bit) const { return (mask_ & bit) && dir_[section].size > 0; }

  bool Inside(int64_t at, int64_t length) const {
    const int64_t size = static_cast<int64_t>(file_->GetLength());
    return at >= 0 && length >= 0 && at <= size && length <= size - at;
  }
  bool SeekTo(int64_t at) {
    if (!Inside(at, 0)) return false;
    file_->Seek(at, CFile::begin);
    return true;
  }
  bool SeekToSection(int section) { return SeekTo(dir_[section].at); }

  // An 8-bit text of size bytes at the file's position; none when the file
  // cannot hold them.
  std::u16string Text(int32_t size) {
    const int64_t at = static_cast<int64_t>(file_->GetPosition());
    if (size <= 0 || !Inside(at, size)) return {};
    std::vector<uint8_t> bytes(std::max<size_t>(static_cast<size_t>(size), kLeastTextBuffer) + 4, 0);
    if (!ReadExactly(file_, bytes.data(), static_cast<size_t>(size))) return {};
    return AnsiText(bytes.data(), static_cast<size_t>(size));
  }

  // The item positions of a list section; none when its head is short or
  // wrong, or the offsets do not fit the file.
  // A list that cannot be read loses its members, `kind` (when given) names them.
  std::vector<int64_t> Items(int section, bool fromBase, const char16_t* kind, int32_t* current = nullptr) {
    std::vector<int64_t> items;
    uint8_t head[kListHeadSize];
    const auto lost = [&] {
      if (kind) shared_.Lost(kind, orv_project_read::Reader::kWholeSection);
      return items;
    };
    if (!SeekToSection(section) || !ReadExactly(file_, head, sizeof head) || I32(head, 0) != kListHeadSize)
      return lost();
    if (current) *current = I32(head, 8);
    const int32_t count = I32(head, 4);
    const int64_t left = static_cast<int64_t>(file_->GetLength() - file_->GetPosition());
    if (count == 0) return items;
    if (count < 0 || count > left / 4) return lost();
    std::vector<uint8_t> offsets(static_cast<size_t>(count) * 4);
    if (!ReadExactly(file_, offsets.data(), offsets.size())) return lost();
    const int64_t from = fromBase ? base_ : dir_[section].at;
    for (int32_t i = 0; i < count; ++i) items.push_back(from + I32(offsets.data(), 4 * i));
    return items;
  }

  // A member by path: opened from its resolved path, or from the server.
  // A path that cannot be read loses the member (the `index`-th of `kind`);
  // a file that does not open is told as a file that did not load.
  int ByPath(OrvBase* member, int32_t pathLength, int* error, QyProgress* sub, const char16_t* kind, int index,
             uint32_t fetchFlags = 0) {
    const std::u16string stored = Text(pathLength);
    if (stored.empty()) {
      shared_.Lost(kind, index);
      return 0;
    }
    return shared_.OpenResolved(member, shared_.ResolvePath(stored), error, sub, false, fetchFlags);
  }

  static void Lock(OrvBase* member, int32_t lockMode) {
    if (lockMode == 0) {
      member->LockFile(1);
      member->LockFile(0);
    } else {
      member->LockFile(lockMode);
    }
  }

  template <class T>
  void PlaceLegacy(int section, OrvFolder<T>* folder, std::vector<T*>& queue) {
    // Without a tree, and for what the tree had no place for: the root.
    if (dir_[section].size > 0 && SeekToSection(section)) folder->LoadLegacyTree(file_, queue);
    for (T* item : queue)
      if (item) folder->AddItem(item);
    queue.clear();
  }

  // The members of a listed kind, each by its head: kept in a file of its
  // own (by path) or inline after the head, then placed by the kind's folder
  // tree; 0 when a read was cancelled.
  template <class T>
  int ReadListed(const ListedKind<T>& kind) {
    std::vector<T*> queue;
    const orv_project_read::QueueScope<T> left{queue};
    int index = -1;
    for (int64_t at : Items(kind.listSection, false, kind.lost, kind.current ? &listCurrent_ : nullptr)) {
      ++index;
      std::vector<uint8_t> bytes(static_cast<size_t>(kind.headSize));
      const uint8_t* head = bytes.data();
      if (!SeekTo(at) || !ReadExactly(file_, bytes.data(), bytes.size()) || I32(head, 0) != kind.headSize) {
        shared_.Lost(kind.lost, index);
        continue;
      }
      auto member = std::make_unique<T>();
      kind.prepare(project_, *member);
      int error = 0;
      int loaded = 0;
      const int32_t pathLength = I32(head, kListedPathLengthAt);
      if (pathLength > 0) {
        loaded = ByPath(member.get(), pathLength, &error, progress_, kind.lost, index);
        if (loaded) {
          member->SetStatus(I32(head, kListedStatusAt));
          if (!project_.IsNetworkProject()) Lock(member.get(), I32(head, kListedLockAt));
        }
      } else {
        loaded = kind.readInline(*member, file_, &error, progress_);
        if (loaded) {
          member->SetStatus(I32(head, kListedStatusAt));
          member->SetUntitled(1);
        }
      }
      if (!loaded) {
        if (error == kOrvErrorCancelled) {
          if (code_) *code_ = kOrvErrorCancelled;
          return 0;
        }
        if (pathLength <= 0) shared_.Lost(kind.lost, index);
        continue;
      }
      (this->*kind.kept)(*member, head, at, index, error);
      queue.push_back(member.release());
    }
    PlaceLegacy(kind.treeSection, (project_.*kind.folder)(), queue);
    return 1;
  }

  // A layer read: it belongs to the project.
  void KeepLayer(OrvLayer& layer, const uint8_t*, int64_t, int, int) { layer.SetOwnerProject(&project_); }

  // A table read: named when it kept damage, and given its id blob when
  // the head holds one (a flag at 32, its size at 36, its offset from the
  // head at 40).
  void KeepTable(OrvDb& table, const uint8_t* head, int64_t at, int index, int error) {
    shared_.KeptDamaged(orv_project_read::kLostTable, index, error);
    const int32_t blobSize = I32(head, 36);
    if (I32(head, 32) != 0 && blobSize > 0 && SeekTo(at + I32(head, 40)))
      if (QyMemFile* blob = ReadBlob(blobSize)) table.SetIdBlob(kIdBlobOfTheProject, blob);
  }

  static inline const ListedKind<OrvLayer> kListedLayers{
      1, 2, 160, orv_project_read::kLostLayer, true, &OrvMgr::GetLayerFolder,
      PrepareLayer, ReadLayerInline, &LegacyReader::KeepLayer};
  static inline const ListedKind<OrvDb> kListedTables{
      8, 9, 176, orv_project_read::kLostTable, false, &OrvMgr::GetDbFolder,
      PrepareTable, ReadTableInline, &LegacyReader::KeepTable};

  // Sections 1 and 2; 0 when a layer read was cancelled.
  int ReadLayers() {
    listCurrent_ = 0;
    if (!ReadListed(kListedLayers)) return 0;
    OrvFolder<OrvLayer>* folder = project_.GetLayerFolder();
    project_.SetCurrentLayer(static_cast<uint32_t>(listCurrent_), 1);
    project_.RebuildLayerList();
    folder->SetTitle(project_.GetTitle().c_str());
    folder->SetModified(0, 0, kOrvFolderAllLevels);
    return 1;
  }

  // A symbology set at the file's position, of any older layout.
  std::unique_ptr<RenderParams> ReadParamsHere() {
    auto params = std::make_unique<RenderParams>();
    int error = 0;
    if (!params->LoadBinaryAnyVersion(file_, &error, nullptr, 0)) return nullptr;
    params->SetOwnerProject(&project_);
    params->OrvBase::SetModified(0);
    return params;
  }

  // Sections 3 and 4: sets inline or by a 64-byte reference head.
  void ReadRenderParams() {
    std::vector<RenderParams*> queue;
    const orv_project_read::QueueScope<RenderParams> left{queue};
    int index = -1;
    for (int64_t at : Items(3, false, orv_project_read::kLostSymbolSet)) {
      ++index;
      uint8_t head[kReferenceHeadSize];
      if (!SeekTo(at) || !ReadExactly(file_, head, sizeof head)) {
        shared_.Lost(orv_project_read::kLostSymbolSet, index);
        continue;
      }
      std::unique_ptr<RenderParams> params;
      if (I32(head, 0) == kReferenceHeadSize) {
        params = std::make_unique<RenderParams>();
        if (!ByPath(params.get(), I32(head, 4), nullptr, nullptr, orv_project_read::kLostSymbolSet, index)) continue;
        params->SetOwnerProject(&project_);
        params->OrvBase::SetModified(0);
      } else {
        SeekTo(at);
        params = ReadParamsHere();
        if (!params) {
          shared_.Lost(orv_project_read::kLostSymbolSet, index);
          continue;
        }
      }
      queue.push_back(params.release());
    }
    OrvFolder<RenderParams>* folder = project_.GetRenderParamsFolder();
    PlaceLegacy(4, folder, queue);
    folder->SetTitle(project_.GetTitle().c_str());
    folder->SetModified(0, 0, kOrvFolderAllLevels);
  }

  // Section 5: the mode of item 0 is the current one, the others join the
  // folder (a lost item 0 leaves the current mode as it was). Entries that
  // are not of the display mode's block form fail to read and are dropped.
  void ReadDispModes() {
    int index = -1;
    for (int64_t at : Items(5, false, orv_project_read::kLostDisplayMode)) {
      ++index;
      auto mode = std::make_unique<OrvDispMode>();
      if (!SeekTo(at) || !mode->LoadBinary(file_, nullptr, nullptr)) {
        shared_.Lost(orv_project_read::kLostDisplayMode, index);
        continue;
      }
      if (index == 0) {
        project_.SetDisplayMode(mode.get());
      } else {
        project_.AddDisplayMode(mode.release(), 0);
      }
    }
    project_.GetDispModeFolder()->SetModified(0, 0, kOrvFolderAllLevels);
    if (project_.GetDispMode()) project_.GetDispMode()->SetModified(0);
  }

  // Sections 8 and 9; 0 when a table read was cancelled.
  int ReadTables() {
    if (!ReadListed(kListedTables)) return 0;
    project_.GetDbFolder()->SetModified(0, 0, kOrvFolderAllLevels);
    return 1;
  }

  // size bytes at the file's position as a memory file; null when the file
  // cannot hold them.
  QyMemFile* ReadBlob(int32_t size) {
    const int64_t at = static_cast<int64_t>(file_->GetPosition());
    if (size <= 0 || !Inside(at, size)) return nullptr;
    auto blob = std::make_unique<QyMemFile>();
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!ReadExactly(file_, bytes.data(), bytes.size())) return nullptr;
    blob->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    blob->SeekToBegin();
    return blob.release();
  }

  // Section 7: the environment record.
  void ReadEnvironment() {
    uint8_t record[kEnvRecordSize];
    if (SeekToSection(7) && ReadExactly(file_, record, sizeof record)) OrvLegacyEnvRecordToSysEnv(project_.SysEnv(), record);
  }

  // Sections 11 and 18.
  void ReadImage(int section) {
    if (!SeekToSection(section)) return;
    auto image = std::make_unique<OrvImage>();
    int error = 0;
    const bool loaded = image->LoadBlockOld(file_, 0, &error, nullptr) != 0;
    if (section == kOrvSectionIndexMap)
      project_.SetIndexMap(loaded ? image.release() : nullptr);
    else
      project_.SetThumbnail(loaded ? image.release() : nullptr);
  }

  // Sections 15 and 17: a 160-byte head, then the member inline or its path.
  bool ReadMemberHead(int section, uint8_t* head) {
    return SeekToSection(section) && ReadExactly(file_, head, kMemberHeadSize) && I32(head, 0) == kMemberHeadSize;
  }
  // The member of such a head, read inline or by its path, after prepare
  // has been done on it; null when it did not load (a lost one is named).
  template <class T, class Prepare>
  std::unique_ptr<T> ReadMemberRecord(int section, const char16_t* lost, uint8_t* head,
                                      int (T::*readInline)(CFile*, int*, QyProgress*), Prepare prepare) {
    if (!ReadMemberHead(section, head)) {
      shared_.Lost(lost, orv_project_read::Reader::kWholeSection);
      return nullptr;
    }
    auto member = std::make_unique<T>();
    prepare(*member);
    int loaded = 0;
    if (I32(head, kListedPathLengthAt) > 0) {
      loaded = ByPath(member.get(), I32(head, kListedPathLengthAt), nullptr, nullptr, lost, 0);
    } else {
      loaded = ((*member).*readInline)(file_, nullptr, nullptr);
      if (loaded) member->SetUntitled(1);
      else shared_.Lost(lost, 0);
    }
    if (!loaded) return nullptr;
    return member;
  }
  void ReadMesh() {
    uint8_t head[kMemberHeadSize];
    std::unique_ptr<OrvHMeshMgr> manager =
        ReadMemberRecord(15, orv_project_read::kLostMesh, head, &OrvHMeshMgr::LoadLegacy, [](OrvHMeshMgr&) {});
    if (!manager) return;
    ScaleDispControl control;
    uint8_t block[ScaleDispControl::kSize];
    std::memcpy(block, head + 32, sizeof block);
    control.LoadFrom(block);
    manager->SetScaleDispControl(control);
    manager->ClearModified();
    project_.SetHMeshMgr(manager.release());
  }
  void ReadTin() {
    uint8_t head[kMemberHeadSize];
    std::unique_ptr<OrvTin> tin = ReadMemberRecord(17, orv_project_read::kLostTin, head, &OrvTin::LoadBinary,
                                                   [this](OrvTin& t) { t.SetOwnerProject(&project_); });
    if (!tin) return;
    tin->OrvBase::SetModified(0);
    project_.SetTin(tin.release());
  }

  // Sections 22 and 23: print settings in their older block; item 0 is
  // copied into the current one, the others placed by their folder tree.
  void ReadPrintInfos() {
    OrvPrintInfoMember* current = project_.GetPrintInfo();
    OrvFolder<OrvPrintInfoMember>* folder = project_.GetPrintInfoFolder();
    if (current == nullptr || folder == nullptr) return;
    std::vector<OrvPrintInfoMember*> queue;
    const orv_project_read::QueueScope<OrvPrintInfoMember> left{queue};
    int index = -1;
    for (int64_t at : Items(22, false, nullptr)) {
      ++index;
      std::unique_ptr<OrvPrintInfoMember> setting(OrvMakePrintInfoMember());
      int error = 0;
      if (!setting || !SeekTo(at) || !setting->ReadOldBlock(file_, &error)) continue;
      if (index == 0) {
        project_.SetPrintInfo(setting.get());
        continue;
      }
      setting->SetOwnerProject(&project_);
      setting->OrvBase::SetModified(0);
      queue.push_back(setting.release());
    }
    PlaceLegacy(23, folder, queue);
    folder->SetTitle(project_.GetTitle().c_str());
    folder->SetModified(0, 0, kOrvFolderAllLevels);
    current->ClearModified();
  }

  // Section 16: pictures in their version-500 block, items from the base.
  void ReadPictures() {
    int index = -1;
    for (int64_t at : Items(16, true, orv_project_read::kLostPicture)) {
      ++index;
      auto picture = std::make_unique<OrvPicture>();
      picture->SetOwnerProject(&project_);
      int error = 0;
      if (!SeekTo(at) || !picture->ReadBinary500(file_, &error, nullptr, project_.GetPathName())) {
        shared_.Lost(orv_project_read::kLostPicture, index);
        continue;
      }
      picture->OrvBase::SetModified(0);
      project_.AddPicture(picture.release());
    }
    project_.GetPictureFolder()->SetModified(0, 0, kOrvFolderAllLevels);
  }

  // Section 19: sets read as they stand, items from the base.
  void ReadPaletteWindow() {
    for (int64_t at : Items(19, true, nullptr)) {
      if (!SeekTo(at)) continue;
      if (std::unique_ptr<RenderParams> params = ReadParamsHere())
        project_.PaletteWindowParams().push_back(params.release());
    }
  }

  // Section 24: the script text and its option bits.
  void ReadScript() {
    uint8_t head[kListHeadSize];
    if (!SeekToSection(24) || !ReadExactly(file_, head, sizeof head) || I32(head, 0) != kListHeadSize) return;
    const uint32_t length = static_cast<uint32_t>(I32(head, 4));
    if (length > 0 && Inside(static_cast<int64_t>(file_->GetPosition()), length)) {
      std::vector<uint8_t> bytes(length);
      if (ReadExactly(file_, bytes.data(), bytes.size())) {
        QyMemFile source(bytes.data(), bytes.size(), 0, false);
        QyMemFile copy;
        if (OrvMgr::ReadScriptBlob(&source, &copy, 0, nullptr)) {
          std::vector<char> text(static_cast<size_t>(copy.GetLength()) + 2, 0);
          copy.SeekToBegin();
          copy.Read(text.data(), static_cast<unsigned>(copy.GetLength()));
          std::u16string script;
          QyAnsiToCString(script, text.data());
          project_.SetScriptText(script.c_str(), 0);
        }
      }
    }
    const uint32_t bits[1] = {static_cast<uint32_t>(I32(head, 16))};
    OrvMgr::ApplyLegacyScriptOptions(&project_, bits);
  }

  // Section 25: the area map, a nested legacy project by path or inline;
  // every nested project counts towards the depth.
  void ReadAreaMap() {
    if (orv_project_read::g_areaMapReadNesting >= orv_project_read::kMaxAreaMapNesting) return;
    uint8_t head[kListHeadSize];
    if (!SeekToSection(25) || !ReadExactly(file_, head, sizeof head) || I32(head, 0) != kListHeadSize) {
      shared_.Lost(orv_project_read::kLostAreaMap, orv_project_read::Reader::kWholeSection);
      return;
    }
    OrvNestingScope nesting(orv_project_read::g_areaMapReadNesting);
    auto areaMap = std::make_unique<OrvMgr>(1);
    int error = 0;
    int loaded = 0;
    if (I32(head, 4) > 0) {
      loaded = ByPath(areaMap.get(), I32(head, 4), &error, nullptr, orv_project_read::kLostAreaMap, 0);
    } else {
      loaded = areaMap->ReadLegacyProjectFile(file_, nullptr, nullptr);
      if (!loaded) shared_.Lost(orv_project_read::kLostAreaMap, 0);
    }
    if (!loaded) return;
    areaMap->GetDbFolder()->SetFlagWord(1, kOrvFolderAllLevels);
    project_.SetAreaMap(areaMap.release());
  }

  // Section 26: memory blocks by id (id 2 is kept under 258).
  void ReadMemoryBlocks() {
    const int32_t count = Entry(26).size;
    if (!SeekToSection(26) || !Inside(Entry(26).at, static_cast<int64_t>(count) * kMemoryRecordSize)) return;
    std::vector<uint8_t> records(static_cast<size_t>(count) * kMemoryRecordSize);
    if (!ReadExactly(file_, records.data(), records.size())) return;
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* r = records.data() + static_cast<size_t>(i) * kMemoryRecordSize;
      const int32_t size = I32(r, 8);
      if (size <= 0 || !SeekTo(Entry(26).at + I32(r, 4))) continue;
      const int32_t id = I32(r, 0) == 2 ? 258 : I32(r, 0);
      if (QyMemFile* blob = ReadBlob(size)) project_.SetIdBlob(id, blob);
    }
  }

  // Section 27: the quick shapes, in a file of their own named by the head
  // or inline, read by the installed codec.
  void ReadQuickShapes() {
    const OrvSketchCodec& codec = OrvGetQuickShapeCodec();
    uint8_t head[kQuickShapeHeadSize];
    if (!codec.make || !codec.read || !SeekToSection(27) || !ReadExactly(file_, head, sizeof head) ||
        I32(head, 0) != kQuickShapeHeadSize)
      return;
    if (I32(head, 4) > 0) {
      std::unique_ptr<OrvBase> shapes(codec.make());
      if (!shapes) return;
      // A server-linked file keeps its quick shapes on the server, asked for
      // compressed.
      if (!ByPath(shapes.get(), I32(head, 4), nullptr, nullptr, u"クイック図形", 0, kQyHttpCompress)) return;
      if (project_.IsNetworkProject() && codec.markFetched) codec.markFetched(shapes.get());
      project_.SetDrawingMember(kOrvSectionQShape, shapes.release(), {});
      return;
    }
    const int32_t inlineLength = I32(head, 8);
    if (inlineLength <= 0 || !Inside(static_cast<int64_t>(file_->GetPosition()), inlineLength)) return;
    std::vector<uint8_t> image(head, head + kQuickShapeHeadSize);
    image.resize(kQuickShapeHeadSize + static_cast<size_t>(inlineLength));
    if (!ReadExactly(file_, image.data() + kQuickShapeHeadSize, static_cast<size_t>(inlineLength))) return;
    std::unique_ptr<OrvBase> shapes(codec.make());
    if (!shapes || !codec.read(shapes.get(), 1, image)) return;
    project_.SetDrawingMember(kOrvSectionQShape, shapes.release(), image);
  }

  // Sections 28 and 29: the background projects.
  void ReadBackgroundProjects() {
    if (orv_project_read::g_backgroundSectionNesting > 0) return;
    OrvNestingScope section(orv_project_read::g_backgroundSectionNesting);
    std::vector<OrvMgr*> queue;
    const orv_project_read::QueueScope<OrvMgr> left{queue};
    int index = -1;
    for (int64_t at : Items(28, false, orv_project_read::kLostBackground)) {
      ++index;
      OrvMgr* background = SeekTo(at) ? project_.ReadLegacyBackgroundProject(file_) : nullptr;
      if (!background) {
        shared_.Lost(orv_project_read::kLostBackground, index);
        continue;
      }
      background->SetOwnerProject(&project_);
      queue.push_back(background);
    }
    OrvFolder<OrvMgr>* folder = project_.GetBackgroundFolder();
    PlaceLegacy(29, folder, queue);
    folder->SetTitle(project_.GetTitle().c_str());
    folder->SetModified(0, 0, kOrvFolderAllLevels);
  }

  OrvMgr& project_;
  CFile* file_;
  int64_t base_;
  int* code_;
  QyProgress* progress_;
  uint32_t mask_;
  int32_t listCurrent_ = 0;  // the current member's index a list head held
  orv_project_read::Reader shared_;
  LegacyEntry dir_[kSectionCount];
};

// The legacy header read and checked with the project's password; 1 when
// it belongs to the legacy project layout. Otherwise *code is the check's
// 1004 or 1005 (final) or 1002 (an older layout may follow).
int ReadLegacyProjectHead(OrvMgr& project, CFile* file, uint8_t* header, int* code) {
  if (!ReadExactly(file, header, kLegacyHeaderSize)) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  char password[kLegacyPasswordSize] = {};
  QyWideToAnsiBuf(project.GetPassword().c_str(), password, sizeof password);
  int checkCode = 0;
  const int passed = OrvLegacyHeaderCheck(header, &checkCode, password[0] ? password : nullptr);
  if (passed && I32(header, kLegacyTypeAt) == 0 && static_cast<int8_t>(header[kLegacyVersionAt]) >= 5) return 1;
  *code = !passed && (checkCode == kOrvErrorNeedsNewerReader || checkCode == kOrvErrorPassword) ? checkCode
                                                                                      : kOrvErrorNotProject;
  return 0;
}

// The older layouts read from the base, for a head that is not of this
// layout (`found` its code); their reader's answer.
int ReadAsOlder(OrvMgr& project, CFile* file, int64_t base, int found, int* code, QyProgress* progress,
                uint32_t mask) {
  if (code) *code = found;
  file->Seek(base, CFile::begin);
  int olderCode = 0;
  const int result = project.ReadOldBinaryProject(file, &olderCode, progress, mask);
  if (code) *code = result ? 0 : olderCode;
  return result;
}

// The legacy header and the project header at the file's position (the
// base); the project takes the password the legacy header keeps before the
// project header is read when takePassword. 1 with both of this layout;
// otherwise 0 with the read's answer in *answer: a newer reader's or the
// password's code ends the read, any other hands the file to the older
// layouts (mask as ReadOldBinaryProject takes it).
int ReadLegacyHeads(OrvMgr& project, CFile* file, int64_t base, bool takePassword, uint8_t* legacy,
                    uint8_t* header, int* code, QyProgress* progress, uint32_t mask, int* answer) {
  int headCode = 0;
  if (!ReadLegacyProjectHead(project, file, legacy, &headCode)) {
    if (headCode == kOrvErrorNeedsNewerReader || headCode == kOrvErrorPassword) {
      if (code) *code = headCode;
      *answer = 0;
      return 0;
    }
    *answer = ReadAsOlder(project, file, base, headCode, code, progress, mask);
    return 0;
  }
  if (takePassword) {
    const std::u16string password = AnsiText(legacy + kLegacyPasswordAt, kLegacyHeaderSize - kLegacyPasswordAt);
    project.OrvBase::SetPassword(password.c_str(), 0);
  }
  if (!ReadExactly(file, header, kProjectHeaderSize) || I32(header, 0) != kProjectHeaderSize) {
    *answer = ReadAsOlder(project, file, base, kOrvErrorShortRead, code, progress, mask);
    return 0;
  }
  return 1;
}

}  // namespace

namespace {

// The environment record of this layout, a row a setting: its offset and
// the setting it fills (32-bit integers, doubles, 32-byte texts of the
// system code page); the arrays, the snap bits and the two byte flags
// follow the rows.
struct EnvIntField {
  int at;
  int32_t OrvSysEnv::*field;
};
struct EnvRealField {
  int at;
  double OrvSysEnv::*field;
};
struct EnvTextField {
  int at;
  std::u16string OrvSysEnv::*field;
};
constexpr EnvIntField kEnvInts[] = {
    {8, &OrvSysEnv::CrossHair1},          {12, &OrvSysEnv::DrawAttrWnd},        {64, &OrvSysEnv::AttrInqMode},
    {88, &OrvSysEnv::ApertureMode},       {92, &OrvSysEnv::DispAperture},       {104, &OrvSysEnv::RotSymbol},
    {108, &OrvSysEnv::RotText},           {240, &OrvSysEnv::LengthDecimal},     {244, &OrvSysEnv::AreaDecimal},
    {328, &OrvSysEnv::StatusBar1},        {332, &OrvSysEnv::StatusBar2},        {336, &OrvSysEnv::StatusBar1_Decimal},
    {340, &OrvSysEnv::StatusBar2_Decimal}, {416, &OrvSysEnv::ImageDrawMode},    {420, &OrvSysEnv::CrossHair2},
    {424, &OrvSysEnv::LengthRound},       {428, &OrvSysEnv::AreaRound},         {432, &OrvSysEnv::LupeWnd},
    {436, &OrvSysEnv::AttrTip},           {440, &OrvSysEnv::AttrTipBk},
};
constexpr EnvRealField kEnvReals[] = {
    {16, &OrvSysEnv::MinTextSize},         {24, &OrvSysEnv::MaxTextSize},        {72, &OrvSysEnv::MinScaleDenomi},
    {80, &OrvSysEnv::MinScaleRate},        {96, &OrvSysEnv::ApertureSize},       {312, &OrvSysEnv::LengthUnit},
    {320, &OrvSysEnv::AreaUnit},           {472, &OrvSysEnv::MinViewScaleDenomi}, {480, &OrvSysEnv::MaxViewScaleDenomi},
};
constexpr EnvTextField kEnvTexts[] = {
    {32, &OrvSysEnv::Separator}, {248, &OrvSysEnv::LengthUnitText}, {280, &OrvSysEnv::AreaUnitText}};
constexpr int kEnvTextSize = 32;
constexpr int kEnvMarkSizesAt = 112;
constexpr int kEnvSnapFlagAt = 408;
constexpr int kEnvTipsAt = 444;
constexpr int kEnvMinTextFixAt = 464;
constexpr int kEnvMaxTextFixAt = 465;

}  // namespace

void OrvLegacyEnvRecordToSysEnv(OrvSysEnv& env, const uint8_t* r) {
  for (const EnvIntField& f : kEnvInts) env.*f.field = I32(r, f.at);
  for (const EnvRealField& f : kEnvReals) env.*f.field = F64(r, f.at);
  for (const EnvTextField& f : kEnvTexts) env.*f.field = AnsiText(r + f.at, kEnvTextSize);
  for (int i = 0; i < OrvSysEnv::kMarkCount; ++i) env.markSizes[i] = F64(r, kEnvMarkSizesAt + 8 * i);
  env.SnapFlag = static_cast<uint32_t>(I32(r, kEnvSnapFlagAt));
  for (int i = 0; i < 4; ++i) env.tips[i] = I32(r, kEnvTipsAt + 4 * i);
  env.MinTextFix = r[kEnvMinTextFixAt];
  env.MaxTextFix = r[kEnvMaxTextFixAt];
}

int OrvMgr::ReadScriptBlob(CFile* source, CFile* target, int, int* scrambled) {
  if (scrambled) *scrambled = 0;
  std::vector<uint8_t> bytes;
  uint8_t piece[8192];
  for (unsigned n; (n = source->Read(piece, sizeof piece)) > 0;) bytes.insert(bytes.end(), piece, piece + n);
  const size_t mark = std::strlen(kScrambledScriptMark);
  if (bytes.size() > mark && std::memcmp(bytes.data(), kScrambledScriptMark, mark) == 0) return 0;
  if (!bytes.empty()) target->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  return 1;
}

void OrvMgr::ApplyLegacyScriptOptions(OrvMgr* project, const uint32_t* bits) {
  static const int kOptions[] = {1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                 26, 27, 28, 29};
  for (int k : kOptions)
    if (bits[k / 32] & (1u << (k % 32))) project->SetScriptOption(k, 1);
}

int OrvMgr::ReadLegacySections(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  if (!file) return 0;
  SetPathName(file->GetFilePath().c_str());
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  try {
    uint8_t legacy[kLegacyHeaderSize];
    uint8_t header[kProjectHeaderSize];
    int answer = 0;
    if (!ReadLegacyHeads(*this, file, base, true, legacy, header, code, progress, mask, &answer)) return answer;
    const std::u16string password = AnsiText(legacy + kLegacyPasswordAt, kLegacyHeaderSize - kLegacyPasswordAt);
    if (!password.empty()) {
      uint8_t proof[kProjectHeaderSize];
      // The key as stored: to its first zero byte, within the header.
      const char* key = reinterpret_cast<const char*>(legacy + kLegacyPasswordAt);
      const size_t keyLength = strnlen(key, kLegacyHeaderSize - kLegacyPasswordAt);
      if (!ReadExactly(file, proof, sizeof proof)) {
        if (code) *code = kOrvErrorLegacyHeader;
        return 0;
      }
      QyUnscrambleBytes(proof, sizeof proof, key, keyLength);
      if (std::memcmp(proof, header, sizeof proof) != 0) {
        if (code) *code = kOrvErrorLegacyHeader;
        return 0;
      }
    }
    LegacyReader r(*this, file, base, code, progress, mask);
    r.TakeDirectory(header);
    if (r.Entry(0).size > 0 && r.SeekToSection(0)) {
      OrvBase::SetTitle(r.Text(r.Entry(0).size).c_str());
      OrvBase::SetModified(0);
    }
    if (r.Selected(1, 0x1) && !r.ReadLayers()) return 0;
    if (r.Selected(3, 0x4)) r.ReadRenderParams();
    if (r.Selected(5, 0x8)) r.ReadDispModes();
    if (r.Selected(6, 0x10) && r.SeekToSection(6)) {
      auto palette = std::make_unique<RenderParams>();
      int error = 0;
      if (palette->LoadBinaryAnyVersion(file, &error, nullptr, 0)) {
        palette->OrvBase::SetModified(0);
        SetSystemPalette(palette.release());
      }
    }
    if (r.Selected(7, 0x20)) r.ReadEnvironment();
    if (r.Selected(8, 0x2) && !r.ReadTables()) return 0;
    if (r.Selected(10, 0x40) && r.SeekToSection(10))
      if (QyMemFile* blob = r.ReadBlob(r.Entry(10).size)) SetIdBlob(kIdBlobOfTheProject, blob);
    if (r.Selected(11, 0x80)) r.ReadImage(kOrvSectionIndexMap);
    if (r.Selected(12, 0x100) && r.SeekToSection(12)) GetWai()->LoadBinaryV5(file);
    if (r.Selected(13, 0x200) && r.SeekToSection(13)) {
      int lineCode = 0;
      m_waLine->LoadBinaryV500(file, &lineCode);
    }
    if (r.Selected(14, 0x400) && r.SeekToSection(14)) m_memo = r.Text(r.Entry(14).size);
    if (r.Selected(15, 0x800)) r.ReadMesh();
    if (r.Selected(16, 0x1000)) r.ReadPictures();
    if (r.Selected(17, 0x2000)) r.ReadTin();
    if (r.Selected(18, 0x10000)) r.ReadImage(kOrvSectionThumbnail);
    if (r.Selected(19, 0x4000)) r.ReadPaletteWindow();
    if (r.Selected(22, 0x20000)) r.ReadPrintInfos();
    if (r.Selected(24, 0x40000)) r.ReadScript();
    if (r.Selected(25, 0x80000)) r.ReadAreaMap();
    if (r.Selected(26, 0x100000)) r.ReadMemoryBlocks();
    if (r.Selected(27, 0x400000)) r.ReadQuickShapes();
    if (r.Selected(28, 0x800000)) r.ReadBackgroundProjects();
  } catch (const CException&) {
    if (code) *code = kOrvErrorShortRead;
    return 0;
  }
  RebuildLayerList();
  if ((mask & 0x1) && m_layerFolder->CountItems(9999) == 0) {
    if (code) *code = kOrvErrorNoLayers;
    return 0;
  }
  OrvBase::SetModified(0);
  SetDataVersion(kLegacyFormatGeneration);
  return 1;
}

int OrvMgr::ReadLegacyProjectFile(CFile* file, int* code, QyProgress* progress) {
  if (code) *code = 0;
  if (!file) return 0;
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  try {
    uint8_t legacy[kLegacyHeaderSize];
    uint8_t header[kProjectHeaderSize];
    int answer = 0;
    if (!ReadLegacyHeads(*this, file, base, false, legacy, header, code, progress, 0xFFFFFFFFu, &answer))
      return answer;
    const int32_t serverAt = I32(header, 20);
    if (serverAt == 0 && I32(header, 16) == 0) {
      file->Seek(base, CFile::begin);
      return ReadLegacySections(file, code, progress, 0xFFFFFFFFu);
    }
    // The project is linked: its connection block in the clear.
    const int64_t blockAt = base + (serverAt != 0 ? serverAt : I32(header, 16));
    uint8_t block[kConnectionBlockSize];
    const int64_t size = static_cast<int64_t>(file->GetLength());
    if (blockAt < 0 || blockAt > size - kConnectionBlockSize) {
      if (code) *code = kOrvErrorLegacyHeader;
      return 0;
    }
    file->Seek(blockAt, CFile::begin);
    if (!ReadExactly(file, block, sizeof block) || I32(block, 0) != kConnectionBlockSize) {
      if (code) *code = kOrvErrorLegacyHeader;
      return 0;
    }
    auto blockText = [&](int index) {
      const int32_t length = I32(block, kConnectionTextsAt + 8 * index);
      const int64_t at = base + I32(block, kConnectionTextsAt + 8 * index + 4);
      if (length <= 0 || at < 0 || at > size - length) return std::u16string();
      std::vector<uint8_t> bytes(std::max<size_t>(static_cast<size_t>(length), kLeastTextBuffer) + 4, 0);
      file->Seek(at, CFile::begin);
      if (!ReadExactly(file, bytes.data(), static_cast<size_t>(length))) return std::u16string();
      return AnsiText(bytes.data(), static_cast<size_t>(length));
    };
    auto params = std::make_unique<NetConnectParams>();
    if (serverAt != 0) {
      params->Url = blockText(0);
      params->UserName = blockText(1);
      params->Password = blockText(2);
      params->HttpOrgPath = blockText(3);
    } else {
      params->text1 = blockText(0);
      params->text2 = blockText(1);
      params->HttpOrgPath = blockText(2);
      params->number1 = I32(block, 4);
    }
    const std::u16string host = serverAt != 0 ? params->Url : params->text1;
    const std::u16string path = params->HttpOrgPath;
    SetNetConnectParams(params.release());
    if (progress) progress->SetText(plat::Format(u" Connecting to %s : %s ", host.c_str(), path.c_str()).c_str());
    std::unique_ptr<QyFile> fetched(OpenNetworkFile(nullptr, 0, progress));
    if (!fetched) {
      if (code) *code = kOrvErrorShortRead;
      return 0;
    }
    fetched->SeekToBegin();
    const int result = ReadProjectSections(fetched.get(), code, progress, 0xFFFFFFFFu);
    fetched.reset();
    // The display modes, the id blob and the quick shapes are kept locally.
    LegacyReader r(*this, file, base, nullptr, nullptr, 0xFFFFFFFFu);
    r.TakeDirectory(header);
    if (r.Entry(5).size > 0) {
      ClearDispModes(1);
      r.ReadDispModes();
    }
    if (r.Entry(10).size > 0 && r.SeekToSection(10))
      if (QyMemFile* blob = r.ReadBlob(r.Entry(10).size)) SetIdBlob(kIdBlobOfTheProject, blob);
    if (r.Entry(27).size > 0) r.ReadQuickShapes();
    OrvBase::SetModified(0);
    m_layerFolder->SetModified(0, 0, kOrvFolderAllLevels);
    m_dbFolder->SetModified(0, 0, kOrvFolderAllLevels);
    return result;
  } catch (const CException&) {
    if (code) *code = kOrvErrorShortRead;
    return 0;
  }
}
