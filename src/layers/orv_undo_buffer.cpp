/*
 * Keeps an undo or redo history as one byte buffer of records, which titled steps divide by their
 * start offsets. PushStep opens a step, the saving methods append the present state of whatever is
 * about to change, and ApplyTopStep restores the top step from its last record to its first.
 * During a restore, the state being replaced is saved into the other buffer, so that undo feeds
 * redo and the reverse. Pictures are too large for this and go to scratch files, with only the
 * path in the buffer; a process-wide list keeps the buffers from sharing a name.
 */
#include "layers/orv_undo_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "attrdb/orv_db.h"
#include "core/orv_base.h"
#include "core/orv_le.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_temp_name.h"
#include "layers/orv_layer.h"
#include "layers/orv_undo_recorder.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_temp.h"
#include "platform/plat_utf8.h"

using namespace orv_le;

namespace {

// Room added beyond the record that made the buffer grow, so that small records do not each cause
// a resize: a first record of 100 bytes makes it 65636 bytes long.
constexpr int32_t kGrowthSlack = 65536;

// A copy of count 32-bit entries, or null for none.
int32_t* CopyIntList(const uint8_t* bytes, int32_t count) {
  // The list is allocated on its own with malloc, and the layer record that receives it owns it
  // from then on. A failed allocation also gives null.
  if (count <= 0) return nullptr;
  auto* list = static_cast<int32_t*>(std::malloc(static_cast<size_t>(count) * sizeof(int32_t)));
  if (list == nullptr) return nullptr;
  for (int32_t i = 0; i < count; ++i) list[i] = GetI32(bytes + 4 * i);
  return list;
}

// The scratch files that some buffer of the process lists: a name stays
// taken while it is listed, even after its file was read back and deleted.
std::set<std::u16string>& ListedTempFiles() {
  // Kept past the end of static destruction: a buffer may go after it.
  static auto* listed = new std::set<std::u16string>();
  return *listed;
}

bool FileExists(const std::u16string& path) { return plat::PathExists(path); }

}  // namespace

// Clear also sets the starting values: recording on and the limits read from the profile.
OrvUndoBuffer::OrvUndoBuffer(OrvBase* ownerProject) : owner_(ownerProject) { Clear(); }

OrvUndoBuffer::~OrvUndoBuffer() { DeleteTempFiles(); }

void OrvUndoBuffer::DeleteTempFiles() {
  for (const std::u16string& path : tempFiles_) {
    plat::DeleteFile(path);
    // The name must leave the process-wide list too, or WritePictureFile would pass it over for
    // the rest of the run.
    ListedTempFiles().erase(path);
  }
  tempFiles_.clear();
}

void OrvUndoBuffer::ReadLimits() {
  const int64_t megabytes = QyGetProfileInt(u"SystemEnvMgr", u"UndoVecSize", 16);
  const int64_t bytes = megabytes * 1048576;
  // Offsets in the buffer are 32-bit, so the limit is clamped: 16 megabytes give 16777216 bytes,
  // while 2048 would be one past the largest value and become 2147483647.
  byteLimit_ = static_cast<int32_t>(bytes > INT32_MAX ? INT32_MAX : (bytes < INT32_MIN ? INT32_MIN : bytes));
  stepLimit_ = QyGetProfileInt(u"SystemEnvMgr", u"UndoVecNum", 50);
}

void OrvUndoBuffer::Clear() {
  // The swap gives the memory back, which clear alone would not do.
  std::vector<uint8_t>().swap(data_);
  used_ = 0;
  // Recording starts again here after AppendRecord switched it off for lack of memory.
  enabled_ = 1;
  ReadLimits();
  steps_.clear();
  DeleteTempFiles();
}

// Drops at most the oldest step in one call. A buffer over its byte limit therefore shrinks by one
// step with each new push rather than at once.
void OrvUndoBuffer::Trim() {
  if (steps_.empty()) return;
  const bool overBytes = used_ > byteLimit_;
  // Reaching the limit is enough, because PushStep is about to add one: with a limit of 50, the 50
  // steps become 49 and then 50 again.
  const bool overSteps = static_cast<int64_t>(steps_.size()) >= stepLimit_;
  if (!overBytes && !overSteps) return;
  if (steps_.size() == 1) {
    used_ = 0;
    steps_.clear();
    return;
  }
  // Everything before the second step's start goes. Starts of 0, 300 and 700 with 1000 bytes used
  // become 0 and 400 with 700 used.
  const int32_t shift = steps_[1].Start;
  // Source and target may overlap, which memmove allows and memcpy does not.
  std::memmove(data_.data(), data_.data() + shift, static_cast<size_t>(used_ - shift));
  used_ -= shift;
  steps_.erase(steps_.begin());
  // The starts are offsets into the moved bytes, so each must shift with them.
  for (UndoInfo& step : steps_) step.Start -= shift;
}

int OrvUndoBuffer::PushStep(const char16_t* title) {
  if (!enabled_) return 0;
  // Trimming comes before the start is taken, since it can lower used_.
  Trim();
  UndoInfo step;
  step.Start = used_;
  if (title != nullptr) step.Title = title;
  steps_.push_back(std::move(step));
  return 1;
}

int OrvUndoBuffer::DropTopStep() {
  if (steps_.empty()) return 0;
  steps_.pop_back();
  return 1;
}

int OrvUndoBuffer::GetTopTitle(std::u16string* title) const {
  if (steps_.empty()) return 0;
  if (title != nullptr) *title = steps_.back().Title;
  return 1;
}

// Index 0 is the oldest step. The pointer leads into the step vector and holds only until a step
// is added or removed.
const UndoInfo* OrvUndoBuffer::GetStep(int index) const {
  return index >= 0 && index < GetStepCount() ? &steps_[static_cast<size_t>(index)] : nullptr;
}

// Walks from header to header by the size stored in each: a record at 100 with size 64 puts the
// next at 164. The range is first cut to the used bytes.
std::vector<int32_t> OrvUndoBuffer::ListRecords(int32_t from, int32_t to) const {
  std::vector<int32_t> positions;
  if (from < 0) from = 0;
  if (to > used_) to = used_;
  for (int32_t at = from; at + kHeaderSize <= to;) {
    const int32_t size = GetI32(data_.data() + at + 20);
    // A size below the header's could keep the walk from advancing, and one past the end would
    // lead out of the range; either ends the list with the records found so far.
    if (size < kHeaderSize || at + size > to) break;
    positions.push_back(at);
    at += size;
  }
  return positions;
}

// Makes room for the whole record, by the size in its header, but copies only the header. The
// caller must then append exactly the remaining bytes, because the next record is found by that
// size.
int OrvUndoBuffer::AppendRecord(const uint8_t* header) {
  if (!enabled_) return 0;
  const int32_t size = GetI32(header + 20);
  if (size < kHeaderSize) return 0;
  const int64_t needed = static_cast<int64_t>(used_) + size;
  if (needed >= static_cast<int64_t>(data_.size())) {
    const int64_t wanted = needed + kGrowthSlack;
    try {
      // Positions are 32-bit, so a larger buffer is treated like a failed allocation and ends in
      // the same handler.
      if (wanted > INT32_MAX) throw std::bad_alloc();
      data_.resize(static_cast<size_t>(wanted));
    } catch (const std::bad_alloc&) {
      // From here on each save returns 0 until Clear, so the history does not go on with a record
      // missing from its middle.
      enabled_ = 0;
      return 0;
    }
  }
  std::memcpy(data_.data() + used_, header, kHeaderSize);
  used_ += kHeaderSize;
  return 1;
}

// Does not check for room: AppendRecord has reserved it for the full record. Null bytes write
// zeros, so the record still gets its promised length.
void OrvUndoBuffer::AppendPayload(const void* bytes, int32_t length) {
  if (length <= 0) return;
  if (bytes != nullptr)
    std::memcpy(data_.data() + used_, bytes, static_cast<size_t>(length));
  else
    std::memset(data_.data() + used_, 0, static_cast<size_t>(length));
  used_ += length;
}

// The header is six integers: kind at 0, object at 4, sub-kind at 8, number at 12, a zero at 16
// and the size of the whole record at 20. The size comes in as 64 bits so that callers can add up
// long lists without overflow; one that is too large is refused and recording stays on.
int OrvUndoBuffer::AppendHeader(int32_t kind, int32_t objectId, int32_t subKind, int32_t number, int64_t size) {
  if (size > INT32_MAX) return 0;
  uint8_t header[kHeaderSize];
  PutI32(header, kind);
  PutI32(header + 4, objectId);
  PutI32(header + 8, subKind);
  PutI32(header + 12, number);
  PutI32(header + 16, 0);
  PutI32(header + 20, static_cast<int32_t>(size));
  return AppendRecord(header);
}

// Records hold layer ids, not pointers, so a layer that is gone by the time of the restore is
// simply not found. With an owner set, layers of other projects are refused as well.
OrvLayer* OrvUndoBuffer::FindLayer(int layerId) const {
  OrvLayer* layer = OrvFindLayerById(layerId);
  if (layer == nullptr) return nullptr;
  if (owner_ != nullptr && layer->GetOwnerProject() != owner_) return nullptr;
  return layer;
}

namespace {

void AppendIntList(OrvUndoBuffer& buffer, const int32_t* list, int32_t count) {
  uint8_t bytes[4];
  for (int32_t i = 0; i < count; ++i) {
    // A missing list is written as zeros, which keeps the payload as long as the header says.
    PutI32(bytes, list ? list[i] : 0);
    buffer.AppendPayload(bytes, 4);
  }
}

int32_t ListLength(const void* list, int32_t count) { return list != nullptr && count > 0 ? count : 0; }

}  // namespace

int OrvUndoBuffer::SaveNode(int layerId, int node) {
  if (!enabled_) return 0;
  OrvLayer* layer = FindLayer(layerId);
  const OrvNodeRecord* record = layer ? layer->GetNode(node, 1) : nullptr;
  if (record == nullptr) return 0;
  // An invalid node is saved by its fixed part alone. A valid one with three arcs adds 12 bytes
  // for their numbers.
  const bool valid = record->Valid == 1;
  const int32_t arcs = valid ? ListLength(record->Arcs, record->ArcCount) : 0;
  // The stored size always covers the record's arc count when it is valid.
  const int32_t listed = valid ? std::max(0, record->ArcCount) : 0;
  if (!AppendHeader(kNode, layerId, 0, node, kHeaderSize + kNodeBytes + 4LL * listed)) return 0;
  uint8_t bytes[kNodeBytes] = {};
  record->StoreTo(bytes);
  AppendPayload(bytes, kNodeBytes);
  AppendIntList(*this, arcs ? record->Arcs : nullptr, listed);
  return 1;
}

// A valid arc's payload is the fixed part, 24 bytes for each vertex, a 4-byte length and the
// packed curve. An invalid arc has the fixed part only. RestoreRecord finds the curve by the same
// sums, so both must change together.
int OrvUndoBuffer::SaveArc(int layerId, int arc) {
  if (!enabled_ || arc < 1) return 0;
  OrvLayer* layer = FindLayer(layerId);
  const OrvArcRecord* record = layer ? layer->GetArc(arc, 1) : nullptr;
  if (record == nullptr) return 0;
  const bool valid = record->Valid == 1;
  const int32_t vertices = valid ? std::max(0, record->PointCount) : 0;
  // The arc's colour map (its curve definition) in packed form.
  std::vector<uint8_t> packed;
  if (valid)
    if (const OrvArcCurve* curve = layer->GetColorMap()->Find(arc)) {
      packed.resize(curve->StoredSize());
      // The first resize gives ToBuffer its room, the second cuts the vector to the length it
      // reports. This has to be done before the record's size is computed.
      packed.resize(curve->ToBuffer(packed.data()));
    }
  // Two vertices and a packed curve of 40 bytes add 48 + 4 + 40 = 92 bytes to the header and the
  // fixed part.
  const int64_t size =
      kHeaderSize + kArcBytes + (valid ? 24LL * vertices + 4 + static_cast<int64_t>(packed.size()) : 0);
  if (!AppendHeader(kArc, layerId, 0, arc, size)) return 0;
  uint8_t bytes[kArcBytes] = {};
  record->StoreTo(bytes);
  AppendPayload(bytes, kArcBytes);
  if (valid) {
    uint8_t vertex[24];
    for (int32_t i = 0; i < vertices; ++i) {
      for (int c = 0; c < 3; ++c) PutF64(vertex + 8 * c, record->AP ? record->AP[3 * i + c] : 0.0);
      AppendPayload(vertex, 24);
    }
    // The length is written even when it is 0, which tells the restore that the arc had no curve.
    uint8_t length[4] = {};
    PutI32(length, static_cast<int32_t>(packed.size()));
    AppendPayload(length, 4);
    if (!packed.empty()) AppendPayload(packed.data(), packed.size());
  }
  return 1;
}

int OrvUndoBuffer::SavePoint(int layerId, int point) {
  if (!enabled_) return 0;
  OrvLayer* layer = FindLayer(layerId);
  const OrvPointRecord* record = layer ? layer->GetPoint(point, 1) : nullptr;
  if (record == nullptr) return 0;
  if (!AppendHeader(kPoint, layerId, 0, point, kHeaderSize + kPointBytes)) return 0;
  uint8_t bytes[kPointBytes] = {};
  record->StoreTo(bytes);
  AppendPayload(bytes, kPointBytes);
  return 1;
}

int OrvUndoBuffer::SavePolygon(int layerId, int polygon) {
  if (!enabled_) return 0;
  OrvLayer* layer = FindLayer(layerId);
  const OrvPolygonRecord* record = layer ? layer->GetPolygon(polygon, 1) : nullptr;
  if (record == nullptr) return 0;
  const bool valid = record->Valid == 1;
  const int32_t boundary = valid ? std::max(0, record->BoundaryCount) : 0;
  // Polygon 0 keeps its children whatever its Valid says. RestoreRecord reads the list under the
  // same condition.
  const int32_t children = valid || polygon == 0 ? std::max(0, record->ChildCount) : 0;
  if (!AppendHeader(kPolygon, layerId, 0, polygon, kHeaderSize + kPolygonBytes + 4LL * (boundary + children)))
    return 0;
  uint8_t bytes[kPolygonBytes] = {};
  record->StoreTo(bytes);
  AppendPayload(bytes, kPolygonBytes);
  // Boundary first, then children: the restore skips the boundary by its count to reach the
  // children.
  AppendIntList(*this, record->PBA, boundary);
  AppendIntList(*this, record->PCH, children);
  return 1;
}

int OrvUndoBuffer::SaveElement(int layerId, int memberKind, int record) {
  if (!enabled_) return 0;
  OrvLayer* layer = FindLayer(layerId);
  const OrvUnionRecord* onion = layer ? layer->GetAuxRecord(memberKind, record, 1) : nullptr;
  if (onion == nullptr) return 0;
  const bool valid = onion->Valid == 1;
  const int32_t members = valid ? std::max(0, onion->MemberCount) : 0;
  // The member kind goes into the header's sub-kind, because a union is found by member kind and
  // number together.
  if (!AppendHeader(kElement, layerId, memberKind, record, kHeaderSize + kElementBytes + 4LL * members)) return 0;
  uint8_t bytes[kElementBytes] = {};
  onion->StoreTo(bytes);
  AppendPayload(bytes, kElementBytes);
  AppendIntList(*this, onion->Members, members);
  return 1;
}

int OrvUndoBuffer::SaveValues(int layerId, int kind, int record, const std::vector<int>* fields) {
  if (!enabled_) return 0;
  OrvLayer* layer = FindLayer(layerId);
  OrvDb* table = layer ? layer->GetKindDb(kind) : nullptr;
  uint8_t* set = table ? table->MakeValueSet(record, fields) : nullptr;
  if (set == nullptr) return 0;
  // The set carries its own length at offset 4. It is copied into the buffer as a whole and freed
  // below whether or not the record was stored.
  const int32_t length = GetI32(set + 4);
  // Setting a value stamps its record with the time of the change, so the
  // record's time goes with the values: a restore gives both back.
  const int stored =
      AppendHeader(kValues, layerId, kind, record, static_cast<int64_t>(kHeaderSize) + length + 4);
  if (stored) {
    AppendPayload(set, length);
    uint8_t time[4] = {};
    PutI32(time, layer->GetRecordTime(kind, record));
    AppendPayload(time, 4);
  }
  std::free(set);
  return stored;
}

namespace {

// Writes the picture's image under a free scratch name, "Orv<id>-<n>.pic" in
// the temporary folder with the first counter whose name is neither listed
// nor taken, and gives the name (empty when nothing could be written). The
// file is made only if it does not exist, so that another program using
// the same folder, another copy of this one among them, never shares a name.
std::u16string WritePictureFile(int pictureId, const void* bytes, size_t length) {
  const std::u16string folder = QyGetTempFolder();
  if (folder.empty()) return {};
  char name[64];
  for (int n = 1; n <= 9999; ++n) {
    // Picture 7 first tries "Orv00007-1.pic", then "Orv00007-2.pic" and so on.
    std::snprintf(name, sizeof name, "Orv%05u-%d.pic", static_cast<unsigned>(pictureId), n);
    std::u16string path = folder + plat::FromUtf8(name);
    // The look at the disk only saves a useless attempt; creating the file decides whether the
    // name was really free.
    if (ListedTempFiles().count(path) != 0 || FileExists(path)) continue;
    if (plat::WritePrivateFile(path, bytes, length)) return path;
    // Told by the error, not by looking again: the copy that took the name
    // meanwhile may have read its picture back and removed it already.
    if (plat::GetLastError() != EEXIST) return {};  // the folder refuses it
  }
  // Reached when all 9999 names were taken; the platform then picks a name.
  std::u16string path;
  if (plat::GetTempFileName(folder, u"pic", 0, &path) == 0) return {};
  // The platform made the file empty; the picture is written anew under it.
  plat::DeleteFile(path);
  return plat::WritePrivateFile(path, bytes, length) ? path : std::u16string();
}

}  // namespace

int OrvUndoBuffer::SavePicture(int pictureId) {
  if (!enabled_) return 0;
  OrvUndoPictureHost* host = OrvUndoPictureHostOf(owner_);
  OrvBase* picture = host ? host->FindUndoPicture(pictureId) : nullptr;
  // A picture that cannot be found does not exist yet, so the record says that it is being added
  // and undoing it removes the picture.
  if (picture == nullptr) return AddMarker(kPictureAdded, 0, pictureId);
  // The picture is written whole (its content inline, not by reference).
  const int modified = picture->IsModified();
  const int untitled = picture->IsUntitled();
  // The untitled mark is what makes SaveBinary put the content inline. It is set only for the
  // save.
  picture->SetUntitled(1);
  CMemFile image;
  int code = 0;
  bool written = false;
  try {
    written = picture->SaveBinary(&image, &code, nullptr) != 0;
  } catch (...) {
    written = false;
  }
  // Both marks go back whether the save succeeded, failed or threw. The modified mark goes last,
  // so a change made to it on the way does not last.
  picture->SetUntitled(untitled);
  picture->SetModified(modified);
  if (!written) return 0;
  const size_t length = static_cast<size_t>(image.GetLength());
  // Detach hands the memory over, so the length is read before it and the block is freed here once
  // the file is written.
  uint8_t* block = image.Detach();
  const std::u16string path = WritePictureFile(pictureId, block, length);
  std::free(block);
  if (path.empty()) return 0;
  // The file is listed before its record is appended. If the append fails, DeleteTempFiles still
  // finds and removes it.
  tempFiles_.push_back(path);
  ListedTempFiles().insert(path);
  // The path is stored without a terminator, two bytes a unit with the low byte first: 30 units
  // take 60 bytes. The reader gets its length from the record's size.
  if (!AppendHeader(kPicture, 0, 0, pictureId, kHeaderSize + 2LL * static_cast<int64_t>(path.size()))) return 0;
  for (char16_t unit : path) {
    uint8_t bytes[2] = {static_cast<uint8_t>(unit & 0xFF), static_cast<uint8_t>(unit >> 8)};
    AppendPayload(bytes, 2);
  }
  return 1;
}

// Reading uses the scratch file up: it is deleted and its name freed whether or not the picture
// loads, so a picture record can be restored just once. The caller owns the picture it gets.
OrvBase* OrvUndoBuffer::ReadPictureFile(const std::u16string& path) {
  OrvUndoPictureHost* host = OrvUndoPictureHostOf(owner_);
  if (host == nullptr) return nullptr;
  QyFile* file = QyOpenLocalMemFile(path);
  if (file == nullptr) return nullptr;
  OrvBase* picture = host->NewUndoPicture();
  int loaded = 0;
  if (picture != nullptr) {
    int code = 0;
    try {
      loaded = picture->LoadBinary(file, &code, nullptr);
    } catch (...) {
      loaded = 0;
    }
  }
  delete file;
  plat::DeleteFile(path);
  // The name is free again once no list holds it.
  tempFiles_.erase(std::remove(tempFiles_.begin(), tempFiles_.end(), path), tempFiles_.end());
  ListedTempFiles().erase(path);
  if (!loaded) {
    delete picture;
    return nullptr;
  }
  // The picture must not keep the path of a scratch file that has just been deleted.
  picture->SetPathName(u"");
  return picture;
}

// A marker is a header without payload. To undo an addition the number is enough, since there is
// no earlier state to bring back.
int OrvUndoBuffer::AddMarker(int kind, int objectId, int number) {
  if (!enabled_) return 0;
  return AppendHeader(kind, objectId, 0, number, kHeaderSize);
}

int OrvUndoBuffer::MarkElementAdded(int layerId, int memberKind, int record) {
  if (!enabled_) return 0;
  return AppendHeader(kElementAdded, layerId, memberKind, record, kHeaderSize);
}

namespace {
OrvUndoElementMover g_elementMover = nullptr;
}  // namespace

OrvUndoElementMover OrvUndoSetElementMover(OrvUndoElementMover mover) {
  // The mover is shared by all buffers of the process. The former one is returned so that the
  // caller can put it back.
  const OrvUndoElementMover before = g_elementMover;
  g_elementMover = mover;
  return before;
}

int OrvUndoBuffer::SaveElementMove(int objectId, int from, int to) {
  if (!enabled_) return 0;
  // The destination stands in the sub-kind's place and the source in the number's;
  // RestoreElementMove reads them in that order.
  return AppendHeader(kElementMove, objectId, to, from, kHeaderSize);
}

int OrvUndoBuffer::RestoreElementMove(const uint8_t* record, OrvUndoBuffer* other) {
  const int32_t objectId = GetI32(record + 4);
  const int32_t to = GetI32(record + 8);
  const int32_t from = GetI32(record + 12);
  if (g_elementMover == nullptr || !g_elementMover(objectId, to, from)) return 0;
  // A move is undone by the opposite move, so the counter-record only swaps the ends and can be
  // written after success. For a move from 2 to 5, undo calls the mover with 5 and 2, and redo
  // with 2 and 5.
  if (other != nullptr) other->SaveElementMove(objectId, to, from);
  return 1;
}

// Returns how many records were restored. The other buffer must be a different one, because this
// one's bytes are being read while the counter-records are appended.
int OrvUndoBuffer::ApplyTopStep(OrvUndoBuffer* other) {
  if (!enabled_ || steps_.empty()) return 0;
  const UndoInfo step = steps_.back();
  const std::vector<int32_t> records = ListRecords(step.Start, used_);
  // A step without records is dropped with no effect, and nothing is pushed to the other buffer.
  if (records.empty()) {
    steps_.pop_back();
    return 0;
  }
  const bool pushed = other != nullptr && other->PushStep(step.Title.c_str());
  OrvUndoBuffer* counter = pushed ? other : nullptr;
  int restored = 0;
  // Going backwards matters when a record was saved twice in a step: the older state is applied
  // last and stays. The counter-records are written in reverse too, so applying them brings back
  // the original order.
  for (size_t i = records.size(); i-- > 0;) restored += RestoreRecord(data_.data() + records[i], counter);
  // The bytes are given up only now, after the last record has been read from them.
  used_ = step.Start;
  steps_.pop_back();
  // When nothing could be restored, the step just pushed is taken back, so the other buffer offers
  // no step without effect.
  if (restored == 0 && pushed) other->DropTopStep();
  return restored;
}

// The layer cases keep one order: check the target and size, save the present state to the other
// buffer, free the present lists, load the fixed part and rebuild the lists from the payload.
// Saving after the free would record lists that are gone.
int OrvUndoBuffer::RestoreRecord(const uint8_t* record, OrvUndoBuffer* other) {
  const int32_t kind = GetI32(record);
  const int32_t layerId = GetI32(record + 4);
  const int32_t subKind = GetI32(record + 8);
  const int32_t number = GetI32(record + 12);
  const int32_t size = GetI32(record + 20);
  const uint8_t* payload = record + kHeaderSize;
  // These four kinds have methods of their own and leave before the common layer lookup; pictures
  // and element moves need no layer at all.
  if (kind == kValues) return RestoreValues(record, other);
  if (kind == kPicture) return RestorePicture(record, other);
  if (kind == kPictureAdded) return RemoveAddedPicture(record, other);
  if (kind == kElementMove) return RestoreElementMove(record, other);
  OrvLayer* layer = FindLayer(layerId);
  if (layer == nullptr) return 0;

  // Element records beyond the layer's present count are passed over.
  const int elementKind = kind == kNode || kind == kNodeAdded   ? kOrvKindNode
                          : kind == kArc || kind == kArcAdded   ? kOrvKindArc
                          : kind == kPoint                      ? kOrvKindPoint
                          : kind == kPolygon                    ? kOrvKindPolygon
                                                                : 0;
  if (elementKind != 0 && number > layer->GetCount(elementKind, 1)) return 0;

  switch (kind) {
    case kNode: {
      OrvNodeRecord* node = layer->GetNode(number, 1);
      if (node == nullptr || size < kHeaderSize + kNodeBytes) return 0;
      if (other) other->SaveNode(layerId, number);
      if (node->Valid == 1) layer->FreeVertexBuffer(node->Arcs);
      node->LoadFrom(payload);
      // The count comes from the fixed part just loaded, and the pointer is always set anew, so no
      // address from the time of saving is used.
      node->Arcs = node->Valid == 1 ? CopyIntList(payload + kNodeBytes, node->ArcCount) : nullptr;
      break;
    }
    case kArc: {
      OrvArcRecord* arc = layer->GetArc(number, 1);
      if (arc == nullptr || size < kHeaderSize + kArcBytes) return 0;
      if (other) other->SaveArc(layerId, number);
      if (arc->Valid == 1) layer->FreeVertexBuffer(arc->AP);
      arc->LoadFrom(payload);
      // Cleared first, so that an arc without vertices, or a failed allocation, is left with null.
      arc->AP = nullptr;
      if (arc->Valid == 1 && arc->PointCount > 0) {
        const int32_t count = arc->PointCount;
        arc->AP = static_cast<double*>(std::malloc(static_cast<size_t>(count) * 24));
        if (arc->AP != nullptr)
          for (int32_t i = 0; i < 3 * count; ++i) arc->AP[i] = GetF64(payload + kArcBytes + 8 * i);
      }
      if (arc->Valid == 1) {
        // The recorded colour map replaces the arc's present one; without one
        // the arc keeps what it has.
        const int64_t at = kArcBytes + 24LL * std::max(0, arc->PointCount);
        const int64_t payloadSize = size - kHeaderSize;
        // With two vertices the length stands 48 bytes after the fixed part. It is read only if
        // its 4 bytes lie inside the record; otherwise the arc counts as having no recorded curve.
        const int32_t length = at + 4 <= payloadSize ? GetI32(payload + at) : 0;
        OrvArcCurve curve;
        if (length > 0 && at + 4 + length <= payloadSize &&
            curve.FromBuffer(payload + at + 4, static_cast<size_t>(length)))
          layer->GetColorMap()->Add(curve.SetArcNumber(number));
      }
      break;
    }
    case kPoint: {
      OrvPointRecord* point = layer->GetPoint(number, 1);
      if (point == nullptr || size < kHeaderSize + kPointBytes) return 0;
      if (other) other->SavePoint(layerId, number);
      point->LoadFrom(payload);
      break;
    }
    case kPolygon: {
      OrvPolygonRecord* polygon = layer->GetPolygon(number, 1);
      if (polygon == nullptr || size < kHeaderSize + kPolygonBytes) return 0;
      if (other) other->SavePolygon(layerId, number);
      // A dropped polygon may still own its lists (the island rebuild drops
      // degenerate ones without releasing them); records without lists hold
      // null pointers.
      layer->FreeVertexBuffer(polygon->PBA);
      layer->FreeVertexBuffer(polygon->PCH);
      polygon->LoadFrom(payload);
      polygon->PBA = polygon->PCH = nullptr;
      const bool valid = polygon->Valid == 1;
      const uint8_t* lists = payload + kPolygonBytes;
      if (valid) {
        polygon->PBA = CopyIntList(lists, polygon->BoundaryCount);
        // Moves past the boundary to the children: five boundary entries are 20 bytes.
        lists += 4 * std::max(0, polygon->BoundaryCount);
      }
      if (valid || number == 0) polygon->PCH = CopyIntList(lists, polygon->ChildCount);
      // A restored polygon is listed again by its parent. The universe
      // polygon is nobody's child, so it is never listed in its own list.
      const int parentNumber = polygon->PAR;
      // The parent's number is checked against the present count first, because the layer may have
      // changed since the record was made.
      if (valid && parentNumber >= 0 && parentNumber <= layer->GetCount(kOrvKindPolygon, 1) &&
          parentNumber != number) {
        OrvPolygonRecord* parent = layer->GetPolygon(parentNumber, 1);
        if (parent != nullptr && (parentNumber == 0 || parent->Valid == 1)) {
          // The parent may have been restored with its list already complete, so the number is
          // added only if it is not there, which avoids listing a child twice.
          bool listed = false;
          for (int32_t c = 0; parent->PCH != nullptr && c < parent->ChildCount; ++c)
            listed = listed || parent->PCH[c] == number;
          if (!listed) {
            const int32_t count = std::max(0, parent->ChildCount);
            void* grown = layer->ReallocVertexBuffer(parent->PCH, sizeof(int32_t) * count,
                                                     sizeof(int32_t) * (count + 1));
            if (grown != nullptr) {
              parent->PCH = static_cast<int32_t*>(grown);
              parent->PCH[count] = number;
              // The list and its count change only after the larger list was obtained; otherwise
              // the parent stays as it is.
              parent->ChildCount = count + 1;
            }
          }
        }
      }
      break;
    }
    case kElement: {
      OrvUnionRecord* onion = layer->GetAuxRecord(subKind, number, 1);
      if (onion == nullptr || size < kHeaderSize + kElementBytes) return 0;
      if (other) other->SaveElement(layerId, subKind, number);
      if (onion->Valid == 1) layer->FreeVertexBuffer(onion->Members);
      onion->LoadFrom(payload);
      onion->Members = onion->Valid == 1 ? CopyIntList(payload + kElementBytes, onion->MemberCount) : nullptr;
      break;
    }
    case kNodeAdded: {
      OrvNodeRecord* node = layer->GetNode(number, 1);
      // The counter-record is a full kNode record with the arc list, so redo brings the node back
      // from it. It must be taken before the list is freed.
      if (other) other->SaveNode(layerId, number);
      if (node != nullptr) {
        layer->FreeVertexBuffer(node->Arcs);
        node->Arcs = nullptr;
        // The node is only marked invalid. Its slot stays, and the numbers of the other nodes do
        // not shift.
        node->Valid = 0;
        node->ArcCount = 0;
      }
      break;
    }
    case kArcAdded: {
      OrvArcRecord* arc = layer->GetArc(number, 1);
      if (other) other->SaveArc(layerId, number);
      if (arc != nullptr) {
        layer->FreeVertexBuffer(arc->AP);
        arc->AP = nullptr;
        arc->Valid = 0;
        arc->PointCount = 0;
        // The curve is kept apart from the arc record, so it has to be removed separately. SaveArc
        // has already packed it for the other buffer.
        layer->GetColorMap()->Remove(number);
      }
      break;
    }
    case kElementAdded: {
      if (other) other->SaveElement(layerId, subKind, number);
      OrvUnionRecord* onion = layer->GetAuxRecord(subKind, number, 1);
      if (onion != nullptr) {
        layer->FreeVertexBuffer(onion->Members);
        onion->Members = nullptr;
        onion->Valid = 0;
        onion->MemberCount = 0;
      }
      break;
    }
    default:
      // An unknown kind changes nothing and does not mark the layer modified.
      return 0;
  }
  layer->SetModified(1);
  return 1;
}

int OrvUndoBuffer::RestoreValues(const uint8_t* record, OrvUndoBuffer* other) {
  const int32_t layerId = GetI32(record + 4);
  const int32_t kind = GetI32(record + 8);
  const int32_t number = GetI32(record + 12);
  const int32_t size = GetI32(record + 20);
  const uint8_t* set = record + kHeaderSize;
  // The set begins with 16 bytes: its length at 4, the record number at 8 and the count of entries
  // at 12. Anything shorter cannot be read.
  if (size < kHeaderSize + 16) return 0;
  OrvLayer* layer = OrvFindLayerById(layerId);
  OrvDb* table = layer ? layer->GetKindDb(kind) : nullptr;
  // The number inside the set must agree with the header's, or the values would go to another
  // record.
  if (table == nullptr || GetI32(set + 8) != number) return 0;
  if (other != nullptr) {
    // The counter-record holds the fields the set lists.
    std::vector<int> fields;
    const int32_t total = std::min(GetI32(set + 4), size - kHeaderSize);
    const int32_t count = GetI32(set + 12);
    // Each entry is a field number, a length and that many bytes. Entries of 4 and 10 bytes start
    // at 16 and 28, and the walk ends at 46.
    for (int32_t e = 0, at = 16; e < count && at + 8 <= total; ++e) {
      fields.push_back(GetI32(set + at));
      at += 8 + std::max(0, GetI32(set + at + 4));
    }
    // Saved before the set is applied, while the table still holds the present values.
    other->SaveValues(layerId, kind, number, &fields);
  }
  if (!table->ApplyValueSet(number, set)) return 0;
  const int32_t setLength = GetI32(set + 4);
  if (setLength >= 16 && static_cast<int64_t>(kHeaderSize) + setLength + 4 <= size) {
    const int32_t time = GetI32(set + setLength);
    // Applied after the values, because setting them stamps the record with the current time. A
    // stored time of 0 leaves that stamp in place.
    if (time != 0) layer->StampRecord(kind, number, time);
  }
  table->SetModified(1);
  layer->SetModified(1);
  return 1;
}

int OrvUndoBuffer::RestorePicture(const uint8_t* record, OrvUndoBuffer* other) {
  const int32_t pictureId = GetI32(record + 12);
  const int32_t size = GetI32(record + 20);
  if (size < kHeaderSize + 1) return 0;
  OrvUndoPictureHost* host = OrvUndoPictureHostOf(owner_);
  if (host == nullptr) return 0;
  std::u16string path(static_cast<size_t>(size - kHeaderSize) / 2, u'\0');
  for (size_t i = 0; i < path.size(); ++i) path[i] = static_cast<char16_t>(GetU16(record + kHeaderSize + 2 * i));
  // The saved picture is loaded before anything else is touched, so an unreadable file leaves the
  // present picture and the other buffer as they were.
  OrvBase* picture = ReadPictureFile(path);
  if (picture == nullptr) return 0;
  // The present picture has to be saved before the host replaces it.
  if (other != nullptr) other->SavePicture(pictureId);
  host->RestorePicture(pictureId, picture);
  return 1;
}

int OrvUndoBuffer::RemoveAddedPicture(const uint8_t* record, OrvUndoBuffer* other) {
  const int32_t pictureId = GetI32(record + 12);
  OrvUndoPictureHost* host = OrvUndoPictureHostOf(owner_);
  // The search goes beyond the owner's own pictures, so an added picture is also found when
  // another project holds it.
  OrvBase* picture = host ? host->FindAnyUndoPicture(pictureId) : nullptr;
  if (picture == nullptr) return 0;
  // The picture is written to a scratch file before it is dropped, so redo can bring it back.
  if (other != nullptr) other->SavePicture(pictureId);
  // The picture goes from the project that holds it: most often the owner.
  if (host->FindUndoPicture(pictureId) == picture) host->DropUndoPicture(pictureId);
  else if (OrvUndoPictureHost* holder = OrvUndoPictureHostOf(picture->GetOwnerProject()))
    holder->DropUndoPicture(pictureId);
  return 1;
}
