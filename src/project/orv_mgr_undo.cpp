// The project's undo and redo history of pictures. A saved picture is kept
// in its stored binary form (with its image and the image's parameters) and
// read back into a new picture object when its record is restored.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/qy_profile_values.h"
#include "platform/plat_mem_file.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"

namespace {

constexpr int32_t kRecordPicture = 16;
constexpr int32_t kRecordPictureAdded = 110;

// The stored form of a picture; empty when it cannot be written.
std::vector<uint8_t> StorePicture(OrvPicture& picture) {
  CMemFile file;
  int code = 0;
  try {
    if (!picture.SaveBinary(&file, &code, nullptr)) return {};
  } catch (...) {
    return {};
  }
  const size_t length = static_cast<size_t>(file.GetLength());
  uint8_t* block = file.Detach();
  std::vector<uint8_t> bytes(block, block + length);
  std::free(block);
  return bytes;
}

// Reads the stored form into the picture; 1 when it read.
int ReadStoredPicture(const std::vector<uint8_t>& stored, OrvPicture& picture) {
  if (stored.empty()) return 0;
  std::vector<uint8_t> copy = stored;
  CMemFile file(copy.data(), copy.size());
  int code = 0;
  try {
    return picture.LoadBinary(&file, &code, nullptr) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int StepLimit() { return QyGetProfileInt(u"SystemEnvMgr", u"UndoVecNum", 50); }

}  // namespace

int OrvMgr::RecordInto(UndoStep& step, int32_t kind, uint32_t pictureId) {
  UndoRecord record;
  record.kind = kind;
  record.pictureId = pictureId;
  if (kind == kRecordPicture) {
    OrvPicture* picture = GetPictureById(pictureId);
    if (!picture) return 0;
    record.stored = StorePicture(*picture);
    if (record.stored.empty()) return 0;
  }
  step.records.push_back(std::move(record));
  return 1;
}

int OrvMgr::BeginUndoStep(const char16_t* title) {
  if (!m_undoEnabled) return 0;
  m_redoSteps.clear();
  const int limit = StepLimit();
  while (!m_undoSteps.empty() && static_cast<int>(m_undoSteps.size()) >= limit && limit > 0)
    m_undoSteps.erase(m_undoSteps.begin());
  m_undoSteps.push_back({title ? std::u16string(title) : std::u16string(), {}});
  return 1;
}

int OrvMgr::UndoSavePicture(uint32_t pictureId) {
  if (!m_undoEnabled || m_undoSteps.empty()) return 0;
  return RecordInto(m_undoSteps.back(), kRecordPicture, pictureId);
}

int OrvMgr::UndoMarkPicture(uint32_t pictureId) {
  if (!m_undoEnabled || m_undoSteps.empty()) return 0;
  return RecordInto(m_undoSteps.back(), kRecordPictureAdded, pictureId);
}

int OrvMgr::ApplyNewestStep(std::vector<UndoStep>& from, std::vector<UndoStep>* to) {
  if (!m_undoEnabled || from.empty()) return 0;
  UndoStep step = std::move(from.back());
  from.pop_back();
  if (step.records.empty()) return 0;
  UndoStep counter{step.title, {}};
  int restored = 0;
  for (auto record = step.records.rbegin(); record != step.records.rend(); ++record) {
    const bool held = GetPictureById(record->pictureId) != nullptr;
    if (record->kind == kRecordPicture) {
      RecordInto(counter, held ? kRecordPicture : kRecordPictureAdded, record->pictureId);
      if (!RestorePicture(record->pictureId, record->stored)) {
        if (!counter.records.empty()) counter.records.pop_back();
        continue;
      }
      ++restored;
    } else if (record->kind == kRecordPictureAdded) {
      if (!held) continue;
      RecordInto(counter, kRecordPicture, record->pictureId);
      RemovePicture(record->pictureId, 1);
      ++restored;
    }
  }
  if (to && restored > 0) to->push_back(std::move(counter));
  return restored;
}

int OrvMgr::Undo() { return ApplyNewestStep(m_undoSteps, &m_redoSteps); }

int OrvMgr::Redo() { return ApplyNewestStep(m_redoSteps, &m_undoSteps); }

int OrvMgr::UndoDiscard() { return ApplyNewestStep(m_undoSteps, nullptr); }

int OrvMgr::GetUndoTitle(std::u16string* title) const {
  if (m_undoSteps.empty()) return 0;
  if (title) *title = m_undoSteps.back().title;
  return 1;
}

int OrvMgr::GetRedoTitle(std::u16string* title) const {
  if (m_redoSteps.empty()) return 0;
  if (title) *title = m_redoSteps.back().title;
  return 1;
}

int OrvMgr::SetUndoEnabled(int enabled) {
  const int previous = m_undoEnabled;
  if ((previous != 0) == (enabled != 0)) return previous;
  m_undoSteps.clear();
  m_redoSteps.clear();
  m_undoEnabled = enabled ? 1 : 0;
  return previous;
}

void OrvMgr::ClearUndo() {
  m_undoSteps.clear();
  m_redoSteps.clear();
}

int OrvMgr::RestorePicture(uint32_t pictureId, const std::vector<uint8_t>& stored) {
  if (OrvPicture* present = GetPictureById(pictureId)) {
    if (!ReadStoredPicture(stored, *present)) return 0;
    m_pictureCache.erase(std::remove(m_pictureCache.begin(), m_pictureCache.end(), present), m_pictureCache.end());
    m_pictureFolder->SetModified(1, 0, 0);
    return 1;
  }
  auto picture = std::make_unique<OrvPicture>();
  if (!ReadStoredPicture(stored, *picture)) return 0;
  picture->SetObjectId(static_cast<int>(pictureId));
  picture->SetOwnerProject(this);
  m_pictureFolder->AddItem(picture.release());
  m_pictureFolder->SetModified(1, 0, 0);
  return 1;
}
