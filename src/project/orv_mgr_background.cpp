// Background-project records: one background project as the containing
// project's image holds it (a server project by its connection parameters, a
// project file by its path, or a whole project image inline), with its view
// block, its display modes and its status.
#include <memory>
#include <vector>

#include "core/orv_block_io.h"
#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_disp_mode.h"
#include "net/net_connect_params.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/orv_mgr_disp_mode_layers.h"
#include "project/orv_nesting_scope.h"
#include "project/project_file_layout.h"

namespace {

// Records read inside one another at this moment; a fourth yields nothing.
int g_recordNesting = 0;
constexpr int kMaxRecordNesting = 3;
// Everything but the background projects of the project read.
constexpr uint32_t kBackgroundReadMask = 0xFF7FFFFFu;
// Three 32-bit values of four bytes each, lowest byte first.
constexpr int32_t kViewBlockSize = 12;


int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

// Moves to a sub-block whose offset counts from the record's start, not from the file's. It
// refuses a negative offset or length and a block that runs past the end: with start 1000, offset
// 64 and length 20, the file must hold at least 1084 bytes.
bool SeekSub(CFile* file, int64_t start, const OrvBlockEntry16& sub) {
  if (sub.offset < 0 || sub.length < 0) return false;
  const int64_t target = start + sub.offset;
  if (static_cast<uint64_t>(target) + static_cast<uint64_t>(sub.length) > file->GetLength()) return false;
  return file->Seek(target, CFile::begin) == static_cast<uint64_t>(target);
}

// The server's copy read into the project with everything but its own
// background projects; 1 when it read.
int ReadFetched(OrvMgr* project, QyFile* fetched) {
  fetched->SeekToBegin();
  int code = 0;
  return project->ReadProjectSections(fetched, &code, nullptr, kBackgroundReadMask);
}

}  // namespace

// Returns a project the caller owns, or nullptr when the record or its source gives none. The file
// is left wherever the last read ended, so a caller that reads on must seek by itself.
OrvMgr* OrvMgr::ReadBackgroundProject(CFile* file) {
  if (file == nullptr || g_recordNesting >= kMaxRecordNesting) return nullptr;
  // Taken before the record is read, because every sub-block offset counts from here.
  const int64_t start = Position(file);
  OrvBkProjectRecord record;
  if (!OrvReadFixedRecord(file, &record)) return nullptr;
  std::unique_ptr<OrvMgr> background;
  {
    // Covers only the loading of the source. The limit matters for the file and inline sources,
    // whose loads get no mask to leave out nested background projects and so can come back to this
    // method.
    OrvNestingScope nesting(g_recordNesting);
    switch (record.GetSource()) {
      case OrvBkProjectRecord::kServer: {
        const OrvBlockEntry16& sub = record.sub[OrvBkProjectRecord::kServer];
        auto params = std::make_unique<NetConnectParams>();
        // Leaving the switch with no project made ends in the nullptr return below.
        if (!SeekSub(file, start, sub) || !params->ReadBlock(file, static_cast<uint64_t>(sub.length))) break;
        background = std::make_unique<OrvMgr>(1);
        // Ownership passes here and params is empty afterwards, so the fetch below asks the
        // project for its parameters.
        background->SetNetConnectParams(params.release());
        background->SetOwnerProject(this);
        std::unique_ptr<QyFile> fetched(background->GetNetConnectParams()->GetData(nullptr, 0, nullptr));
        if (!fetched) {
          background.reset();
          break;
        }
        // The result is not looked at: a copy that was fetched but did not read still leaves a
        // project to carry the record's view, modes and status.
        ReadFetched(background.get(), fetched.get());
        break;
      }
      case OrvBkProjectRecord::kFile: {
        std::u16string stored;
        if (!SeekSub(file, start, record.sub[OrvBkProjectRecord::kFile]) ||
            !OrvReadCountedString(file, &stored, 0))
          break;
        // A relative path counts from the folder of the containing project's opened file; a
        // network project uses the path as stored.
        const std::u16string resolved =
            IsNetworkProject() ? stored : QyResolvePath(stored, QySplitPath(GetOpenedFileName()).GetFolder());
        background = std::make_unique<OrvMgr>(1);
        background->SetOwnerProject(this);
        if (m_netConnect) {
          // A project on a server finds its background files there.
          std::unique_ptr<QyFile> fetched(m_netConnect->GetData(&resolved, 0, nullptr));
          if (!fetched) {
            background.reset();
            break;
          }
          if (ReadFetched(background.get(), fetched.get())) background->SetPathName(resolved.c_str());
        } else {
          int code = 0;
          const int opened = background->OpenFile(resolved, &code, nullptr);
          // Set whether or not the file opened. WriteBackgroundProject chooses by this path, and
          // without it would store an inline image in place of the file's path.
          background->SetPathName(resolved.c_str());
          // A background project that does not open is always kept, read-only.
          if (!opened) {
            background->SetReadOnly(1);
            AddUnloadedMember(resolved);
          }
        }
        break;
      }
      case OrvBkProjectRecord::kInline: {
        if (!SeekSub(file, start, record.sub[OrvBkProjectRecord::kInline])) break;
        background = std::make_unique<OrvMgr>(1);
        int code = 0;
        background->LoadBinary(file, &code, nullptr);
        break;
      }
      default:
        break;
    }
  }
  if (!background) return nullptr;
  // View and display modes are applied after the source has loaded, so the record's values replace
  // those the project brought along.
  const OrvBlockEntry16& view = record.sub[OrvBkProjectRecord::kView];
  if (view.count > 0 && SeekSub(file, start, view)) {
    uint8_t bytes[kViewBlockSize];
    // Bytes 2C 01 00 00 give 300. A short read leaves the view block as it was.
    if (file->Read(bytes, kViewBlockSize) == kViewBlockSize)
      for (int i = 0; i < 3; ++i)
        background->m_viewBlock[i] = static_cast<int32_t>(bytes[4 * i] | (bytes[4 * i + 1] << 8) |
                                                          (bytes[4 * i + 2] << 16) |
                                                          (static_cast<uint32_t>(bytes[4 * i + 3]) << 24));
  }
  const OrvBlockEntry16& modes = record.sub[OrvBkProjectRecord::kDispModes];
  if (modes.count > 0) {
    // The table stands directly after the view block.
    const int64_t tableAt = view.count > 0 ? start + view.offset + kViewBlockSize : start + modes.offset;
    // Worked out in 64 bits and checked before the vector is sized, so a damaged count cannot
    // cause a huge allocation. Three modes at 500 need a file of at least 548 bytes.
    const uint64_t tableEnd = static_cast<uint64_t>(tableAt) + 16ull * static_cast<uint64_t>(modes.count);
    std::vector<OrvBlockEntry16> entries;
    if (tableAt >= 0 && tableEnd <= file->GetLength() && file->Seek(tableAt, CFile::begin) == static_cast<uint64_t>(tableAt)) {
      entries.resize(static_cast<size_t>(modes.count));
      for (OrvBlockEntry16& entry : entries) {
        uint8_t bytes[OrvBlockEntry16::kSize];
        if (file->Read(bytes, OrvBlockEntry16::kSize) != OrvBlockEntry16::kSize) {
          // One short entry discards the whole table.
          entries.clear();
          break;
        }
        entry.LoadFrom(bytes);
      }
    }
    // Happens even when no entry could be read; only a record with a mode count of zero keeps the
    // modes the project loaded itself.
    background->ClearDispModes(1);
    for (size_t i = 0; i < entries.size(); ++i) {
      auto mode = std::make_unique<OrvDispMode>();
      int code = 0;
      if (!SeekSub(file, start, entries[i]) || !mode->LoadBinary(file, &code, nullptr)) continue;
      // Entry 0 is the current mode, the rest are saved ones. If entry 0 does not load, entry 1
      // still becomes a saved mode. The current mode is passed as a borrowed pointer and freed at
      // the end of this pass, while a saved one is handed over.
      if (i == 0)
        background->SetDisplayMode(mode.get());
      else
        background->AddDisplayMode(mode.release(), 0);
    }
    background->m_dispModeFolder->SetModified(0, 0, kOrvFolderAllLevels);
    background->m_dispMode->SetModified(0);
  }
  // For an inline project this is the only place the owner is set.
  background->SetOwnerProject(this);
  background->m_dbFolder->SetFlagWord(1, kOrvFolderAllLevels);
  background->SetStatus(record.status);
  background->OrvBase::SetModified(0);
  return background.release();
}

// Writes the record twice: first to reserve its space, then again at the end with the offsets and
// lengths known by then. The file must therefore allow seeking back.
void OrvMgr::WriteBackgroundProject(CFile* file, OrvMgr* background) {
  const int64_t start = Position(file);
  OrvBkProjectRecord record;
  record.status = background->GetStatus();
  OrvWriteFixedRecord(file, record);
  auto begin = [&](int which) { record.sub[which].offset = Position(file) - start; };
  // Relies on the offset set by begin. With start 1000 and a block from 1064 to 1100, the entry
  // gets offset 64 and length 36.
  auto end = [&](int which) {
    record.sub[which].length = static_cast<int32_t>(Position(file) - start - record.sub[which].offset);
    record.sub[which].count = 1;
  };
  const std::u16string path = background->GetPathName();
  // A connection wins over a path, so a project having both is stored by its connection.
  if (background->m_netConnect) {
    begin(OrvBkProjectRecord::kServer);
    background->m_netConnect->WriteBlock(file);
    end(OrvBkProjectRecord::kServer);
  } else if (path.empty()) {
    begin(OrvBkProjectRecord::kInline);
    background->SaveBinary(file, nullptr, nullptr);
    end(OrvBkProjectRecord::kInline);
  } else {
    const std::u16string own = GetPathName();
    // Without a path of its own the containing project offers nothing to be relative to, so the
    // path is stored unchanged.
    const std::u16string stored = own.empty() ? path : QyMakeRelativePath(own, false, path, false);
    begin(OrvBkProjectRecord::kFile);
    OrvWriteCountedString(file, &stored, 0);
    end(OrvBkProjectRecord::kFile);
  }
  // Nothing may be written between this block and the mode table, since the reader finds the table
  // by adding 12 to this block's offset.
  begin(OrvBkProjectRecord::kView);
  uint8_t view[kViewBlockSize];
  for (int i = 0; i < 3; ++i)
    for (int b = 0; b < 4; ++b) view[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(background->m_viewBlock[i]) >> (8 * b));
  file->Write(view, kViewBlockSize);
  end(OrvBkProjectRecord::kView);

  // The current display mode with its per-layer records taken afresh from
  // the background project's layers (written from a copy, so that writing
  // leaves the open project as it is), then the saved modes.
  OrvMgrDispModeProject layers(*background);
  OrvDispMode current;
  current.CopyFrom(background->m_dispMode);
  current.TakeLayersFrom(&layers, 0);
  // The current mode must come first, as the reader tells it by its position. The list borrows its
  // pointers.
  std::vector<OrvDispMode*> modes{&current};
  for (int i = 0; i < background->GetDisplayModeCount(); ++i)
    if (OrvDispMode* mode = background->GetDisplayModeAt(i)) modes.push_back(mode);
  const int64_t tableAt = Position(file);
  std::vector<OrvBlockEntry16> entries(modes.size());
  std::vector<uint8_t> table(OrvBlockEntry16::kSize * modes.size(), 0);
  // Zeros hold the table's place until the offsets are known: three modes take 48 bytes, and the
  // first mode follows them.
  file->Write(table.data(), static_cast<unsigned>(table.size()));
  for (size_t i = 0; i < modes.size(); ++i) {
    entries[i].offset = Position(file) - start;
    modes[i]->SaveBinary(file, nullptr, nullptr);
    entries[i].length = static_cast<int32_t>(Position(file) - start - entries[i].offset);
    entries[i].count = 1;
  }
  record.sub[OrvBkProjectRecord::kDispModes].offset = tableAt - start;
  record.sub[OrvBkProjectRecord::kDispModes].length = static_cast<int32_t>(table.size());
  // Counts the modes really listed, as null ones were passed over.
  record.sub[OrvBkProjectRecord::kDispModes].count = static_cast<int32_t>(modes.size());
  const int64_t endAt = Position(file);
  for (size_t i = 0; i < entries.size(); ++i) entries[i].StoreTo(table.data() + OrvBlockEntry16::kSize * i);
  file->Seek(tableAt, CFile::begin);
  file->Write(table.data(), static_cast<unsigned>(table.size()));
  file->Seek(start, CFile::begin);
  OrvWriteFixedRecord(file, record);
  // Back behind the last mode, so that whatever the caller writes next does not overwrite this
  // record.
  file->Seek(endAt, CFile::begin);

  background->OrvBase::SetModified(0);
  background->m_dispModeFolder->SetModified(0, 0, kOrvFolderAllLevels);
  background->m_dispMode->SetModified(0);
}
