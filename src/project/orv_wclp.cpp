/*
 * Loads a point-cloud layer from its index file and point file, fills one by insertion, and stores
 * the layer's block head. LoadIndex opens both files, installs the point store and lets ReadIndex
 * build the main quadtree and the sub-clouds; the index counts as loaded only when that succeeds.
 * For a layer built in memory, MakeMainRoot must come before AddPoints or AddPoint, which
 * otherwise return 0. LoadBinary and SaveBinary handle only the head with its title, not the trees
 * or points.
 */
#include "project/orv_wclp.h"

#include <cstring>
#include <memory>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "foundation/qy_open_mem_file.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "project/orv_wclp_point_store.h"

namespace {

constexpr int kTitleText = 1;

// The layer record of the index file, after the block-file header.
constexpr int32_t kLayerRecordSize = 1096;
constexpr int kLayerRootValueAt = 16;
constexpr int kLayerBoundsAt = 24;
constexpr int kLayerDirectoryAt = 328;
enum LayerEntry { kTitleEntry = 0, kCoordEntry = 1, kMainTreeEntry = 2, kSubCloudEntry = 3 };

// A sub-cloud record.
constexpr unsigned kSubCloudRecordSize = 304;
constexpr int kSubFlagValueAt = 4;
constexpr int kSubRootValueAt = 8;
constexpr int kSubRealValueAt = 16;
// The 8-byte node offset fills the record's last bytes, 296 to 303 of 304.
constexpr int kSubNodeOffsetAt = 296;

// Seeks to base + offset when that lies inside the file.
bool SeekInsideIndex(CFile* file, int64_t base, int64_t offset) {
  if (offset < 0) return false;
  // The sum is unsigned so that an overflow wraps below base and is caught by the next test. An
  // offset to the exact end of the file passes, and the read that follows then comes up short.
  const uint64_t at = static_cast<uint64_t>(base) + static_cast<uint64_t>(offset);
  if (at < static_cast<uint64_t>(base) || at > file->GetLength()) return false;
  file->Seek(static_cast<int64_t>(at), CFile::begin);
  return true;
}

}  // namespace

const OrvRuntimeClass OrvWClp::kRuntimeClass = {"OrvWClp", &OrvWClp::CreateObject};

OrvWClp::OrvWClp() : m_head(std::make_unique<OrvBlockHeader>(kOrvKindPointCloudIndex)) {
  CoordBlock& block = Block();
  block.Type = 1;
  block.JGD = 1;
  Recompute();
  const double* c = m_clipBox;
  // The box lists minimum and maximum per axis, x first. Corners 0 to 3 lie at minimum z and 4 to
  // 7 repeat their x and y at maximum z: corner 0 is (-1.1, -1.1, 0.01), corner 6 is (1.1, 1.1,
  // 10).
  const double corners[8][3] = {{c[0], c[2], c[4]}, {c[0], c[3], c[4]}, {c[1], c[3], c[4]}, {c[1], c[2], c[4]},
                                {c[0], c[2], c[5]}, {c[0], c[3], c[5]}, {c[1], c[3], c[5]}, {c[1], c[2], c[5]}};
  std::memcpy(m_clipCorners, corners, sizeof m_clipCorners);
}

OrvWClp::~OrvWClp() {
  // The store goes first, so GetPointStore() already answers null while the nodes are destroyed.
  m_store.reset();
  m_mainRoot.reset();
  m_subRoots.clear();
}

const OrvRuntimeClass* OrvWClp::GetRuntimeClass() const { return &kRuntimeClass; }

std::u16string OrvWClp::PointPathOf(const std::u16string& indexPath) { return indexPath + u".cps"; }

int OrvWClp::LoadIndex(const std::u16string& path, int flags) {
  (void)flags;
  m_indexLoaded = false;
  if (path.empty()) return -1;
  std::unique_ptr<CFile> index(QyOpenMemFile(path));
  if (!index) return -1;
  // Both files are opened before anything is replaced, so a return of -1 keeps the earlier trees
  // and store, though the layer no longer counts as loaded.
  std::unique_ptr<OrvWClpPointStore> store = OrvWClpPointStore::Open(PointPathOf(path));
  if (!store) return -1;
  m_mainRoot.reset();
  m_subRoots.clear();
  // The new store must be in place before ReadIndex, because reading a node checks its leaf block
  // against the point file.
  m_store = std::move(store);
  int result = 0;
  try {
    result = ReadIndex(index.get());
  } catch (const CException&) {
    result = 0;
  }
  if (result != 1) {
    m_mainRoot.reset();
    m_subRoots.clear();
    m_store.reset();
    return 0;
  }
  m_indexLoaded = true;
  SetPathName(path.c_str());
  return 1;
}

int OrvWClp::ReadIndex(CFile* index) {
  // Directory and node offsets count from here, not from the start of the file, so an index may
  // begin at any position.
  const int64_t base = static_cast<int64_t>(index->GetPosition());
  OrvBlockHeader head;
  int code = 0;
  if (!head.ReadFrom(index, &code)) return 0;
  if (head.GetKind() != kOrvKindPointCloudIndex || head.GetVersion() < OrvBlockHeader::kVersion) return 0;
  uint8_t record[kLayerRecordSize];
  if (index->Read(record, kLayerRecordSize) != static_cast<unsigned>(kLayerRecordSize)) return 0;
  if (orv_le::GetI32(record) != kLayerRecordSize) return 0;
  for (int i = 0; i < 6; ++i) m_cloudBounds[i] = orv_le::GetF64(record + kLayerBoundsAt + 8 * i);
  OrvBlockEntry entries[4];
  for (int i = 0; i < 4; ++i) entries[i].LoadFrom(record + kLayerDirectoryAt + OrvBlockEntry::kSize * i);

  std::u16string title;
  const OrvBlockEntry& titleEntry = entries[kTitleEntry];
  if (titleEntry.count != 0 && titleEntry.length != 0) OrvBlockReadString(index, &titleEntry, &title, base, 0);
  OrvBase::SetTitle(title.c_str());

  const OrvBlockEntry& coordEntry = entries[kCoordEntry];
  // A block of another length, outside the file or cut short is passed over, and the layer keeps
  // the coordinate system it had.
  if (coordEntry.length == kCoordBlockSize && SeekInsideIndex(index, base, coordEntry.offset)) {
    CoordBlock block;
    if (index->Read(&block, kCoordBlockSize) == static_cast<unsigned>(kCoordBlockSize)) SetBlock(block);
  }

  const OrvBlockEntry& mainEntry = entries[kMainTreeEntry];
  if (mainEntry.count > 0) {
    auto root = std::make_unique<RootNode>(this);
    root->rootValue = orv_le::GetI64(record + kLayerRootValueAt);
    // A main tree that cannot be read rejects the whole index, whereas a bad sub-cloud only ends
    // the list and keeps those before it.
    if (!SeekInsideIndex(index, base, mainEntry.offset) || root->Read(index) != 1) return 0;
    m_mainRoot = std::move(root);
  }

  const OrvBlockEntry& subEntry = entries[kSubCloudEntry];
  for (int32_t i = 0; i < subEntry.count; ++i) {
    // A table that runs past the file ends where it does, as a sub-cloud
    // that fails to read.
    const int64_t at = subEntry.offset + static_cast<int64_t>(i) * kSubCloudRecordSize;
    uint8_t sub[kSubCloudRecordSize];
    // Each record is sought afresh, as reading the previous tree moved the file position. With a
    // table offset of 5000, record 2 lies at 5000 + 2 * 304 = 5608.
    if (subEntry.offset < 0 || !SeekInsideIndex(index, base, at) || index->Read(sub, kSubCloudRecordSize) != kSubCloudRecordSize)
      break;
    auto root = std::make_unique<RootNode>(this);
    root->rootFlagValue = orv_le::GetI32(sub + kSubFlagValueAt);
    root->rootValue = orv_le::GetI64(sub + kSubRootValueAt);
    root->rootRealValue = orv_le::GetF64(sub + kSubRealValueAt);
    if (!SeekInsideIndex(index, base, orv_le::GetI64(sub + kSubNodeOffsetAt)) || root->Read(index) != 1) break;
    m_subRoots.push_back(std::move(root));
  }
  return 1;
}

OrvWClp::RootNode* OrvWClp::MakeMainRoot(const double bounds[6]) {
  m_mainRoot = std::make_unique<RootNode>(this);
  m_mainRoot->SetBounds(bounds);
  return m_mainRoot.get();
}

// Leaves hold offsets into the store, so call this before inserting points, not after.
void OrvWClp::MakeEmptyPointStore() { m_store = std::make_unique<OrvWClpPointStore>(); }

int OrvWClp::AddPoints(std::vector<Point>& points) {
  return m_mainRoot ? m_mainRoot->InsertPoints(points) : 0;
}

int OrvWClp::AddPoint(const Point& point) { return m_mainRoot ? m_mainRoot->InsertPoint(point) : 0; }

void OrvWClp::SetWriteProgress(ProgressReceiver receiver, int64_t pointsToWrite) {
  m_progress = std::move(receiver);
  m_pointsToWrite = pointsToWrite;
  // Each run counts from zero, but the cancel flag stays as it was.
  m_pointsWritten = 0;
  m_lastReported = 0;
  m_skippedReports = 0;
}

void OrvWClp::ReportWritten(int64_t count) {
  m_pointsWritten += count;
  if (!m_progress) return;
  ++m_skippedReports;
  const double share = m_pointsToWrite != 0
                           ? static_cast<double>(m_pointsWritten - m_lastReported) / static_cast<double>(m_pointsToWrite)
                           : 0.0;
  // Reports once more than 0.5 percent of the total has been added since the last report, or on
  // the 26th call without one. With 100000 points to write, 500 new points stay silent and 501
  // report. With a total of 0 only the call count triggers a report.
  if (share > 0.005 || share < -0.005 || m_skippedReports > 25) {
    const int answer = m_progress(m_pointsWritten, m_pointsToWrite);
    m_lastReported = m_pointsWritten;
    m_skippedReports = 0;
    if (answer != 0) SetCancel(1);
  }
}

int OrvWClp::LoadBinary(CFile* file, int* code, QyProgress*) {
  auto head = std::make_unique<OrvBlockHeader>();
  int error = 0;
  // The head is read aside and replaces m_head only when accepted, so a failed load leaves the
  // layer unchanged. A null file or a wrong kind gives kOrvErrorNotProject unless the reader set
  // its own code.
  if (!file || !head->ReadFrom(file, &error) || head->GetKind() != kOrvKindPointCloudIndex) {
    if (code) *code = error ? error : kOrvErrorNotProject;
    return 0;
  }
  m_head = std::move(head);
  OrvBase::SetTitle(m_head->GetText(kTitleText).c_str());
  return 1;
}

int OrvWClp::SaveBinary(CFile* file, int* code, QyProgress*) {
  if (!file) return 0;
  m_head->SetKind(kOrvKindPointCloudIndex);
  // An older version is raised, while a newer one read from a file is kept.
  if (m_head->GetVersion() < OrvBlockHeader::kVersion) m_head->SetVersion(OrvBlockHeader::kVersion);
  m_head->SetText(kTitleText, GetTitle());
  if (m_head->WriteTo(file)) return 1;
  if (code) *code = kOrvErrorWriteException;
  return 0;
}
