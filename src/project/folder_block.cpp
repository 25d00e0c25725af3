// The folder block form in which project files store a folder tree: a first
// pass of 64-byte records with the titles and the counts of items and
// subfolders (the items themselves come from the member section, in tree
// order), and a second pass of the folders' attribute objects with a table
// of distances to the subfolders' blocks. Readers of older layouts read the
// first-pass-only form of 256-byte records with 8-bit titles.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/orv_base.h"
#include "core/orv_le.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_file.h"
#include "project/folder_tree.h"

namespace {

constexpr int32_t kTreeRecordSize = 64;
constexpr int32_t kLegacyRecordSize = 256;
constexpr int32_t kLegacyTitleOffset = 12;

// Longest title a first-pass record may announce; a longer one marks the
// record as unreadable.
constexpr int32_t kMaxTitleUnits = 0x4000000;

bool ReadFully(CFile* file, uint8_t* bytes, unsigned count) {
  return file->Read(bytes, count) == count;
}

}  // namespace

void OrvFolderBase::TakeQueuedItems(int32_t count, std::vector<OrvBase*>& queue) {
  // An item count beyond the queue takes nothing more once it is empty.
  size_t taken = 0;
  for (int32_t i = 0; i < count && taken < queue.size(); ++i, ++taken) {
    if (OrvBase* item = queue[taken]) AddItem(item);
  }
  queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
}

// Each pass clears the modified state of the whole tree once, when the
// outermost call ends; the nested calls leave it to that one, which reaches
// every folder they touched.

int32_t OrvFolderBase::SaveTree(CFile* file) {
  SaveTreeAt(file);
  SetModified(0, 0, kOrvFolderAllLevels);
  return 1;
}

void OrvFolderBase::SaveTreeAt(CFile* file) {
  uint8_t record[kTreeRecordSize] = {};
  orv_le::PutI32(record + 0, kTreeRecordSize);
  orv_le::PutI32(record + 4, CountSubfolders(0));
  orv_le::PutI32(record + 8, CountItems(0));
  orv_le::PutI32(record + 12, static_cast<int32_t>(m_title.size()));
  orv_le::PutI32(record + 16, 1);
  file->Write(record, sizeof record);
  if (!m_title.empty()) {
    std::vector<uint8_t> units(m_title.size() * 2);
    orv_le::PutUtf16(units.data(), m_title.data(), m_title.size());
    file->Write(units.data(), static_cast<unsigned>(units.size()));
  }
  for (OrvFolderBase* subfolder : m_subfolders) subfolder->SaveTreeAt(file);
}

int32_t OrvFolderBase::LoadTree(CFile* file, std::vector<OrvBase*>& queue) {
  const int32_t result = LoadTreeAt(file, queue, 0);
  if (result) SetModified(0, 0, kOrvFolderAllLevels);
  return result;
}

int32_t OrvFolderBase::ReadTreeRecord(CFile* file, std::vector<OrvBase*>& queue, int32_t* subfolderCount) {
  uint8_t record[kTreeRecordSize];
  if (!ReadFully(file, record, sizeof record) || orv_le::GetI32(record) != kTreeRecordSize) return 0;
  *subfolderCount = orv_le::GetI32(record + 4);
  const int32_t itemCount = orv_le::GetI32(record + 8);
  const int32_t titleUnits = orv_le::GetI32(record + 12);
  if (titleUnits < 0 || titleUnits > kMaxTitleUnits) return 0;

  // A short title is taken as far as it arrived.
  const uint64_t wanted = static_cast<uint64_t>(titleUnits) * 2;
  const uint64_t length = file->GetLength();
  const uint64_t position = file->GetPosition();
  const uint64_t available = std::min<uint64_t>(wanted, length > position ? length - position : 0);
  std::vector<uint8_t> units(static_cast<size_t>(available));
  const unsigned got = units.empty() ? 0 : file->Read(units.data(), static_cast<unsigned>(units.size()));
  std::u16string title(got / 2, u'\0');
  orv_le::GetUtf16(units.data(), title.data(), title.size());
  m_title = std::move(title);

  TakeQueuedItems(itemCount, queue);
  return 1;
}

// The records come depth first. The walk keeps its own stack of the folders
// whose subfolders are still being read, so that a file nesting thousands of
// levels deep cannot exhaust the thread's stack.
int32_t OrvFolderBase::LoadTreeAt(CFile* file, std::vector<OrvBase*>& queue, int32_t level) {
  // A nesting deeper than every level an operation reaches is damage.
  if (level > kOrvFolderAllLevels) return 0;
  int32_t count = 0;
  if (!ReadTreeRecord(file, queue, &count)) return 0;
  struct Open {
    OrvFolderBase* folder;
    int32_t remaining;
    int32_t level;
  };
  std::vector<Open> open{{this, count, level}};
  while (!open.empty()) {
    Open& top = open.back();
    if (top.remaining <= 0) {
      open.pop_back();
      continue;
    }
    --top.remaining;
    top.folder->AddSubfolder(nullptr);
    OrvFolderBase* subfolder = top.folder->m_subfolders.back();
    const int32_t subLevel = top.level + 1;
    int32_t subCount = 0;
    // Once a subfolder's record does not read, the file holds no further
    // record either: stop making empty folders for the rest of the count.
    if (subLevel > kOrvFolderAllLevels || !subfolder->ReadTreeRecord(file, queue, &subCount)) {
      top.remaining = 0;
      continue;
    }
    open.push_back({subfolder, subCount, subLevel});
  }
  return 1;
}

int32_t OrvFolderBase::SaveObjects(CFile* file) {
  SaveObjectsAt(file);
  SetModified(0, 0, kOrvFolderAllLevels);
  return 1;
}

void OrvFolderBase::SaveObjectsAt(CFile* file) {
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  const int32_t count = static_cast<int32_t>(m_subfolders.size());
  uint8_t record[kTreeRecordSize] = {};
  orv_le::PutI32(record + 0, kTreeRecordSize);
  orv_le::PutI32(record + 4, count);
  file->Write(record, sizeof record);
  // A folder whose attribute object was never used writes the image of a
  // fresh one, made for the write only.
  if (m_attributeObject) {
    m_attributeObject->SaveBinary(file, nullptr, nullptr);
  } else if (m_withAttributeObject) {
    std::unique_ptr<OrvBase> fresh(m_class->newAttributeObject());
    if (m_attributeTitled) fresh->SetTitle(m_attributeTitle.c_str());
    fresh->SaveBinary(file, nullptr, nullptr);
  }
  if (count > 0) {
    const uint64_t tablePosition = file->GetPosition();
    std::vector<uint8_t> table(static_cast<size_t>(count) * 4, 0);
    file->Write(table.data(), static_cast<unsigned>(table.size()));
    for (int32_t i = 0; i < count; ++i) {
      const int64_t distance = static_cast<int64_t>(file->GetPosition()) - start;
      orv_le::PutI32(table.data() + 4 * i, static_cast<int32_t>(distance));
      m_subfolders[i]->SaveObjectsAt(file);
    }
    const uint64_t endPosition = file->GetPosition();
    file->Seek(static_cast<int64_t>(tablePosition), CFile::begin);
    file->Write(table.data(), static_cast<unsigned>(table.size()));
    file->Seek(static_cast<int64_t>(endPosition), CFile::begin);
  }
}

int32_t OrvFolderBase::LoadObjects(CFile* file) {
  const int32_t result = LoadObjectsAt(file, 0);
  if (result) SetModified(0, 0, kOrvFolderAllLevels);
  return result;
}

int32_t OrvFolderBase::LoadObjectsAt(CFile* file, int32_t level) {
  if (level > kOrvFolderAllLevels) return 0;
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t record[kTreeRecordSize];
  if (!ReadFully(file, record, sizeof record) || orv_le::GetI32(record) != kTreeRecordSize) return 0;
  const int32_t count = orv_le::GetI32(record + 4);
  if (OrvBase* attribute = GetAttributeObject()) attribute->LoadBinary(file, nullptr, nullptr);
  if (count > 0 && count == static_cast<int32_t>(m_subfolders.size())) {
    std::vector<uint8_t> table(static_cast<size_t>(count) * 4);
    if (ReadFully(file, table.data(), static_cast<unsigned>(table.size()))) {
      for (int32_t i = 0; i < count; ++i) {
        const int64_t target = start + static_cast<int64_t>(orv_le::GetI32(table.data() + 4 * i));
        // A distance that points before the file's start reaches no block.
        if (target < 0) continue;
        file->Seek(target, CFile::begin);
        m_subfolders[i]->LoadObjectsAt(file, level + 1);
      }
    }
  }
  return 1;
}

int32_t OrvFolderBase::LoadLegacyTree(CFile* file, std::vector<OrvBase*>& queue) {
  const int32_t result = LoadLegacyTreeAt(file, queue, 0);
  if (result) SetModified(0, 0, kOrvFolderAllLevels);
  return result;
}

int32_t OrvFolderBase::LoadLegacyTreeAt(CFile* file, std::vector<OrvBase*>& queue, int32_t level) {
  if (level > kOrvFolderAllLevels) return 0;
  uint8_t record[kLegacyRecordSize];
  if (!ReadFully(file, record, sizeof record) || orv_le::GetI32(record) != kLegacyRecordSize) return 0;
  const int32_t subfolderCount = orv_le::GetI32(record + 4);
  const int32_t itemCount = orv_le::GetI32(record + 8);
  // The title runs to its first zero byte, or to the record's end.
  const char* text = reinterpret_cast<const char*>(record + kLegacyTitleOffset);
  const void* zero = std::memchr(text, 0, kLegacyRecordSize - kLegacyTitleOffset);
  const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - text)
                          : kLegacyRecordSize - kLegacyTitleOffset;
  std::u16string title;
  if (length > 0) QyAnsiToCStringN(text, length, title);
  m_title = std::move(title);

  TakeQueuedItems(itemCount, queue);
  for (int32_t i = 0; i < subfolderCount; ++i) {
    AddSubfolder(nullptr);
    if (!m_subfolders.back()->LoadLegacyTreeAt(file, queue, level + 1)) break;
  }
  return 1;
}
