/*
 * Checks how a folder tree is written to a file and read back in two passes, one for the folders
 * with their titles and counts, one for their attribute objects. Small helpers build the expected
 * byte images by hand, so the layout is compared without relying on the code under test. The tree
 * pass creates the subfolders and fills them from a queue of already loaded members. The object
 * pass creates no folders, so it has to run on a tree that already has the subfolder counts it was
 * written with. Further tests feed short, damaged, huge, very deep and older eight-bit images, and
 * check that attribute objects are made only on use.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "../core/core_test_util.h"
#include "../support/peak_memory.h"
#include "folder_test_items.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"

using core_test::Bytes;
using folder_test::PlainItem;

namespace {

using Folder = OrvFolder<PlainItem>;

// Appends the low byte of each UTF-16 unit before the high one, whatever the byte order of the
// machine: u"A" becomes 41 00. No terminator is added, so a reader depends on the length written
// earlier.
Bytes& Units(Bytes& bytes, const std::u16string& text) {
  for (char16_t c : text) bytes.U8(static_cast<uint8_t>(c)).U8(static_cast<uint8_t>(c >> 8));
  return bytes;
}

// The record is five int32 values and 44 zero bytes, 20 + 44 = 64, which is also its first value.
// The title follows outside those 64 bytes and its length counts UTF-16 units, not bytes: "Root"
// is stored as 4 and takes 8 bytes.
Bytes& TreeRecord(Bytes& bytes, int subfolders, int items, const std::u16string& title) {
  bytes.I32(64).I32(subfolders).I32(items).I32(static_cast<int64_t>(title.size())).I32(1).Zeros(44);
  return Units(bytes, title);
}

// The attribute object's block as PlainItem writes it.
Bytes& Attribute(Bytes& bytes, const std::u16string& title) {
  // Takes 8 + 2 * length bytes, 16 for "Root" and 8 for an empty title. The distances in the
  // object pass depend on this size.
  bytes.I32(folder_test::kItemTag).I32(static_cast<int64_t>(title.size()));
  return Units(bytes, title);
}

// Reads from byte 0 wherever the file stood, and leaves the position at the end of what it read.
std::vector<uint8_t> Contents(QyMemFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// Cutting the length to 0 first keeps the tail of a longer earlier image from staying behind a
// shorter one. The last seek is needed because writing leaves the position at the end, where a
// load would find nothing.
void Load(QyMemFile& file, const std::vector<uint8_t>& bytes) {
  file.SetLength(0);
  file.SeekToBegin();
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.SeekToBegin();
}

// Root "Root" (2 items) with subfolders "A" (no items, holding "N" with one
// item) and "" (3 items).
struct SampleTree {
  Folder root;
  Folder* a;
  Folder* n;
  Folder* second;
  // AddSubfolder answers an id, which GetSubfolder turns into the folder; GetSubfolderAt, used by
  // the tests, takes a position instead. The kept pointers belong to folders inside root and are
  // valid only as long as it is.
  SampleTree() {
    root.SetTitle(u"Root");
    a = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
    a->SetTitle(u"A");
    n = a->GetSubfolder(a->AddSubfolder(nullptr), 0);
    n->SetTitle(u"N");
    second = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
    root.AddItem(new PlainItem(u"r1"));
    root.AddItem(new PlainItem(u"r2"));
    n->AddItem(new PlainItem(u"n1"));
    for (const char16_t* title : {u"s1", u"s2", u"s3"}) second->AddItem(new PlainItem(title));
  }
};

// Each folder is followed by its whole subtree before its next sibling, so N stands between A and
// the untitled folder. Four records and six title units make 4 * 64 + 6 * 2 = 268 bytes.
std::vector<uint8_t> ExpectedTreePass() {
  Bytes bytes;
  TreeRecord(bytes, 2, 2, u"Root");
  TreeRecord(bytes, 1, 0, u"A");
  TreeRecord(bytes, 0, 1, u"N");
  TreeRecord(bytes, 0, 3, u"");
  return bytes.data;
}

// After a folder's record and attribute block comes one int32 per subfolder, the distance from the
// start of the folder's own block to that subfolder's block. For Root, 64 + 16 + 2 * 4 = 88 is
// where A starts. A takes 64 + 10 + 4 = 78 bytes before N, and N takes 74, so the second subfolder
// starts at 88 + 78 + 74 = 240.
std::vector<uint8_t> ExpectedObjectPass() {
  Bytes bytes;
  bytes.I32(64).I32(2).Zeros(56);
  Attribute(bytes, u"Root").I32(88).I32(240);
  bytes.I32(64).I32(1).Zeros(56);
  Attribute(bytes, u"A").I32(78);
  bytes.I32(64).I32(0).Zeros(56);
  Attribute(bytes, u"N");
  bytes.I32(64).I32(0).Zeros(56);
  Attribute(bytes, u"");
  return bytes.data;
}

// The building of the sample sets titles and adds members, so the flags checked at the end are
// those left after the save. A is checked too, since the save has to clear more than the root.
TEST(FolderBlockTest, TreePassIsWrittenInPreOrderAndClearsModified) {
  SampleTree tree;
  QyMemFile file;
  EXPECT_EQ(tree.root.SaveTree(&file), 1);
  EXPECT_EQ(Contents(file), ExpectedTreePass());
  EXPECT_EQ(tree.root.GetModifiedFlag(), 0);
  EXPECT_EQ(tree.a->GetModifiedFlag(), 0);
}

TEST(FolderBlockTest, ObjectPassHoldsAttributeObjectsAndDistances) {
  SampleTree tree;
  QyMemFile file;
  file.Write("pre", 3);  // the distances count from each block's own start
  std::vector<uint8_t> expected = {'p', 'r', 'e'};
  const std::vector<uint8_t> pass = ExpectedObjectPass();
  expected.insert(expected.end(), pass.begin(), pass.end());
  EXPECT_EQ(tree.root.SaveObjects(&file), 1);
  EXPECT_EQ(Contents(file), expected);
  EXPECT_EQ(file.GetPosition(), expected.size());
}

TEST(FolderBlockTest, EmptyRootWritesBareRecords) {
  Folder root;
  QyMemFile file;
  root.SaveTree(&file);
  root.SaveObjects(&file);
  Bytes expected;
  TreeRecord(expected, 0, 0, u"");
  expected.I32(64).I32(0).Zeros(56);
  Attribute(expected, u"");
  EXPECT_EQ(Contents(file), expected.data);

  // Without an attribute object the second pass is the record alone.
  Folder bare(kOrvFolderNoAttributeObject);
  // The 8 bytes of an empty attribute block are absent as well, which leaves exactly the 64-byte
  // record.
  QyMemFile other;
  bare.SaveObjects(&other);
  EXPECT_EQ(other.GetLength(), 64u);
}

TEST(FolderBlockTest, TreePassHandsQueuedMembersOutInTreeOrder) {
  QyMemFile file;
  Load(file, ExpectedTreePass());
  std::vector<PlainItem*> queue;
  for (int i = 0; i < 7; ++i) queue.push_back(new PlainItem(u"m"));
  std::vector<PlainItem*> members = queue;
  queue[3] = nullptr;  // a member that did not load takes its place
  Folder root;
  // Root takes members 0 and 1, A none, N member 2, and the last folder 3, 4 and 5. The null at 3
  // uses up one of its three places without becoming an item, so it ends with two and member 6
  // stays queued. Members 3 and 6 are held by no folder, which is why the test deletes them
  // itself.
  ASSERT_EQ(root.LoadTree(&file, queue), 1);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0], members[6]);
  delete members[3];
  delete members[6];

  EXPECT_EQ(root.GetTitle(), u"Root");
  EXPECT_EQ(root.GetAttributeObject()->GetTitle(), u"");  // its own block carries its title
  ASSERT_EQ(root.CountSubfolders(0), 2);
  Folder* a = root.GetSubfolderAt(0);
  Folder* n = a->GetSubfolderAt(0);
  Folder* second = root.GetSubfolderAt(1);
  EXPECT_EQ(a->GetTitle(), u"A");
  EXPECT_EQ(n->GetTitle(), u"N");
  EXPECT_EQ(second->GetTitle(), u"");
  EXPECT_EQ(root.GetItemAt(0), members[0]);
  EXPECT_EQ(root.GetItemAt(1), members[1]);
  EXPECT_EQ(n->GetItemAt(0), members[2]);
  EXPECT_EQ(second->CountItems(0), 2);
  EXPECT_EQ(second->GetItemAt(0), members[4]);
  EXPECT_EQ(second->GetItemAt(1), members[5]);
  // Loading adds subfolders and items just as editing does, yet a tree fresh from a file must not
  // count as modified at any level.
  EXPECT_EQ(root.IsModified(kOrvFolderAllLevels), 0);

  // The object pass restores the attribute objects of the tree just read.
  QyMemFile objects;
  Load(objects, ExpectedObjectPass());
  ASSERT_EQ(root.LoadObjects(&objects), 1);
  EXPECT_EQ(root.GetAttributeObject()->GetTitle(), u"Root");
  EXPECT_EQ(a->GetAttributeObject()->GetTitle(), u"A");
  EXPECT_EQ(n->GetAttributeObject()->GetTitle(), u"N");
}

// The root takes two of the three members, the first subfolder asks for none, and the second asks
// for three and gets the one left. Running out is no error: the load still answers 1.
TEST(FolderBlockTest, ShortQueueLeavesLaterFoldersShort) {
  QyMemFile file;
  Bytes bytes;
  TreeRecord(bytes, 2, 2, u"");
  TreeRecord(bytes, 0, 0, u"");
  TreeRecord(bytes, 0, 3, u"");
  Load(file, bytes.data);
  std::vector<PlainItem*> queue = {new PlainItem(), new PlainItem(), new PlainItem()};
  Folder root;
  ASSERT_EQ(root.LoadTree(&file, queue), 1);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(root.CountItems(0), 2);
  EXPECT_EQ(root.GetSubfolderAt(1)->CountItems(0), 1);
}

// The written root has two subfolders and this one has a single subfolder. The root's own
// attribute object is still read, but the distances no longer match the tree, so nothing below it
// is touched and the answer is still 1.
TEST(FolderBlockTest, ObjectPassWithOtherSubfolderCountsRestoresTheRootOnly) {
  SampleTree written;
  QyMemFile file;
  written.root.SaveObjects(&file);
  Folder root;
  Folder* only = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  file.SeekToBegin();
  ASSERT_EQ(root.LoadObjects(&file), 1);
  EXPECT_EQ(root.GetAttributeObject()->GetTitle(), u"Root");
  EXPECT_EQ(only->GetAttributeObject()->GetTitle(), u"");
}

TEST(FolderBlockTest, UnreadableRecordsAnswerZero) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // A full 64 bytes, so it is the size value of 65 that is refused and not a lack of data.
  Bytes wrongSize;
  wrongSize.I32(65).Zeros(60);
  Bytes hugeTitle;
  hugeTitle.I32(64).I32(0).I32(0).I32(0x7FFFFFFF).I32(1).Zeros(44);
  Bytes negativeTitle;
  negativeTitle.I32(64).I32(0).I32(0).I32(-5).I32(1).Zeros(44);
  const Case cases[] = {
      {"empty", {}},
      {"short", std::vector<uint8_t>(63, 0)},
      {"wrong size", wrongSize.data},
      {"huge title", hugeTitle.data},
      {"negative title", negativeTitle.data},
  };
  for (const Case& c : cases) {
    QyMemFile file;
    Load(file, c.bytes);
    Folder root;
    std::vector<PlainItem*> queue;
    EXPECT_EQ(root.LoadTree(&file, queue), 0) << c.what;
    // The tree load has moved the position, so the image is put back before the object pass reads
    // it.
    Load(file, c.bytes);
    // The title cases differ from a good record only in the title length. The object record has no
    // such value, its fields after the subfolder count being zeros here, so nothing is expected of
    // that pass for them.
    if (std::string(c.what).find("title") == std::string::npos) {
      EXPECT_EQ(root.LoadObjects(&file), 0) << c.what;
    }
  }
}

// The record announces 10 units but only 3 follow. Unlike a negative or huge length, this keeps
// the units that arrived and the load succeeds.
TEST(FolderBlockTest, ShortTitleIsTakenAsFarAsItArrived) {
  Bytes bytes;
  bytes.I32(64).I32(0).I32(0).I32(10).I32(1).Zeros(44);
  Units(bytes, u"abc");
  QyMemFile file;
  Load(file, bytes.data);
  Folder root;
  std::vector<PlainItem*> queue;
  EXPECT_EQ(root.LoadTree(&file, queue), 1);
  EXPECT_EQ(root.GetTitle(), u"abc");
}

TEST(FolderBlockTest, HugeCountsAndDeepNestingEndQuickly) {
  // A subfolder count far beyond the file stops at the first record that
  // does not read.
  Bytes bytes;
  TreeRecord(bytes, 0x7FFFFFFF, 0x7FFFFFFF, u"x");
  TreeRecord(bytes, 0, 0, u"first");
  QyMemFile file;
  Load(file, bytes.data);
  Folder root;
  std::vector<PlainItem*> queue;
  ASSERT_EQ(root.LoadTree(&file, queue), 1);
  // One subfolder record could be read, yet two are counted: the folder made for the record that
  // failed stays in the tree. The huge item count does no harm either, as the queue is empty.
  EXPECT_EQ(root.CountSubfolders(0), 2);
  EXPECT_EQ(root.GetSubfolderAt(0)->GetTitle(), u"first");

  // Nesting below every level an operation reaches is not read.
  Bytes chain;
  for (int i = 0; i < kOrvFolderAllLevels + 5; ++i) TreeRecord(chain, 1, 0, u"");
  Load(file, chain.data);
  Folder deep;
  ASSERT_EQ(deep.LoadTree(&file, queue), 1);
  // The argument is the number of further levels below the direct subfolders, 0 meaning those
  // alone, so the count covers one level more than its value. The chain holds kOrvFolderAllLevels
  // + 4 folders below the root, and the deepest ones are left out.
  EXPECT_EQ(deep.CountSubfolders(kOrvFolderAllLevels), kOrvFolderAllLevels + 1);
}

TEST(FolderBlockTest, DeepNestingReadsOnASmallStack) {
  // Every level of a 9,000-deep chain is read on a thread with a 1 MB stack,
  // which a read frame per level (title, record and buffers) would overrun.
  Bytes chain;
  constexpr int kDepth = 9000;
  // Every record but the last announces one subfolder, so the chain ends without a failed read.
  // The root is one of the 9,000 records, which leaves 8,999 subfolders to count.
  for (int i = 0; i < kDepth; ++i) TreeRecord(chain, i + 1 < kDepth ? 1 : 0, 0, u"d");
  struct Job {
    QyMemFile file;
    Folder root;
    std::vector<PlainItem*> queue;
    int32_t result = -1;
  } job;
  Load(job.file, chain.data);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 1024 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* argument) -> void* {
                  Job* j = static_cast<Job*>(argument);
                  j->result = j->root.LoadTree(&j->file, j->queue);
                  return nullptr;
                },
                &job),
            0);
  // The thread works on job, which lives on this function's stack, so it has to be finished before
  // the result is read or the function returns. A result still at -1 would mean the load never
  // stored its answer.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(job.result, 1);
  EXPECT_EQ(job.root.CountSubfolders(kOrvFolderAllLevels), kDepth - 1);
}

// Nothing is compared here: a round passes by coming to its end. The seed is fixed, so a failing
// round comes back on the next run.
TEST(FolderBlockTest, DamagedImagesNeverCrash) {
  SampleTree tree;
  QyMemFile written;
  tree.root.SaveTree(&written);
  tree.root.SaveObjects(&written);
  const std::vector<uint8_t> good = Contents(written);
  const size_t treeLength = ExpectedTreePass().size();
  std::mt19937 random(20261215);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = good;
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int f = 0; f < flips; ++f) {
      const size_t at = random() % bytes.size();
      // The frequent 0xFF bytes turn counts and lengths negative or very large when they land in a
      // high byte.
      bytes[at] = (random() % 3 == 0) ? 0xFF : static_cast<uint8_t>(random());
    }
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    QyMemFile file;
    Load(file, bytes);
    std::vector<PlainItem*> queue;
    // The undamaged tree asks for six members, so four also let the queue run short. Whatever the
    // load leaves in the queue is still the test's to delete.
    for (int i = 0; i < 4; ++i) queue.push_back(new PlainItem());
    Folder root;
    root.LoadTree(&file, queue);
    for (PlainItem* left : queue) delete left;
    if (bytes.size() > treeLength) {
      file.Seek(static_cast<int64_t>(treeLength), CFile::begin);
      root.LoadObjects(&file);
    }
    // The object pass is now read from the tree records, which start with the same size value of
    // 64 but go on differently.
    file.SeekToBegin();
    root.LoadObjects(&file);
  }
}

TEST(FolderBlockTest, LegacyTreeReadsEightBitTitles) {
  // An older record is 12 bytes of int32 values and a title field of 244 bytes, 256 in all, with
  // nothing after it. The copy does not check the length, so a title may have at most 244
  // characters.
  auto record = [](Bytes& bytes, int subfolders, int items, const std::string& title) {
    bytes.I32(256).I32(subfolders).I32(items);
    std::vector<uint8_t> text(244, 0);
    std::copy(title.begin(), title.end(), text.begin());
    bytes.Raw(text);
  };
  Bytes bytes;
  record(bytes, 1, 1, "Old layers");
  record(bytes, 0, 2, std::string(244, 'x'));  // no terminator within the record
  QyMemFile file;
  Load(file, bytes.data);
  std::vector<PlainItem*> queue = {new PlainItem(), new PlainItem(), new PlainItem()};
  Folder root;
  ASSERT_EQ(root.LoadLegacyTree(&file, queue), 1);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(root.GetTitle(), u"Old layers");
  ASSERT_EQ(root.CountSubfolders(0), 1);
  EXPECT_EQ(root.GetSubfolderAt(0)->GetTitle(), std::u16string(244, u'x'));
  EXPECT_EQ(root.CountItems(kOrvFolderAllLevels), 3);

  // As long as a legacy record, 4 + 252 = 256 bytes, so the size value of 64 is what gets it
  // refused.
  Bytes wrong;
  wrong.I32(64).Zeros(252);
  Load(file, wrong.data);
  Folder other;
  EXPECT_EQ(other.LoadLegacyTree(&file, queue), 0);
}

}  // namespace


namespace {

// The tree pass of a root with `count` flat subfolders named F0, F1, ...
std::vector<uint8_t> FlatTree(int count) {
  Bytes image;
  TreeRecord(image, count, 0, u"Root");
  // The digit repeats after ten folders, so titles are not unique, but each record has the same 64
  // + 4 = 68 bytes.
  for (int i = 0; i < count; ++i) TreeRecord(image, 0, 0, u"F" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
  return image.data;
}

}  // namespace

// A layer folder's attribute object is a layer with its tables: a tree of
// many folders makes one only for a folder that uses it.
TEST(FolderBlockTest, ManyFlatFoldersTakeNoAttributeObjectsUntilUsed) {
  const int count = 100000;
  const std::vector<uint8_t> image = FlatTree(count);
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  PeakMemory memory;
  OrvFolder<OrvLayer> root;
  std::vector<OrvLayer*> queue;
  ASSERT_EQ(root.LoadTree(&file, queue), 1);
  ASSERT_EQ(root.CountSubfolders(0), count);
  std::printf("[ folders  ] %d flat folders: peak %lld KB\n", count, static_cast<long long>(memory.Above() / 1024));
  // 64 MB over 100,000 folders leaves about 670 bytes for each, its title included.
  if (memory.Valid()) EXPECT_LT(memory.Above(), 64 << 20);
  // Used: the attribute object is there, and takes the title it was given.
  OrvFolder<OrvLayer>* folder = root.GetSubfolderAt(7);
  folder->SetTitle(u"道路");
  ASSERT_NE(folder->GetAttributeObject(), nullptr);
  EXPECT_EQ(folder->GetAttributeObject()->GetTitle(), u"道路");
  // The object is made on the first request and kept, so later calls must answer the same pointer.
  EXPECT_EQ(folder->GetAttributeObject(), folder->GetAttributeObject());
  // A folder made without one never has one.
  OrvFolder<OrvLayer> bare(kOrvFolderNoAttributeObject);
  EXPECT_EQ(bare.GetAttributeObject(), nullptr);
}

// The object pass of folders whose attribute objects were never used holds
// fresh ones with the folders' titles, as a pass of used ones does.
TEST(FolderBlockTest, UnusedAttributeObjectsAreWrittenAsFreshOnes) {
  auto save = [](bool use) {
    OrvFolder<OrvLayer> root;
    root.SetTitle(u"根");
    const uint32_t id = root.AddSubfolder(nullptr);
    root.GetSubfolder(id, 0)->SetTitle(u"枝");
    if (use) {
      root.GetAttributeObject();
      root.GetSubfolder(id, 0)->GetAttributeObject();
    }
    QyMemFile file;
    root.SaveObjects(&file);
    return Contents(file);
  };
  const std::vector<uint8_t> unused = save(false);
  // Only the sizes are compared between the two ways; the titles are checked by loading the unused
  // pass.
  EXPECT_EQ(unused.size(), save(true).size());
  OrvFolder<OrvLayer> back;
  // Gives the tree the one subfolder that was written, without which the object pass would stop at
  // the root.
  back.AddSubfolder(nullptr);
  QyMemFile file;
  Load(file, unused);
  ASSERT_EQ(back.LoadObjects(&file), 1);
  EXPECT_EQ(file.GetPosition(), unused.size());
  EXPECT_EQ(back.GetAttributeObject()->GetTitle(), u"根");
  EXPECT_EQ(back.GetSubfolderAt(0)->GetAttributeObject()->GetTitle(), u"枝");
}
