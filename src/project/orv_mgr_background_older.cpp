// Background-project entries of the older project layouts, read, never
// written: a project file by its path or a project on a server by its
// connection texts, with the display modes the background project uses.
//
// Version-6 entry (offsets from the entry's start):
//   0    int32  64
//   4    int32  status word
//   8    int32  number of display modes
//   16   int32  1: a project on a server, else a project file
//   20   int32  offset of the 12-byte scale range, 0 or less none
//   64   5 x 16-byte text entries {length, count, int64 offset}: the
//        server address, user name, password and project path (the last
//        three scrambled), or the project file's path
// The display modes' 16-byte entries follow the last text read.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_scale_disp_control.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_disp_mode.h"
#include "net/net_connect_params.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"

namespace {

// Everything but the background projects of the project read.
constexpr uint32_t kOlderBackgroundMask = 0xFF7FFFFFu;
constexpr int32_t kV6EntrySize = 64;
constexpr int kV6EntryTexts = 5;
constexpr int kV6ServerForm = 1;

int32_t EntryI32(const uint8_t* b, int at) {
  int32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}

bool InsideFile(CFile* file, int64_t at, int64_t length) {
  const int64_t size = static_cast<int64_t>(file->GetLength());
  return at >= 0 && length >= 0 && at <= size && length <= size - at;
}

// The fetched or opened project file read into the project; the file is
// released.
void ReadInto(OrvMgr* project, CFile* file) {
  std::unique_ptr<CFile> held(file);
  if (!held) return;
  held->SeekToBegin();
  int code = 0;
  project->ReadProjectSections(held.get(), &code, nullptr, kOlderBackgroundMask);
}

}  // namespace

OrvMgr* OrvMgr::ReadVersion6BackgroundProject(CFile* file) {
  if (file == nullptr) return nullptr;
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t record[kV6EntrySize + 16 * kV6EntryTexts];
  if (file->Read(record, sizeof record) != sizeof record || EntryI32(record, 0) != kV6EntrySize) return nullptr;
  OrvBlockEntry16 texts[kV6EntryTexts];
  for (int i = 0; i < kV6EntryTexts; ++i) texts[i].LoadFrom(record + kV6EntrySize + 16 * i);
  const int32_t status = EntryI32(record, 4);
  const int32_t modeCount = EntryI32(record, 8);
  const int32_t scaleAt = EntryI32(record, 20);

  auto background = std::make_unique<OrvMgr>(1);
  background->SetOwnerProject(this);
  if (EntryI32(record, 16) == kV6ServerForm) {
    auto params = std::make_unique<NetConnectParams>();
    OrvBlockReadStringV6(file, &texts[0], &params->Url, start, 0);
    OrvBlockReadStringV6(file, &texts[1], &params->UserName, start, 1);
    OrvBlockReadStringV6(file, &texts[2], &params->Password, start, 1);
    OrvBlockReadStringV6(file, &texts[3], &params->HttpOrgPath, start, 1);
    const int64_t after = static_cast<int64_t>(file->GetPosition());
    background->SetPathName((params->Url + u" " + params->HttpOrgPath).c_str());
    background->SetNetConnectParams(params.release());
    QyFile* fetched = background->GetNetConnectParams()->GetData(nullptr, 0, nullptr);
    if (!fetched) return nullptr;
    ReadInto(background.get(), fetched);
    file->Seek(after, CFile::begin);
  } else {
    std::u16string stored;
    OrvBlockReadStringV6(file, &texts[0], &stored, start, 0);
    const int64_t after = static_cast<int64_t>(file->GetPosition());
    const std::u16string resolved =
        IsNetworkProject() ? stored : QyResolvePath(stored, QySplitPath(GetOpenedFileName()).GetFolder());
    if (m_netConnect) {
      QyFile* fetched = m_netConnect->GetData(&resolved, 0, nullptr);
      if (!fetched) return nullptr;
      background->SetNetConnectParams(m_netConnect->Clone());
      ReadInto(background.get(), fetched);
    } else if (!resolved.empty()) {
      ReadInto(background.get(), QyOpenMemFile(resolved));
    }
    // An unreadable file leaves an empty project that remembers its path.
    background->SetPathName(resolved.c_str());
    file->Seek(after, CFile::begin);
  }

  if (modeCount > 0) {
    // The entries stand directly after the last text read.
    const int64_t tableAt = static_cast<int64_t>(file->GetPosition());
    std::vector<OrvBlockEntry16> entries;
    if (InsideFile(file, tableAt, 16ll * modeCount)) {
      entries.resize(static_cast<size_t>(modeCount));
      for (OrvBlockEntry16& entry : entries) {
        uint8_t bytes[OrvBlockEntry16::kSize];
        if (file->Read(bytes, OrvBlockEntry16::kSize) != OrvBlockEntry16::kSize) {
          entries.clear();
          break;
        }
        entry.LoadFrom(bytes);
      }
    }
    background->ClearDispModes(1);
    bool first = true;
    for (const OrvBlockEntry16& entry : entries) {
      if (!InsideFile(file, start + entry.offset, 0)) continue;
      file->Seek(start + entry.offset, CFile::begin);
      auto mode = std::make_unique<OrvDispMode>();
      if (!mode->LoadBinary(file, nullptr, nullptr)) continue;
      if (first) {
        background->SetDisplayMode(mode.get());
        first = false;
      } else {
        background->AddDisplayMode(mode.release(), 0);
      }
    }
    background->m_dispModeFolder->SetModified(0, 0, kOrvFolderAllLevels);
    background->m_dispMode->SetModified(0);
  }
  if (scaleAt > 0 && InsideFile(file, start + scaleAt, ScaleDispControl::kSize)) {
    file->Seek(start + scaleAt, CFile::begin);
    uint8_t bytes[ScaleDispControl::kSize];
    if (file->Read(bytes, sizeof bytes) == sizeof bytes) {
      ScaleDispControl range;
      range.LoadFrom(bytes);
      background->SetScaleDispControl(range);
    }
  }
  background->SetOwnerProject(this);
  background->m_dbFolder->SetFlagWord(1, kOrvFolderAllLevels);
  background->SetStatus(status);
  background->OrvBase::SetModified(0);
  return background.release();
}

// Legacy entry: a 64-byte record (64; the path length @4, 0 for a project
// on a server; the status word @12), then the 8-bit path or a 400-byte
// connection block (text entries {int32 length, int32 offset from the
// entry's start} from byte 16: server address, user name, password,
// project path), then a 528-byte head (528, mode count) and the display
// modes' int32 offsets from the entry's start.
OrvMgr* OrvMgr::ReadLegacyBackgroundProject(CFile* file) {
  constexpr int32_t kRecordSize = 64;
  constexpr int32_t kBlockSize = 400;
  constexpr int32_t kModesHeadSize = 528;
  constexpr size_t kLeastText = 256;
  if (file == nullptr) return nullptr;
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t record[kRecordSize];
  if (file->Read(record, sizeof record) != sizeof record || EntryI32(record, 0) != kRecordSize) return nullptr;
  const int32_t pathLength = EntryI32(record, 4);
  auto ansi = [&](int64_t at, int32_t length) {
    std::u16string text;
    if (length <= 0 || !InsideFile(file, at, length)) return text;
    std::vector<char> bytes(std::max(static_cast<size_t>(length), kLeastText) + 4, 0);
    file->Seek(at, CFile::begin);
    if (file->Read(bytes.data(), static_cast<unsigned>(length)) != static_cast<unsigned>(length)) return text;
    QyAnsiToCString(text, bytes.data());
    return text;
  };
  auto readLegacy = [](OrvMgr* project, CFile* from) {
    std::unique_ptr<CFile> held(from);
    if (!held) return;
    held->SeekToBegin();
    int code = 0;
    project->ReadLegacySections(held.get(), &code, nullptr, kOlderBackgroundMask);
  };
  auto background = std::make_unique<OrvMgr>(1);
  background->SetOwnerProject(this);
  int64_t after = 0;
  if (pathLength == 0) {
    uint8_t block[kBlockSize];
    if (file->Read(block, sizeof block) != sizeof block || EntryI32(block, 0) != kBlockSize) return nullptr;
    after = start + kRecordSize + kBlockSize;
    auto text = [&](int index) { return ansi(start + EntryI32(block, 20 + 8 * index), EntryI32(block, 16 + 8 * index)); };
    auto params = std::make_unique<NetConnectParams>();
    params->Url = text(0);
    params->UserName = text(1);
    params->Password = text(2);
    params->HttpOrgPath = text(3);
    background->SetNetConnectParams(params.release());
    QyFile* fetched = background->GetNetConnectParams()->GetData(nullptr, 0, nullptr);
    if (!fetched) return nullptr;
    readLegacy(background.get(), fetched);
  } else {
    const std::u16string stored = ansi(start + kRecordSize, pathLength);
    after = start + kRecordSize + pathLength;
    const std::u16string resolved =
        IsNetworkProject() ? stored : QyResolvePath(stored, QySplitPath(GetOpenedFileName()).GetFolder());
    if (IsNetworkProject()) {
      QyFile* fetched = OpenNetworkFile(&resolved, 0, nullptr);
      if (!fetched) return nullptr;
      readLegacy(background.get(), fetched);
    } else {
      if (!resolved.empty()) readLegacy(background.get(), QyOpenMemFile(resolved));
      background->SetPathName(resolved.c_str());
    }
  }
  uint8_t head[kModesHeadSize];
  if (InsideFile(file, after, kModesHeadSize)) {
    file->Seek(after, CFile::begin);
    if (file->Read(head, sizeof head) == sizeof head && EntryI32(head, 0) == kModesHeadSize) {
      const int32_t count = EntryI32(head, 4);
      std::vector<uint8_t> offsets;
      if (count > 0 && InsideFile(file, after + kModesHeadSize, 4ll * count)) {
        offsets.resize(4 * static_cast<size_t>(count));
        if (file->Read(offsets.data(), static_cast<unsigned>(offsets.size())) != offsets.size()) offsets.clear();
      }
      background->ClearDispModes(1);
      bool first = true;
      for (size_t i = 0; i + 4 <= offsets.size(); i += 4) {
        const int64_t at = start + EntryI32(offsets.data(), static_cast<int>(i));
        if (!InsideFile(file, at, 0)) continue;
        file->Seek(at, CFile::begin);
        auto mode = std::make_unique<OrvDispMode>();
        if (!mode->LoadBinary(file, nullptr, nullptr)) continue;
        if (first) {
          background->SetDisplayMode(mode.get());
          first = false;
        } else {
          background->AddDisplayMode(mode.release(), 0);
        }
      }
      background->m_dispModeFolder->SetModified(0, 0, kOrvFolderAllLevels);
      background->m_dispMode->SetModified(0);
    }
  }
  background->SetOwnerProject(this);
  background->m_dbFolder->SetFlagWord(1, kOrvFolderAllLevels);
  background->SetStatus(EntryI32(record, 12));
  background->OrvBase::SetModified(0);
  return background.release();
}
