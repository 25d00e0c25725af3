// The version-6 project layout, read, never written: the older block header
// of kind 1 (format 1536 to 1791), a 1056-byte project header with a
// 64-entry directory of 16-byte entries, an optional password proof (the
// header scrambled with the password) and the sections, whose item
// directories are 16-byte entries and whose texts take the older text form.
//
// Project header (little-endian, offsets from the base):
//   0    int32  1056
//   8    int32  project serial number
//   12   int32  layout word: 0 full, 1 server-linked
//   32   64 x 16-byte entries: int32 length, int32 count, int64 offset
// Item records of layers and tables are 64 bytes, size 64 at 0: layer status
// @4, lock mode @8, path length @12 (0 or less inline), access level @20;
// table status @4, path length @12, lock mode @16, access level @20.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/gl_link_base.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_legacy_header.h"
#include "foundation/qy_file.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_scrambler.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "net/net_connect_params.h"
#include "net/qy_http_client.h"
#include "platform/plat_exception.h"
#include "project/folder_tree.h"
#include "project/orv_mesh_record.h"
#include "project/orv_mgr.h"
#include "project/orv_nesting_scope.h"
#include "project/orv_print_info_member.h"
#include "project/orv_project_reader.h"
#include "project/orv_project_wai.h"
#include "project/orv_project_waline.h"
#include "project/orv_sketch_codec.h"
#include "project/project_file_layout.h"
#include "raster/orv_image.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/orv_picture.h"
#include "raster/tin/orv_tin.h"
#include "render/symbology/render_params.h"

namespace {

constexpr int32_t kV6HeaderSize = 1056;
constexpr int kLegacyObjectHeaderSize = 496;
constexpr int kV6Sections = 64;
constexpr int kV6DirectoryAt = 32;
constexpr int32_t kV6FirstVersion = 1536;
constexpr int32_t kV6ItemRecordSize = 64;
constexpr int32_t kV6LayerSectionSize = 64;
constexpr int kV6FormatGeneration = 600;
constexpr int kPasswordTextSize = 1024;
// Text 4 of the block header: the project's password.
constexpr int kPasswordText = 4;
// A system palette replaces the project's only with more polygon brushes.
constexpr int kLeastPaletteBrushes = 3;

int32_t I32(const uint8_t* b, int at) {
  int32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}

bool ReadExactly(CFile* file, void* buffer, size_t count) {
  return file->Read(buffer, static_cast<unsigned>(count)) == count;
}

// Whether the file holds a legacy object header at the base (its size and
// checksum, whatever its password): only then can a legacy reader take it.
// The file is left at the base.
bool StartsWithLegacyHeader(CFile* file, int64_t base) {
  uint8_t header[kLegacyObjectHeaderSize];
  const bool whole = ReadExactly(file, header, sizeof header);
  file->Seek(base, CFile::begin);
  int check = 0;
  return whole && (OrvLegacyHeaderCheck(header, &check, nullptr) || check != kOrvErrorLegacyHeader);
}

// The 1056-byte project header as stored, and its directory.
struct V6ProjectHeader {
  uint8_t bytes[kV6HeaderSize] = {};
  OrvBlockEntry16 entries[kV6Sections];

  int32_t Serial() const { return I32(bytes, 8); }
  int32_t LayoutWord() const { return I32(bytes, 12); }
  // Reads the header at the file's position; false when short or of
  // another size.
  bool Read(CFile* file) {
    if (!ReadExactly(file, bytes, sizeof bytes) || I32(bytes, 0) != kV6HeaderSize) return false;
    for (int i = 0; i < kV6Sections; ++i) entries[i].LoadFrom(bytes + kV6DirectoryAt + 16 * i);
    return true;
  }
};

// The version-6 sections read through the shared reader state: the
// directory is widened to the 24-byte entries the shared steps take.
class V6Reader {
 public:
  V6Reader(orv_project_read::Reader& r, const V6ProjectHeader& header) : r_(r), v6_(header) {
    for (int i = 0; i < kV6Sections; ++i) OrvBlockEntryFrom16(v6_.entries[i], &r_.header.sections[i]);
  }

  const OrvBlockEntry16& Entry(int section) const { return v6_.entries[section]; }
  // A section is there when its count is above 0 (the tables: an offset
  // above 0) and it lies inside the file.
  bool Present(int section) const {
    const OrvBlockEntry16& e = Entry(section);
    if (section == kOrvSectionTables ? e.offset <= 0 : e.count <= 0) return false;
    return Inside(e.offset, std::max<int64_t>(e.length, 0));
  }
  bool Inside(int64_t offset, int64_t length) const {
    const int64_t size = static_cast<int64_t>(r_.file->GetLength());
    return offset >= 0 && length >= 0 && r_.base <= size && offset <= size - r_.base &&
           length <= size - r_.base - offset;
  }
  bool SeekTo(int64_t offset) {
    if (!Inside(offset, 0)) return false;
    r_.file->Seek(r_.base + offset, CFile::begin);
    return true;
  }
  bool SeekToSection(int section) { return Present(section) && SeekTo(Entry(section).offset); }

  // count 16-byte item entries at the file's position; none when the file
  // cannot hold them.
  std::vector<OrvBlockEntry16> ReadItems(int64_t count) {
    std::vector<OrvBlockEntry16> items;
    const int64_t left = static_cast<int64_t>(r_.file->GetLength() - r_.file->GetPosition());
    if (count <= 0 || count > left / 16) return items;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 16);
    if (!ReadExactly(r_.file, bytes.data(), bytes.size())) return {};
    items.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) items[static_cast<size_t>(i)].LoadFrom(bytes.data() + 16 * i);
    return items;
  }
  // The items of a present section. A section the directory has but the
  // file cannot hold, or whose items do not read, loses its members: `kind`
  // names them to the user.
  std::vector<OrvBlockEntry16> SectionItems(int section, const char16_t* kind) {
    std::vector<OrvBlockEntry16> items;
    if (SeekToSection(section)) items = ReadItems(Entry(section).count);
    if (items.empty() && Claimed(section) && kind != nullptr) r_.Lost(kind, orv_project_read::Reader::kWholeSection);
    return items;
  }
  bool Claimed(int section) const {
    const OrvBlockEntry16& e = Entry(section);
    return section == kOrvSectionTables ? e.offset > 0 : e.count > 0;
  }

  // A 64-byte item record at the item's offset.
  bool ReadItemRecord(const OrvBlockEntry16& item, uint8_t* record) {
    return SeekTo(item.offset) && ReadExactly(r_.file, record, kV6ItemRecordSize) &&
           I32(record, 0) == kV6ItemRecordSize;
  }

  // A member stored by path (the text at the file's position) or inline; 1
  // when it loaded. Inline members that load are untitled.
  int ReadMember(OrvBase* member, bool byPath, int* error, bool numbered) {
    if (!byPath) {
      const int loaded = member->LoadBinary(r_.file, error, r_.progress);
      if (loaded) member->SetUntitled(1);
      return loaded;
    }
    std::u16string stored;
    OrvReadCountedStringV6(r_.file, &stored, 0);
    if (numbered) stored = r_.NumberedPath(stored);
    return r_.OpenResolved(member, r_.ResolvePath(stored), error, r_.progress);
  }

  static void ApplyLock(OrvBase* member, int lockMode) {
    if (lockMode == 0) return;
    member->LockFile(lockMode);
    member->SetLockModeValue(lockMode);
  }

  // Section 1 with its folder tree (2). 0 when a layer read was cancelled.
  int ReadLayers() {
    OrvFolder<OrvLayer>* folder = r_.project->GetLayerFolder();
    uint8_t head[kV6LayerSectionSize];
    if (Claimed(1) && !(SeekToSection(1) && ReadExactly(r_.file, head, sizeof head) && I32(head, 0) == kV6LayerSectionSize))
      r_.Lost(orv_project_read::kLostLayer, orv_project_read::Reader::kWholeSection);
    else if (Present(1)) {
      {
        const int32_t current = I32(head, 4);
        const std::vector<OrvBlockEntry16> items = ReadItems(I32(head, 8));
        if (items.empty() && I32(head, 8) > 0) r_.Lost(orv_project_read::kLostLayer, orv_project_read::Reader::kWholeSection);
        std::vector<OrvLayer*> queue;
        const orv_project_read::QueueScope<OrvLayer> left{queue};
        const int count = static_cast<int>(items.size());
        for (int i = 0; i < count; ++i) {
          if (r_.top) r_.top->SetProgress(i, count);
          uint8_t record[kV6ItemRecordSize];
          if (!ReadItemRecord(items[static_cast<size_t>(i)], record)) {
            r_.Lost(orv_project_read::kLostLayer, i);
            queue.push_back(nullptr);
            continue;
          }
          auto layer = std::make_unique<OrvLayer>();
          layer->SetPassword(r_.project->GetPassword().c_str(), r_.project->GetPasswordOptions());
          int error = 0;
          const bool byPath = I32(record, 12) > 0;
          const int loaded = ReadMember(layer.get(), byPath, &error, true);
          if (!loaded) {
            if (error == kOrvErrorCancelled) {
              if (r_.code) *r_.code = kOrvErrorCancelled;
              return 0;
            }
            if (!byPath) r_.Lost(orv_project_read::kLostLayer, i);
            queue.push_back(nullptr);
            continue;
          }
          if (byPath) {
            layer->SetStatus(I32(record, 4));
            ApplyLock(layer.get(), I32(record, 8));
          }
          if (layer->IsRegistered()) {
            layer->SetStatus(I32(record, 4));
            layer->SetAccessFlags(255, I32(record, 20));
          }
          queue.push_back(layer.release());
        }
        for (OrvLayer* layer : queue)
          if (layer) layer->SetOwnerProject(r_.project);
        r_.ReadTree(2, folder, queue);
        r_.project->SetCurrentLayer(static_cast<uint32_t>(current), 1);
        r_.project->RebuildLayerList();
        folder->SetTitle(r_.project->GetTitle().c_str());
      }
    }
    folder->SetModified(0, 0, kOrvFolderAllLevels);
    return 1;
  }

  // Section 8 with its folder tree (9). 0 when a table read was cancelled.
  int ReadTables() {
    OrvFolder<OrvDb>* folder = r_.project->GetDbFolder();
    if (Claimed(kOrvSectionTables)) {
      std::vector<OrvDb*> queue;
      const orv_project_read::QueueScope<OrvDb> left{queue};
      int index = -1;
      for (const OrvBlockEntry16& item : SectionItems(kOrvSectionTables, orv_project_read::kLostTable)) {
        ++index;
        uint8_t record[kV6ItemRecordSize];
        if (!ReadItemRecord(item, record)) {
          r_.Lost(orv_project_read::kLostTable, index);
          continue;
        }
        auto table = std::make_unique<OrvDb>();
        table->SetPathName(r_.project->GetOpenedFileName().c_str());
        table->SetOwnerProject(r_.project);
        int error = 0;
        const bool byPath = I32(record, 12) > 0;
        int loaded = ReadMember(table.get(), byPath, &error, true);
        if (!loaded && !byPath && error == kOrvErrorLinkedSource) loaded = 1;
        if (!loaded) {
          if (error == kOrvErrorCancelled) {
            if (r_.code) *r_.code = kOrvErrorCancelled;
            return 0;
          }
          if (!byPath) r_.Lost(orv_project_read::kLostTable, index);
          continue;
        }
        r_.KeptDamaged(orv_project_read::kLostTable, index, error);
        if (byPath) ApplyLock(table.get(), I32(record, 16));
        table->SetStatus(I32(record, 4));
        table->SetAccessFlags(255, I32(record, 20));
        queue.push_back(table.release());
      }
      r_.ReadTree(9, folder, queue);
    }
    folder->SetModified(0, 0, kOrvFolderAllLevels);
    return 1;
  }

  // Section 3 with its folder tree (4): count field 1 inline, 2 by path.
  void ReadRenderParams() {
    OrvFolder<RenderParams>* folder = r_.project->GetRenderParamsFolder();
    if (Claimed(3)) {
      std::vector<RenderParams*> queue;
      const orv_project_read::QueueScope<RenderParams> left{queue};
      int index = -1;
      for (const OrvBlockEntry16& item : SectionItems(3, orv_project_read::kLostSymbolSet)) {
        ++index;
        // An item of another kind is damage: every stored set is inline or
        // by path.
        if (item.count != 1 && item.count != 2) {
          r_.Lost(orv_project_read::kLostSymbolSet, index);
          continue;
        }
        if (!SeekTo(item.offset)) {
          r_.Lost(orv_project_read::kLostSymbolSet, index);
          continue;
        }
        auto params = std::make_unique<RenderParams>();
        int error = 0;
        int loaded;
        if (item.count == 1) {
          loaded = params->LoadBinary(r_.file, &error, nullptr);
        } else {
          std::u16string stored;
          OrvReadCountedStringV6(r_.file, &stored, 0);
          loaded = r_.OpenResolved(params.get(), r_.ResolvePath(stored), &error, nullptr);
        }
        if (!loaded) {
          if (item.count == 1) r_.Lost(orv_project_read::kLostSymbolSet, index);
          continue;
        }
        params->SetOwnerProject(r_.project);
        params->ClearModified();
        queue.push_back(params.release());
      }
      r_.ReadTree(4, folder, queue);
    }
    folder->SetModified(0, 0, kOrvFolderAllLevels);
  }

  // Section 5: the first display mode that loads becomes the current one,
  // the later ones go to the display-mode folder.
  void ReadDispModes() {
    OrvFolder<OrvDispMode>* folder = r_.project->GetDispModeFolder();
    if (Claimed(5)) {
      bool first = true;
      int index = -1;
      for (const OrvBlockEntry16& item : SectionItems(5, orv_project_read::kLostDisplayMode)) {
        ++index;
        auto mode = std::make_unique<OrvDispMode>();
        if (!SeekTo(item.offset) || !mode->LoadBinary(r_.file, nullptr, nullptr)) {
          r_.Lost(orv_project_read::kLostDisplayMode, index);
          continue;
        }
        if (first) {
          r_.project->SetDisplayMode(mode.get());
          first = false;
        } else {
          folder->AddItem(mode.release());
        }
      }
      if (r_.project->GetDispMode()) r_.project->GetDispMode()->ClearModified();
    }
    folder->SetModified(0, 0, kOrvFolderAllLevels);
  }

  // Section 6: a system palette of more than three polygon brushes.
  void ReadSystemPalette() {
    if (!SeekToSection(6)) return;
    auto palette = std::make_unique<RenderParams>();
    if (!palette->LoadBinary(r_.file, nullptr, nullptr) || palette->GetPolBrushCount() <= kLeastPaletteBrushes)
      return;
    palette->ClearModified();
    r_.project->SetSystemPalette(palette.release());
  }

  // Section 16: pictures by path (count field 1) or inline.
  void ReadPictures() {
    if (!Claimed(16)) return;
    int index = -1;
    for (const OrvBlockEntry16& item : SectionItems(16, orv_project_read::kLostPicture)) {
      ++index;
      if (!SeekTo(item.offset)) {
        r_.Lost(orv_project_read::kLostPicture, index);
        continue;
      }
      auto picture = std::make_unique<OrvPicture>();
      picture->SetOwnerProject(r_.project);
      int error = 0;
      if (item.count == 1) {
        std::u16string stored;
        OrvReadCountedStringV6(r_.file, &stored, 0);
        const std::u16string resolved = r_.ResolvePath(stored);
        picture->SetPathName(resolved.c_str());
        if (r_.project->IsNetworkProject()) {
          if (!r_.OpenResolved(picture.get(), resolved, &error, nullptr)) continue;
        } else {
          // A missing picture file leaves a picture that keeps its path.
          picture->OpenFile(resolved, &error, nullptr);
          picture->SetPathName(resolved.c_str());
        }
      } else if (!picture->LoadBinary(r_.file, &error, nullptr)) {
        r_.Lost(orv_project_read::kLostPicture, index);
        continue;
      }
      picture->OrvBase::SetModified(0);
      r_.project->AddPicture(picture.release());
    }
    r_.project->GetPictureFolder()->SetModified(0, 0, kOrvFolderAllLevels);
  }

  // Sections 11 and 18: an image in place of the index map or the
  // thumbnail; one that does not read leaves the project without.
  void ReadImage(int section) {
    if (!SeekToSection(section)) return;
    auto image = std::make_unique<OrvImage>();
    if (!image->LoadBinary(r_.file, nullptr, nullptr)) {
      if (section == kOrvSectionThumbnail) r_.project->SetThumbnail(nullptr);
      return;
    }
    image->ClearModified();
    if (section == kOrvSectionIndexMap)
      r_.project->SetIndexMap(image.release());
    else
      r_.project->SetThumbnail(image.release());
  }

  // The 64-byte record of a one-item section at its offset, and the three
  // settings words after it (meshes and TINs).
  bool ReadSectionRecord(int section, uint8_t* record, int32_t* words) {
    if (!SeekToSection(section) || !ReadExactly(r_.file, record, kV6ItemRecordSize) ||
        I32(record, 0) != kV6ItemRecordSize)
      return false;
    if (!words) return true;
    uint8_t bytes[12];
    if (!ReadExactly(r_.file, bytes, sizeof bytes)) return false;
    for (int i = 0; i < 3; ++i) words[i] = I32(bytes, 4 * i);
    return true;
  }

  // A member by path (the text at the file's position) or inline, as the
  // record's path length says; inline members that load are untitled.
  int ReadRecordMember(OrvBase* member, int32_t pathLength) {
    int error = 0;
    if (pathLength > 0) {
      std::u16string stored;
      OrvReadCountedStringV6(r_.file, &stored, 0);
      return r_.OpenResolved(member, r_.ResolvePath(stored), &error, r_.progress);
    }
    const int loaded = member->LoadBinary(r_.file, &error, r_.progress);
    if (loaded) member->SetUntitled(1);
    return loaded;
  }

  // The record of a member section: false when the section is absent, and
  // also, naming the member lost, when the directory has it but the record
  // cannot be read.
  bool ReadLostRecord(int section, uint8_t* record, int32_t* words, const char16_t* kind) {
    if (Present(section) && ReadSectionRecord(section, record, words)) return true;
    if (Claimed(section)) r_.Lost(kind, orv_project_read::Reader::kWholeSection);
    return false;
  }

  // Section 15: the mesh manager with its three display words, in place of
  // the project's first.
  void ReadMesh() {
    uint8_t record[kV6ItemRecordSize];
    int32_t words[3];
    if (!ReadLostRecord(kOrvSectionMesh, record, words, orv_project_read::kLostMesh)) return;
    auto manager = std::make_unique<OrvHMeshMgr>();
    if (!ReadRecordMember(manager.get(), I32(record, 4))) {
      if (I32(record, 4) <= 0) r_.Lost(orv_project_read::kLostMesh, 0);
      return;
    }
    OrvMeshRecord settings;
    for (int i = 0; i < 3; ++i) settings.displayBlock[i] = words[i];
    OrvApplyMeshRecord(settings, manager.get());
    manager->ClearModified();
    r_.project->SetHMeshMgr(manager.release());
    r_.project->GetHMeshFolder()->SetModified(0, 0, kOrvFolderAllLevels);
  }

  // Section 17: the TIN, its three words the project's TIN settings, in
  // place of the project's first.
  void ReadTin() {
    uint8_t record[kV6ItemRecordSize];
    int32_t words[3];
    if (!ReadLostRecord(kOrvSectionTin, record, words, orv_project_read::kLostTin)) return;
    for (int i = 0; i < 3; ++i) r_.project->TinBlock()[i] = words[i];
    auto tin = std::make_unique<OrvTin>();
    tin->SetOwnerProject(r_.project);
    if (!ReadRecordMember(tin.get(), I32(record, 4))) {
      if (I32(record, 4) <= 0) r_.Lost(orv_project_read::kLostTin, 0);
      return;
    }
    tin->OrvBase::SetModified(0);
    r_.project->SetTin(tin.release());
    r_.project->GetTinFolder()->SetModified(0, 0, kOrvFolderAllLevels);
  }

  // Section 19: inline symbology of the palette window.
  void ReadPaletteWindow() {
    if (!Present(19)) return;
    for (const OrvBlockEntry16& item : SectionItems(19, nullptr)) {
      if (!SeekTo(item.offset)) continue;
      auto params = std::make_unique<RenderParams>();
      if (!params->LoadBinary(r_.file, nullptr, nullptr)) continue;
      params->SetOwnerProject(r_.project);
      params->ClearModified();
      r_.project->PaletteWindowParams().push_back(params.release());
    }
  }

  // Sections 22 and 23: the first print setting that loads is the current
  // one; the others are placed by their folder tree.
  void ReadPrintInfos() {
    OrvPrintInfoMember* current = r_.project->GetPrintInfo();
    OrvFolder<OrvPrintInfoMember>* folder = r_.project->GetPrintInfoFolder();
    if (current == nullptr || folder == nullptr) return;
    std::vector<OrvPrintInfoMember*> queue;
    const orv_project_read::QueueScope<OrvPrintInfoMember> left{queue};
    bool first = true;
    if (Present(kOrvSectionPrintInfo))
      for (const OrvBlockEntry16& item : SectionItems(kOrvSectionPrintInfo, nullptr)) {
        std::unique_ptr<OrvPrintInfoMember> setting(OrvMakePrintInfoMember());
        if (!setting || !SeekTo(item.offset) || !setting->LoadBinary(r_.file, nullptr, nullptr)) continue;
        if (first) {
          r_.project->SetPrintInfo(setting.get());
          first = false;
          continue;
        }
        setting->SetOwnerProject(r_.project);
        setting->OrvBase::SetModified(0);
        queue.push_back(setting.release());
      }
    r_.ReadTree(kOrvSectionPrintInfoFolders, folder, queue);
    folder->SetTitle(r_.project->GetTitle().c_str());
    folder->SetModified(0, 0, kOrvFolderAllLevels);
    current->ClearModified();
  }

  // Section 25: the area map, a project by path or inline. Every nested
  // project counts towards the depth, inline ones too, so that an area map
  // inside itself ends.
  void ReadAreaMap() {
    if (orv_project_read::g_areaMapReadNesting >= orv_project_read::kMaxAreaMapNesting) return;
    uint8_t record[kV6ItemRecordSize];
    if (!ReadLostRecord(25, record, nullptr, orv_project_read::kLostAreaMap)) return;
    OrvNestingScope nesting(orv_project_read::g_areaMapReadNesting);
    auto areaMap = std::make_unique<OrvMgr>(1);
    int error = 0;
    int loaded = 0;
    if (I32(record, 4) > 0) {
      std::u16string stored;
      OrvReadCountedStringV6(r_.file, &stored, 0);
      loaded = r_.OpenResolved(areaMap.get(), r_.ResolvePath(stored), &error, nullptr);
    } else {
      loaded = areaMap->LoadBinary(r_.file, &error, nullptr);
      if (!loaded) r_.Lost(orv_project_read::kLostAreaMap, 0);
    }
    if (loaded) r_.project->SetAreaMap(areaMap.release());
  }

  // Section 28: the quick shapes, in a file of their own named after the
  // record or inline, their record and what follows it read by the
  // installed codec.
  void ReadQuickShapes() {
    const OrvSketchCodec& codec = OrvGetQuickShapeCodec();
    uint8_t record[kV6ItemRecordSize];
    if (!codec.make || !codec.read || !Present(kOrvSectionQShape) ||
        !ReadSectionRecord(kOrvSectionQShape, record, nullptr))
      return;
    if (I32(record, 4) > 0) {
      std::u16string stored;
      OrvReadCountedStringV6(r_.file, &stored, 0);
      std::unique_ptr<OrvBase> shapes(stored.empty() ? nullptr : codec.make());
      if (shapes && r_.OpenResolved(shapes.get(), r_.ResolvePath(stored), nullptr, nullptr)) {
        if (r_.project->IsNetworkProject() && codec.markFetched) codec.markFetched(shapes.get());
        r_.project->SetDrawingMember(kOrvSectionQShape, shapes.release(), {});
      }
      return;
    }
    const int32_t inlineLength = I32(record, 8);
    if (inlineLength <= 0 || !Inside(Entry(kOrvSectionQShape).offset + kV6ItemRecordSize, inlineLength)) return;
    std::vector<uint8_t> image(record, record + kV6ItemRecordSize);
    image.resize(kV6ItemRecordSize + static_cast<size_t>(inlineLength));
    if (!ReadExactly(r_.file, image.data() + kV6ItemRecordSize, static_cast<size_t>(inlineLength))) return;
    std::unique_ptr<OrvBase> shapes(codec.make());
    if (!shapes || !codec.read(shapes.get(), Entry(kOrvSectionQShape).count, image)) return;
    r_.project->SetDrawingMember(kOrvSectionQShape, shapes.release(), image);
  }

  // Sections 29 and 30: the background projects, placed by their folder
  // tree; a project read as a background project reads none of its own.
  void ReadBackgroundProjects() {
    if (orv_project_read::g_backgroundSectionNesting > 0 || !Claimed(29)) return;
    OrvNestingScope section(orv_project_read::g_backgroundSectionNesting);
    std::vector<OrvMgr*> queue;
    const orv_project_read::QueueScope<OrvMgr> left{queue};
    int index = -1;
    for (const OrvBlockEntry16& item : SectionItems(29, orv_project_read::kLostBackground)) {
      ++index;
      OrvMgr* background = SeekTo(item.offset) ? r_.project->ReadVersion6BackgroundProject(r_.file) : nullptr;
      if (!background) {
        r_.Lost(orv_project_read::kLostBackground, index);
        continue;
      }
      background->SetOwnerProject(r_.project);
      queue.push_back(background);
    }
    OrvFolder<OrvMgr>* folder = r_.project->GetBackgroundFolder();
    r_.ReadTree(30, folder, queue);
    folder->SetTitle(r_.project->GetTitle().c_str());
    folder->SetModified(0, 0, kOrvFolderAllLevels);
  }

  // Section 32: the older connection parameters, whose texts lie at the
  // offset of section 31: the two connection texts that follow the
  // project path (the second scrambled), the project path (scrambled) and
  // the integer setting as a counted text.
  void ReadOlderConnection() {
    if (Entry(32).count <= 0 || !SeekTo(Entry(31).offset) || Entry(31).offset <= 0) return;
    auto params = std::make_unique<NetConnectParams>();
    OrvReadCountedStringV6(r_.file, &params->text1, 0);
    OrvReadCountedStringV6(r_.file, &params->text2, 1);
    OrvReadCountedStringV6(r_.file, &params->HttpOrgPath, 1);
    std::u16string setting;
    if (OrvReadCountedString(r_.file, &setting, 0))
      params->number1 = QyParseIntN(setting.c_str(), static_cast<int>(setting.size()));
    r_.project->SetNetConnectParams(params.release());
  }

  // Section 20: pairs of texts, appended to the background file list.
  void ReadBackgroundFileList() {
    if (!SeekToSection(20)) return;
    const int64_t texts = 2 * static_cast<int64_t>(Entry(20).count);
    const int64_t left = static_cast<int64_t>(r_.file->GetLength() - r_.file->GetPosition());
    for (int64_t i = 0; i < texts && i < left / 4; ++i) {
      std::u16string text;
      OrvReadCountedStringV6(r_.file, &text, 0);
      r_.project->LoadedPathPairs().push_back(text);
    }
  }

 private:
  orv_project_read::Reader& r_;
  const V6ProjectHeader& v6_;
};

}  // namespace

int OrvMgr::ReadVersion1056Project(CFile* file, int* code, QyProgress* progress) {
  if (code) *code = 0;
  if (!file) return 0;
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  try {
    OrvBlockHeader blockHeader;
    blockHeader.InitV6(0);
    int headerCode = 0;
    if (!blockHeader.ReadFromV6(file, &headerCode) || blockHeader.GetKind() != kOrvKindProject ||
        blockHeader.GetVersion() < kV6FirstVersion || blockHeader.GetVersion() >= OrvBlockHeader::kVersion) {
      // An older layout: the legacy project file reader decides. A file
      // without a legacy header is not a project of any layout.
      file->Seek(base, CFile::begin);
      if (!StartsWithLegacyHeader(file, base)) {
        if (code) *code = kOrvErrorNotProject;
        return 0;
      }
      int legacyCode = 0;
      const int result = ReadLegacyProjectFile(file, &legacyCode, progress);
      if (code) *code = result ? 0 : legacyCode;
      return result;
    }
    V6ProjectHeader header;
    if (!header.Read(file)) {
      // A short or wrong-sized header is reported, not passed over silently.
      if (code) *code = kOrvErrorShortRead;
      file->Seek(base, CFile::begin);
      return 0;
    }
    const std::u16string& stored = blockHeader.GetText(kPasswordText);
    if (!stored.empty()) {
      auto refuse = [&]() {
        if (code) *code = kOrvErrorPassword;
        file->Seek(base, CFile::begin);
        return 0;
      };
      if (GetPassword() != stored) return refuse();
      uint8_t proof[kV6HeaderSize];
      if (!ReadExactly(file, proof, sizeof proof)) return refuse();
      char key[kPasswordTextSize] = {};
      const int keyLength = GetPasswordA(key, sizeof key);
      const size_t length = keyLength > 0 ? std::strlen(key) : 0;
      if (length == 0) return refuse();
      QyScrambleBuffer(proof, sizeof proof, key, length, 0);
      if (std::memcmp(proof, header.bytes, sizeof proof) != 0) return refuse();
    }
    file->Seek(base, CFile::begin);
    int result = 0;
    if (header.LayoutWord() == kOrvLayoutFull) {
      result = ReadVersion6Sections(file, code, progress, 0xFFFFFFFFu);
      if (!result) {
        file->Seek(base, CFile::begin);
        return 0;
      }
    } else if (header.LayoutWord() == kOrvLayoutLinked) {
      QyTheHttpClient().LoadCacheSettings();
      result = ReadLinkedProject(file, code, progress, 0xFFFFFFFFu);
      if (!result) return 0;
    } else {
      return 0;
    }
    SetLoadTime(OrvCurrentOleDate());
    m_serialWord = header.Serial();
    SetDataVersion(kV6FormatGeneration);
    return result;
  } catch (const CException&) {
    if (code) *code = kOrvErrorShortRead;
    return 0;
  }
}

int OrvMgr::ReadVersion6Sections(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  if (!file) return 0;
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  m_unloadedMembers.clear();
  m_damagedMembers.clear();
  orv_project_read::Reader r{this, file, base, OrvProjectHeader(), code, nullptr, mask, progress};
  std::unique_ptr<QyProgress> sub;
  try {
    OrvBlockHeader blockHeader;
    blockHeader.InitV6(0);
    int headerCode = 0;
    if (!blockHeader.ReadFromV6(file, &headerCode) || blockHeader.GetKind() != kOrvKindProject ||
        blockHeader.GetVersion() < kV6FirstVersion) {
      // Older still: the legacy layout's reader, with the same mask.
      file->Seek(base, CFile::begin);
      if (!StartsWithLegacyHeader(file, base)) {
        if (code) *code = kOrvErrorNotProject;
        return 0;
      }
      int legacyCode = 0;
      const int result = ReadLegacySections(file, &legacyCode, progress, mask);
      if (code) *code = result ? 0 : legacyCode;
      return result;
    }
    V6ProjectHeader header;
    if (!header.Read(file)) {
      if (code) *code = kOrvErrorShortRead;
      file->Seek(base, CFile::begin);
      return 0;
    }
    if (progress) {
      sub.reset(progress->CreateSubProgress());
      if (sub) sub->Begin(0x11, 1, -1, -1, -1);
    }
    r.progress = sub.get();
    V6Reader v6(r, header);
    std::u16string title;
    if (OrvBlockReadStringV6(file, &header.entries[0], &title, base, 0)) OrvBase::SetTitle(title.c_str());
    if (progress && !m_title.empty()) progress->SetText(m_title.c_str());

    if ((mask & 0x1) && !v6.ReadLayers()) return 0;
    if (mask & 0x4) v6.ReadRenderParams();
    if (mask & 0x8) v6.ReadDispModes();
    if (mask & 0x10) v6.ReadSystemPalette();
    if ((mask & 0x20) && v6.SeekToSection(7))
      SysEnv().Read(file, static_cast<uint64_t>(std::max(0, v6.Entry(7).length)));
    if ((mask & 0x2) && !v6.ReadTables()) return 0;
    if (mask & 0x80) v6.ReadImage(kOrvSectionIndexMap);
    if ((mask & 0x100) && v6.SeekToSection(12)) OrvLoadProjectWai(GetWai(), file);
    if ((mask & 0x200) && v6.SeekToSection(13)) OrvLoadProjectWaLine(m_waLine, file);
    if ((mask & 0x400) && v6.Present(14)) OrvBlockReadStringV6(file, &header.entries[14], &m_memo, base, 0);
    if (mask & 0x800) v6.ReadMesh();
    if (mask & 0x1000) v6.ReadPictures();
    if (mask & 0x2000) v6.ReadTin();
    if (mask & 0x10000) v6.ReadImage(kOrvSectionThumbnail);
    if (mask & 0x4000) v6.ReadPaletteWindow();
    v6.ReadBackgroundFileList();
    if (mask & 0x20000) v6.ReadPrintInfos();
    if ((mask & 0x40000) && v6.SeekToSection(24)) r.ReadScript();
    if (mask & 0x80000) v6.ReadAreaMap();
    if ((mask & 0x100000) && v6.Present(26)) ReadIdBlobsBlock16(file, &header.entries[26], base);
    if ((mask & 0x100000) && v6.Present(27)) ReadNamedBlobsBlock16(file, &header.entries[27], base);
    if (mask & 0x400000) v6.ReadQuickShapes();
    if (mask & 0x800000) v6.ReadBackgroundProjects();
    if (v6.SeekToSection(31)) {
      // The connection: the server address plain, the user name, the
      // password and the project's path there scrambled.
      auto params = std::make_unique<NetConnectParams>();
      OrvReadCountedStringV6(file, &params->Url, 0);
      OrvReadCountedStringV6(file, &params->UserName, 1);
      OrvReadCountedStringV6(file, &params->Password, 1);
      OrvReadCountedStringV6(file, &params->HttpOrgPath, 1);
      SetNetConnectParams(params.release());
    }
    v6.ReadOlderConnection();
    if ((mask & 0x400) && v6.Present(33)) ReadParamsBlock16(file, &header.entries[33], base);
    if ((mask & 0x100000) && v6.Present(34)) ReadNamedTextsBlock16(file, &header.entries[34], base);
    if ((mask & 0x400) && v6.Present(35)) {
      OrvBlockEntry entry;
      OrvBlockEntryFrom16(header.entries[35], &entry);
      ReadXmlObjectBlock(file, &entry, base);
    }
    if ((mask & 0x1000000) && v6.Present(36)) r.ReadBookmarks();
    if ((mask & 0x2000000) && v6.SeekToSection(kOrvSectionGLLinkBase)) {
      auto link = std::make_unique<GLLinkBase>();
      if (link->Read(file, static_cast<uint64_t>(std::max(0, v6.Entry(kOrvSectionGLLinkBase).length))))
        SetGLLink(link.release());
    }
  } catch (const CException&) {
    if (code) *code = kOrvErrorShortRead;
    return 0;
  }
  RebuildLayerList();
  sub.reset();
  if ((mask & 0x1) && m_layerFolder->CountItems(9999) == 0) {
    if (code) *code = kOrvErrorNoLayers;
    return 0;
  }
  OrvBase::SetModified(0);
  SetDataVersion(kV6FormatGeneration);
  return 1;
}
