/*
 * Checks the binary layout of a project image: the header with its directory of 64 sections, the
 * item lists, the fixed records and the string pairs. WriteImage makes an image through the
 * layout's writers and GoldenImage builds the same bytes from plain numbers; the first test
 * compares the two and reads the image back. The damage test cuts and alters the output of
 * WriteImage, and the other tests try single functions with small tables of cases. Offsets in the
 * directory count from a base, which is why the image starts five bytes into its file: a reader or
 * writer that forgets the base is found out.
 */
#include "project/project_file_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../core/core_test_util.h"
#include "core/orv_block_header.h"
#include "foundation/qy_mem_file.h"

using core_test::Bytes;

namespace {

// Reads the whole file from its start and then puts the position back, so a caller in the middle
// of writing is not disturbed.
std::vector<uint8_t> Contents(QyMemFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  const uint64_t position = file.GetPosition();
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.Seek(static_cast<int64_t>(position), CFile::begin);
  return bytes;
}

// The length is set to 0 first, so a shorter image leaves no tail of a longer one behind. The file
// is left at its start, ready for reading.
void Load(QyMemFile& file, const std::vector<uint8_t>& bytes) {
  file.SetLength(0);
  file.SeekToBegin();
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.SeekToBegin();
}

// Writes at the current position, unlike Load, and moves it on.
void Write(QyMemFile& file, const std::vector<uint8_t>& bytes) {
  file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
}

// The image of the golden test: five bytes before the base, the common
// block header, the project header, then section 0 (title), 1 (two
// layers: one by path, one inline), 8 (one table with view information,
// inline), 20 (one path pair), 15 (a mesh kept in its own file) and 29 (one
// background project stored by path).
constexpr int64_t kBase = 5;
// The three payloads have different lengths, 5, 3 and 6 bytes, so that a length taken from the
// wrong one shifts everything behind it.
const std::vector<uint8_t> kInlineLayer = {'L', 'A', 'Y', 'E', 'R'};
const std::vector<uint8_t> kInlineTable = {'T', 'A', 'B'};
const std::vector<uint8_t> kViewInfo = {1, 2, 3, 4, 5, 6};
const uint8_t kMarks[4] = {3, 4, 5, 6};

// Writes the image through the layout's writers, as the project writer does.
std::vector<uint8_t> WriteImage(int64_t* blockHeaderLength) {
  QyMemFile file;
  // These are the kBase bytes in front of the image; the offsets stored in the directory do not
  // count them.
  file.Write("ABCDE", 5);
  OrvProjectHeader header;
  header.serialWord = 0x12345;
  header.deferredLayers = 1;
  header.relativePaths = 1;
  // The project header is written here to hold its place and once more at the end, when its
  // directory is filled. The returned position is where it starts, so the difference from kBase is
  // the length of the block header.
  const uint64_t headerPosition = OrvWriteProjectImageHead(&file, kMarks, 77, u"pw", header);
  *blockHeaderLength = static_cast<int64_t>(headerPosition) - kBase;

  const std::u16string title = u"Survey";
  // Fills the directory entry itself: count 6 for the characters, length 4 + 6 * 2 = 16 for the
  // counted string.
  OrvBlockWriteString(&file, &header.sections[kOrvSectionTitle], &title, kBase, 0);

  // Layers.
  OrvSectionEntry& layers = header.sections[kOrvSectionLayers];
  // Begin and end calls enclose a section and share its entry. The count given at the end goes
  // into the directory, here 2 for the two layers.
  OrvBeginSection(&file, kBase, &layers);
  OrvLayerSectionHead head;
  head.currentLayer = 1;
  head.layerCount = 2;
  OrvWriteFixedRecord(&file, head);
  {
    // The table of two 24-byte entries stands in front of the items, but their offsets and lengths
    // are known only once they are written. Each item therefore lies between BeginItem and
    // EndItem, and Finish comes after the last one.
    OrvItemListWriter items(&file, kBase, 2);
    items.BeginItem(0, 1);
    OrvLayerRecord byPath;
    byPath.status = 1;
    byPath.lockMode = 2;
    // Must agree with the string that follows the record: a.nav has 5 characters.
    byPath.pathLength = 5;
    byPath.accessFlags = 3;
    byPath.projectWord = 9;
    OrvWriteFixedRecord(&file, byPath);
    const std::u16string path = u"a.nav";
    OrvWriteCountedString(&file, &path, 0);
    items.EndItem(0);
    items.BeginItem(1, 1);
    // An untouched record has path length 0, and the layer's bytes follow it directly instead of a
    // path.
    OrvWriteFixedRecord(&file, OrvLayerRecord());
    Write(file, kInlineLayer);
    items.EndItem(1);
    items.Finish();
  }
  OrvEndSection(&file, kBase, &layers, 2);

  // Tables.
  OrvSectionEntry& tables = header.sections[kOrvSectionTables];
  OrvBeginSection(&file, kBase, &tables);
  {
    OrvItemListWriter items(&file, kBase, 1);
    items.BeginItem(0, 1);
    OrvTableRecord record;
    record.status = 1;
    // The view information lies between the record and the table image, so this length is what
    // tells a reader where the table begins: 6 bytes behind the record.
    record.viewInfoLength = static_cast<int32_t>(kViewInfo.size());
    record.accessFlags = 0x10;
    OrvWriteFixedRecord(&file, record);
    Write(file, kViewInfo);
    Write(file, kInlineTable);
    items.EndItem(0);
    items.Finish();
  }
  OrvEndSection(&file, kBase, &tables, 1);

  // Background file list.
  OrvSectionEntry& pairs = header.sections[kOrvSectionBkFileList];
  OrvBeginSection(&file, kBase, &pairs);
  OrvWriteStringPairs(&file, {{u"C:\\old\\a.nav", u"a.nav"}});
  OrvEndSection(&file, kBase, &pairs, 1);

  // First mesh manager, kept in its own file.
  OrvSectionEntry& mesh = header.sections[kOrvSectionMesh];
  OrvBeginSection(&file, kBase, &mesh);
  OrvMeshRecord meshRecord;
  meshRecord.pathLength = 1;
  meshRecord.marker = OrvMeshRecord::kValuesMarker;
  // The values 10 to 14 and -1 to -3 are all different, so an exchanged or shifted field changes
  // the image.
  for (int i = 0; i < 5; ++i) meshRecord.displayValues[i] = 10 + i;
  for (int i = 0; i < 3; ++i) meshRecord.displayBlock[i] = -1 - i;
  OrvWriteFixedRecord(&file, meshRecord);
  const std::u16string meshPath = u"m";
  OrvWriteCountedString(&file, &meshPath, 0);
  OrvEndSection(&file, kBase, &mesh, 1);

  // One background project, by path: B1 the path, B2 the view block, B3 a
  // display-mode table of one entry right after B2's 12 bytes.
  OrvSectionEntry& bk = header.sections[kOrvSectionBkMgr];
  OrvBeginSection(&file, kBase, &bk);
  {
    OrvItemListWriter items(&file, kBase, 1);
    items.BeginItem(0, 1);
    // The offsets of the record's parts count from the start of the record, unlike those of items
    // and sections, which count from the base.
    const int64_t recordStart = static_cast<int64_t>(file.GetPosition());
    OrvBkProjectRecord record;
    record.status = 1;
    // Written with empty part entries to take up its 352 bytes; it is written again below, when
    // the offsets of the parts are known.
    OrvWriteFixedRecord(&file, record);
    const std::u16string path = u"bk.orv";
    // The length is the 4-byte count and the 12 bytes of six characters; the offset is 352,
    // directly behind the record.
    record.sub[OrvBkProjectRecord::kFile] = {4 + 12, 1, static_cast<int64_t>(file.GetPosition()) - recordStart};
    OrvWriteCountedString(&file, &path, 0);
    record.sub[OrvBkProjectRecord::kView] = {12, 1, static_cast<int64_t>(file.GetPosition()) - recordStart};
    uint8_t view[12] = {7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0};
    file.Write(view, 12);
    record.sub[OrvBkProjectRecord::kDispModes] = {16, 1, static_cast<int64_t>(file.GetPosition()) - recordStart};
    // The mode's data starts behind its own 16-byte entry, hence the added 16: the entry lies at
    // 380 and the data at 396.
    OrvBlockEntry16 mode = {2, 1, static_cast<int64_t>(file.GetPosition()) + 16 - recordStart};
    uint8_t modeBytes[16];
    mode.StoreTo(modeBytes);
    file.Write(modeBytes, 16);
    file.Write("DM", 2);
    const uint64_t end = file.GetPosition();
    // Goes back to fill in the record and then returns to the end, because the item is closed and
    // the following data is written from there.
    file.Seek(recordStart, CFile::begin);
    OrvWriteFixedRecord(&file, record);
    file.Seek(static_cast<int64_t>(end), CFile::begin);
    items.EndItem(0);
    items.Finish();
  }
  OrvEndSection(&file, kBase, &bk, 1);

  const uint64_t end = file.GetPosition();
  // The entries in the directory are complete only now, so the header is written over the one from
  // the beginning, and the position returns to the end of the image.
  file.Seek(static_cast<int64_t>(headerPosition), CFile::begin);
  header.WriteTo(&file);
  file.Seek(static_cast<int64_t>(end), CFile::begin);
  return Contents(file);
}

// The same image built field by field from the layout's tables.
std::vector<uint8_t> GoldenImage(const std::vector<uint8_t>& blockHeaderBytes) {
  // The block header's bytes come from the caller, so the comparison proves nothing about them;
  // everything behind them is built here independently of the writers. Each start below follows
  // from the start and length of the part before it.
  const int64_t headerAt = static_cast<int64_t>(blockHeaderBytes.size());  // from the base
  // 1568 is 32 bytes of fixed words plus 64 directory entries of 24 bytes.
  const int64_t title = headerAt + 1568;
  const int64_t layers = title + 4 + 12;
  // The list head takes 64 bytes and the table of two entries 48, so the first layer starts 112
  // bytes into the section.
  const int64_t layerItem0 = layers + 64 + 2 * 24;
  // Record, character count and five characters of two bytes: 78 bytes. The second item has no
  // path and takes 64 + 5 = 69.
  const int64_t layerItem0Length = 64 + 4 + 10;
  const int64_t layerItem1 = layerItem0 + layerItem0Length;
  const int64_t layerItem1Length = 64 + 5;
  const int64_t tables = layerItem1 + layerItem1Length;
  const int64_t tableItem = tables + 24;
  const int64_t tableItemLength = 64 + 6 + 3;
  const int64_t pairs = tableItem + tableItemLength;
  // Two counted strings, of 12 and 5 characters: 28 + 14 = 42 bytes.
  const int64_t pairsLength = 4 + 2 * 12 + 4 + 2 * 5;
  const int64_t mesh = pairs + pairsLength;
  // The record is 64 bytes and three more words of 4 bytes, 76 in all; the path of one character
  // adds 6.
  const int64_t meshLength = 76 + 4 + 2;
  const int64_t bk = mesh + meshLength;
  const int64_t bkItem = bk + 24;
  // The parts add up to 398 bytes, with the two data bytes of the display mode as the last.
  const int64_t bkItemLength = 352 + 16 + 12 + 16 + 2;

  Bytes image;
  image.Raw({'A', 'B', 'C', 'D', 'E'}).Raw(blockHeaderBytes);
  // Project header.
  image.I32(1568).I32(0x7000).I32(0x12345).I32(0).U8(1).U8(0).U8(1).Zeros(13);
  // The six sections present get their count, length and offset, the other 58 entries stay zero.
  // The length of the layer section covers head, table and both items: 64 + 48 + 78 + 69 = 259.
  for (int code = 0; code < 64; ++code) {
    switch (code) {
      case 0: image.Entry(6, 16, title); break;
      case 1: image.Entry(2, layerItem1 + layerItem1Length - layers, layers); break;
      case 8: image.Entry(1, tableItem + tableItemLength - tables, tables); break;
      case 15: image.Entry(1, meshLength, mesh); break;
      case 20: image.Entry(1, pairsLength, pairs); break;
      case 29: image.Entry(1, bkItem + bkItemLength - bk, bk); break;
      default: image.Zeros(24);
    }
  }
  image.Counted(u"Survey");
  // Layer list: head, table, a record with its path, a record and the layer inline.
  image.I32(64).I32(1).I32(2).Zeros(52);
  // Both item offsets count from the base, not from the start of the section.
  image.Entry(1, layerItem0Length, layerItem0).Entry(1, layerItem1Length, layerItem1);
  image.I32(64).I32(1).I32(2).I32(5).I32(0).I32(3).I32(9).Zeros(36).Counted(u"a.nav");
  image.I32(64).Zeros(60).Raw(kInlineLayer);
  // Table list: table, the record, the view information, the table inline.
  image.Entry(1, tableItemLength, tableItem);
  image.I32(64).I32(1).I32(6).I32(0).I32(0).I32(0x10).Zeros(40).Raw(kViewInfo).Raw(kInlineTable);
  // Background file list.
  image.Counted(u"C:\\old\\a.nav").Counted(u"a.nav");
  // Mesh record with the five values and the display block, then its path.
  image.I32(64).I32(1).I32(0x0219A350).I32(10).I32(11).I32(12).I32(13).I32(14).Zeros(32);
  image.I32(-1).I32(-2).I32(-3).Counted(u"m");
  // Background-project list: table, then the 352-byte record and its parts.
  image.Entry(1, bkItemLength, bkItem);
  // The fixed part takes 4 + 12 + 4 + 76 = 96 bytes; sixteen entries of 16 bytes bring the record
  // to 352.
  image.I32(352).Zeros(12).I32(1).Zeros(76);
  // The first entry is empty; the path lies at 352, the view block at 352 + 16 = 368 and the
  // display modes at 368 + 12 = 380. The twelve entries after them are zero.
  image.Entry16(0, 0, 0).Entry16(16, 1, 352).Entry16(12, 1, 368).Entry16(16, 1, 380);
  image.Zeros(16 * 12);
  image.Counted(u"bk.orv").I32(7).I32(8).I32(9).Entry16(2, 1, 396).Raw({'D', 'M'});
  return image.data;
}

TEST(ProjectFileLayoutTest, WriterMatchesTheGoldenImageAndReadsBack) {
  int64_t blockLength = 0;
  const std::vector<uint8_t> written = WriteImage(&blockLength);
  // The block header is cut from the written image and given to GoldenImage, so its content is
  // tested only further down, through the marks, the word and the text read back.
  const std::vector<uint8_t> blockBytes(written.begin() + kBase, written.begin() + kBase + blockLength);
  ASSERT_EQ(written, GoldenImage(blockBytes));

  QyMemFile file;
  Load(file, written);
  file.Seek(kBase, CFile::begin);
  OrvBlockHeader block;
  OrvProjectHeader header;
  int code = 0;
  ASSERT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 1);
  // After the head is read the position is just behind the project header, where the first section
  // begins.
  EXPECT_EQ(file.GetPosition(), static_cast<uint64_t>(kBase + blockLength + 1568));
  uint8_t marks[4];
  int32_t markWord = 0;
  OrvGetProjectMarks(block, marks, &markWord);
  EXPECT_EQ(std::vector<uint8_t>(marks, marks + 4), std::vector<uint8_t>(kMarks, kMarks + 4));
  EXPECT_EQ(markWord, 77);
  EXPECT_EQ(block.GetText(4), u"pw");
  EXPECT_EQ(header.serialWord, 0x12345);
  EXPECT_EQ(header.layoutWord, kOrvLayoutFull);
  EXPECT_EQ(header.deferredLayers, 1);
  EXPECT_EQ(header.deferredTables, 0);
  EXPECT_EQ(header.relativePaths, 1);

  std::u16string title;
  ASSERT_EQ(OrvBlockReadString(&file, &header.sections[0], &title, kBase, 0), 1);
  EXPECT_EQ(title, u"Survey");

  OrvLayerSectionHead head;
  std::vector<OrvSectionEntry> items;
  ASSERT_EQ(OrvReadLayerList(&file, header.sections[kOrvSectionLayers], kBase, &head, &items), 1);
  EXPECT_EQ(head.currentLayer, 1);
  ASSERT_EQ(items.size(), 2u);
  // An item entry gives only a place, so the file is moved there before its record is read.
  ASSERT_EQ(OrvSeekToItem(&file, items[0], kBase), 1);
  OrvLayerRecord layer;
  ASSERT_EQ(OrvReadFixedRecord(&file, &layer), 1);
  EXPECT_EQ(layer.status, 1);
  EXPECT_EQ(layer.lockMode, 2);
  EXPECT_EQ(layer.accessFlags, 3);
  EXPECT_EQ(layer.projectWord, 9);
  std::u16string path;
  // The returned number of characters must be the length announced in the record.
  EXPECT_EQ(OrvReadCountedString(&file, &path, 0), layer.pathLength);
  EXPECT_EQ(path, u"a.nav");

  ASSERT_EQ(OrvReadItemTable(&file, header.sections[kOrvSectionTables], kBase, &items), 1);
  // The vector still held the two layer entries, so a size of 1 shows that reading a table
  // replaces its content.
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(OrvSeekToItem(&file, items[0], kBase), 1);
  OrvTableRecord table;
  ASSERT_EQ(OrvReadFixedRecord(&file, &table), 1);
  EXPECT_EQ(table.viewInfoLength, 6);
  EXPECT_EQ(table.pathLength, 0);
  EXPECT_EQ(table.accessFlags, 0x10);

  OrvPathPairs pairs;
  ASSERT_EQ(OrvReadStringPairs(&file, header.sections[kOrvSectionBkFileList], kBase, &pairs), 1);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first, u"C:\\old\\a.nav");
  EXPECT_EQ(pairs[0].second, u"a.nav");

  ASSERT_EQ(OrvSeekToSection(&file, header.sections[kOrvSectionMesh], kBase), 1);
  OrvMeshRecord mesh;
  ASSERT_EQ(OrvReadFixedRecord(&file, &mesh), 1);
  EXPECT_EQ(mesh.marker, OrvMeshRecord::kValuesMarker);
  EXPECT_EQ(mesh.displayValues[4], 14);
  EXPECT_EQ(mesh.displayBlock[2], -3);

  ASSERT_EQ(OrvReadItemTable(&file, header.sections[kOrvSectionBkMgr], kBase, &items), 1);
  ASSERT_EQ(OrvSeekToItem(&file, items[0], kBase), 1);
  OrvBkProjectRecord bk;
  ASSERT_EQ(OrvReadFixedRecord(&file, &bk), 1);
  EXPECT_EQ(bk.status, 1);
  EXPECT_EQ(bk.GetSource(), OrvBkProjectRecord::kFile);
  // Still relative to the record; a reader has to add the record's start to reach the display
  // modes.
  EXPECT_EQ(bk.sub[OrvBkProjectRecord::kDispModes].offset, 380);

  for (int code = 0; code < 64; ++code) {
    // The six sections written above must be found, and no other code may seem present because its
    // entry is zero.
    const bool expected = code == 0 || code == 1 || code == 8 || code == 15 || code == 20 || code == 29;
    EXPECT_EQ(OrvIsProjectSectionPresent(code, header.sections[code]), expected ? 1 : 0) << code;
  }
}

// Another kind, or a version below 1792, is refused with 1002, while the later version 1800 is
// still read. After a refusal the file stands at its start again, so another reader can take it
// from there.
TEST(ProjectFileLayoutTest, ImagesOfOtherLayoutsAreHandedOn) {
  struct Case {
    const char* what;
    int32_t kind;
    int32_t version;
    int expectedCode;
  };
  const Case cases[] = {
      {"layer image", kOrvKindLayer, 1792, 1002},
      {"older version", kOrvKindProject, 1791, 1002},
      {"later version", kOrvKindProject, 1800, 0},
  };
  for (const Case& c : cases) {
    QyMemFile file;
    OrvBlockHeader block(c.kind);
    block.SetVersion(c.version);
    block.WriteTo(&file);
    OrvProjectHeader().WriteTo(&file);
    file.SeekToBegin();
    OrvBlockHeader read;
    OrvProjectHeader header;
    int code = 0;
    EXPECT_EQ(OrvReadProjectImageHead(&file, &read, &header, &code), c.expectedCode == 0 ? 1 : 0) << c.what;
    EXPECT_EQ(code, c.expectedCode) << c.what;
    if (c.expectedCode != 0) {
      EXPECT_EQ(file.GetPosition(), 0u) << c.what;
    }
  }
}

TEST(ProjectFileLayoutTest, DamagedAndTruncatedHeadsGiveCodesNeverCrash) {
  int64_t blockLength = 0;
  const std::vector<uint8_t> image = WriteImage(&blockLength);
  // Drops the five leading bytes, so from here on the base is 0.
  const std::vector<uint8_t> good(image.begin() + kBase, image.end());
  const size_t projectHeaderAt = static_cast<size_t>(blockLength);

  // A project header of the wrong size, or cut short, gives 102.
  for (size_t keep : {projectHeaderAt, projectHeaderAt + 1, projectHeaderAt + 1567}) {
    QyMemFile file;
    Load(file, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep)));
    OrvBlockHeader block;
    OrvProjectHeader header;
    int code = 0;
    EXPECT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 0);
    EXPECT_EQ(code, 102) << keep;
    EXPECT_EQ(file.GetPosition(), 0u);
  }
  {
    std::vector<uint8_t> wrongSize = good;
    // The header begins with its size, lowest byte first. 1568 is 0x620, so 0x21 in place of 0x20
    // makes it 1569.
    wrongSize[projectHeaderAt] = 0x21;
    QyMemFile file;
    Load(file, wrongSize);
    OrvBlockHeader block;
    OrvProjectHeader header;
    int code = 0;
    EXPECT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 0);
    EXPECT_EQ(code, 102);
  }

  // Random damage: every answer is 1, or 0 with a code; every entry the
  // reader follows is checked against the file.
  std::mt19937 random(1568);
  // The generator has a fixed seed and its sequence is laid down by the standard, so a failing
  // round can be repeated.
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> bytes = good;
    const int flips = 1 + static_cast<int>(random() % 6);
    for (int f = 0; f < flips; ++f) {
      // Mostly the project header and its directory, sometimes anywhere.
      const size_t at = random() % 3 ? projectHeaderAt + random() % 1568 : random() % bytes.size();
      // The new value may equal the old one, so a round can leave the image whole and be accepted.
      bytes[at] = static_cast<uint8_t>(random());
    }
    // About one round in five also cuts the file, to any length from 0 to one byte less than it
    // had.
    if (random() % 5 == 0) bytes.resize(random() % bytes.size());
    QyMemFile file;
    Load(file, bytes);
    OrvBlockHeader block;
    OrvProjectHeader header;
    int code = 0;
    // Once the head is accepted, the results of the following calls are not judged: damaged
    // entries may be refused or read, but each call has to come back.
    if (OrvReadProjectImageHead(&file, &block, &header, &code)) {
      for (int c = 0; c < 64; ++c) {
        const OrvSectionEntry& entry = header.sections[c];
        if (!OrvIsProjectSectionPresent(c, entry)) continue;
        std::vector<OrvSectionEntry> items;
        OrvLayerSectionHead head;
        // The layer list has its own reader because a 64-byte head stands in front of its item
        // table.
        if (c == kOrvSectionLayers) OrvReadLayerList(&file, entry, 0, &head, &items);
        else if (OrvGetProjectSectionInfo(c).form == OrvSectionForm::kItemList) OrvReadItemTable(&file, entry, 0, &items);
        for (const OrvSectionEntry& item : items)
          if (OrvSeekToItem(&file, item, 0)) {
            // The 352-byte record is read at every item that can be reached, whatever its section,
            // so the read may also run past the end of the file.
            OrvBkProjectRecord record;
            OrvReadFixedRecord(&file, &record);
          }
        OrvPathPairs pairs;
        if (c == kOrvSectionBkFileList) OrvReadStringPairs(&file, entry, 0, &pairs);
      }
    } else {
      // 1003 and 1006: a block header that begins as one but is damaged.
      EXPECT_TRUE(code == 1002 || code == 102 || code == 1003 || code == 1006) << code;
    }
  }
}

TEST(ProjectFileLayoutTest, SectionTableSelectionAndPresence) {
  // The last two codes, -1 and 64, lie just outside the directory's 0 to 63 and must be answered
  // like unused ones, not looked up.
  const int unused[] = {10, 21, 32, 48, 54, 59, 60, 61, 62, 63, -1, 64};
  // Has count, length and offset set, so an unused code that is reported as absent is so because
  // of its code and not its entry.
  OrvSectionEntry full;
  full.count = 3;
  full.length = 10;
  full.offset = 100;
  for (int code : unused) {
    EXPECT_EQ(OrvGetProjectSectionInfo(code).form, OrvSectionForm::kUnused) << code;
    EXPECT_EQ(OrvIsProjectSectionPresent(code, full), 0) << code;
    EXPECT_EQ(OrvIsProjectSectionSelected(code, 0xFFFFFFFFu), 0) << code;
  }
  // Unused codes are stored zero whatever the header holds.
  OrvProjectHeader header;
  header.sections[10] = full;
  std::vector<uint8_t> bytes(1568);
  header.StoreTo(bytes.data());
  // Entry 10 lies at 32 + 10 * 24 = 272 and ends before 296.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32 + 240, bytes.begin() + 32 + 264), std::vector<uint8_t>(24, 0));

  // These sections are selected even by an empty mask.
  for (int code : {0, 20, 31, 42}) EXPECT_EQ(OrvIsProjectSectionSelected(code, 0), 1) << code;
  struct Selection {
    int code;
    uint32_t flag;
  };
  const Selection selections[] = {{1, 0x1}, {9, 0x2}, {40, 0x2}, {6, 0x10}, {17, 0x2000}, {18, 0x10000},
                                  {19, 0x4000}, {46, 0x100000}, {58, 0x800}, {57, 0x1000000}, {37, 0x2000000}};
  // Testing the bit alone and then every bit but this one shows that it decides by itself.
  // Sections can share a bit, as 9 and 40 do.
  for (const Selection& s : selections) {
    EXPECT_EQ(OrvIsProjectSectionSelected(s.code, s.flag), 1) << s.code;
    EXPECT_EQ(OrvIsProjectSectionSelected(s.code, ~s.flag), 0) << s.code;
  }
  // The server-linked mask selects its local sections (and 34 and 46).
  for (int code : {5, 18, 26, 27, 28, 34, 36, 38, 46, 57})
    EXPECT_EQ(OrvIsProjectSectionSelected(code, kOrvLinkedSectionMask), 1) << code;
  for (int code : {1, 3, 8, 16, 29}) EXPECT_EQ(OrvIsProjectSectionSelected(code, kOrvLinkedSectionMask), 0) << code;

  EXPECT_EQ(std::u16string(OrvGetProjectSectionInfo(12).name), u"広域イメージ");
  EXPECT_EQ(std::u16string(OrvGetProjectSectionInfo(34).name), u"GPDATA Str");
  EXPECT_EQ(OrvGetProjectSectionInfo(2).form, OrvSectionForm::kFolderTree);

  // Presence: count, or offset for the sections tested by offset.
  OrvSectionEntry countOnly;
  countOnly.count = 1;
  OrvSectionEntry offsetOnly;
  offsetOnly.offset = 64;
  // A length by itself makes no section present.
  OrvSectionEntry none;
  none.length = 99;
  none.offset = 0;
  // Tables go by the offset: an entry with count 0 is present, while a count without an offset is
  // not.
  EXPECT_EQ(OrvIsProjectSectionPresent(kOrvSectionTables, offsetOnly), 1);
  EXPECT_EQ(OrvIsProjectSectionPresent(kOrvSectionTables, countOnly), 0);
  // For these sections neither a count nor an offset is enough alone; the entry with count, length
  // and offset is accepted.
  for (int code : {38, 39, 40, 43, 44, 45, 46, 47, 49}) {
    EXPECT_EQ(OrvIsProjectSectionPresent(code, countOnly), 0) << code;
    EXPECT_EQ(OrvIsProjectSectionPresent(code, offsetOnly), 0) << code;
    EXPECT_EQ(OrvIsProjectSectionPresent(code, full), 1) << code;
  }
  EXPECT_EQ(OrvIsProjectSectionPresent(kOrvSectionMemo, countOnly), 1);
  EXPECT_EQ(OrvIsProjectSectionPresent(kOrvSectionMemo, none), 0);
}

TEST(ProjectFileLayoutTest, ItemStorageKinds) {
  struct Case {
    int code;
    int index;
    int32_t kind;
    OrvItemStorage expected;
  };
  using S = OrvItemStorage;
  // The same kind means different things by section: 2 is a path in section 3 but inline in 16,
  // where 1 is the path. In section 5 the first item is inline even with kind 2, and only the
  // later ones can be paths. Section 46 skips kinds of 0 and below.
  const Case cases[] = {
      {3, 0, 1, S::kInline},   {3, 0, 2, S::kPath},     {3, 0, 3, S::kSkipped}, {3, 0, 0, S::kSkipped},
      {5, 0, 2, S::kInline},   {5, 1, 2, S::kPath},     {5, 1, 1, S::kInline},  {5, 2, 7, S::kInline},
      {16, 0, 1, S::kPath},    {16, 0, 2, S::kInline},  {16, 0, 0, S::kInline}, {46, 0, 0, S::kSkipped},
      {46, 0, -1, S::kSkipped}, {46, 0, 1, S::kInline}, {8, 0, 5, S::kInline},  {39, 0, 1, S::kInline},
  };
  for (const Case& c : cases) EXPECT_EQ(OrvGetItemStorage(c.code, c.index, c.kind), c.expected) << c.code << "/" << c.kind;
}

TEST(ProjectFileLayoutTest, MarksNeedAPositiveFirstMarkAndWord) {
  const uint8_t zeroFirst[4] = {0, 1, 2, 3};
  OrvBlockHeader header(kOrvKindProject);
  // Refused because the first mark is 0, as the next call is because its word is 0. Either way the
  // eight bytes stay zero.
  OrvPutProjectMarks(&header, zeroFirst, 5);
  OrvPutProjectMarks(&header, kMarks, 0);
  EXPECT_EQ(std::vector<uint8_t>(header.GetKindValue(), header.GetKindValue() + 8), std::vector<uint8_t>(8, 0));
  // The four marks come first, then the word with its lowest byte in front: 0x01020304 is stored
  // as 4, 3, 2, 1.
  OrvPutProjectMarks(&header, kMarks, 0x01020304);
  EXPECT_EQ(std::vector<uint8_t>(header.GetKindValue(), header.GetKindValue() + 8),
            (std::vector<uint8_t>{3, 4, 5, 6, 4, 3, 2, 1}));
}

TEST(ProjectFileLayoutTest, RecordsRefuseWrongSizesAndEntriesOutsideTheFile) {
  std::vector<uint8_t> bytes(352, 0);
  OrvLayerRecord layer;
  // A record starts with its own size, and 0 is not the 64 a layer record needs.
  EXPECT_EQ(layer.LoadFrom(bytes.data()), 0);
  bytes[0] = 64;
  EXPECT_EQ(layer.LoadFrom(bytes.data()), 1);
  OrvBkProjectRecord bk;
  // The first word still says 64, while this record accepts only 352.
  EXPECT_EQ(bk.LoadFrom(bytes.data()), 0);
  // With all counts 0 there is no source, which is answered by -1.
  EXPECT_EQ(bk.GetSource(), -1);
  bk.sub[OrvBkProjectRecord::kInline].count = 1;
  EXPECT_EQ(bk.GetSource(), OrvBkProjectRecord::kInline);
  // The inline count is still 1, so this shows that the server part goes before it.
  bk.sub[OrvBkProjectRecord::kServer].count = 1;
  EXPECT_EQ(bk.GetSource(), OrvBkProjectRecord::kServer);

  struct Case {
    int64_t base;
    int64_t offset;
    int64_t length;
    int expected;
  };
  // Base, offset and length together may reach the file size of 100 but not pass it: 10 + 90 + 0
  // fits, 0 + 99 + 2 does not. Negative values are refused, and sums beyond the 64-bit range must
  // be refused too and not wrap round to a small number.
  const Case cases[] = {
      {0, 0, 100, 1},   {0, 100, 0, 1},    {0, 99, 2, 0},   {10, 90, 0, 1},          {10, 91, 0, 0},
      {0, -1, 1, 0},    {0, 1, -1, 0},     {-1, 1, 1, 0},   {0, INT64_MAX, INT64_MAX, 0}, {5, INT64_MAX, 0, 0},
  };
  for (const Case& c : cases) {
    OrvSectionEntry entry;
    entry.offset = c.offset;
    entry.length = c.length;
    EXPECT_EQ(OrvIsEntryInside(entry, c.base, 100), c.expected) << c.base << " " << c.offset << " " << c.length;
  }

  // A table that runs past the file is refused before anything is taken.
  QyMemFile file;
  Load(file, std::vector<uint8_t>(100, 0));
  OrvSectionEntry huge;
  // At 24 bytes an entry this count would need over 51 billion bytes, so it has to be checked
  // against the file before memory is taken for it.
  huge.count = 0x7FFFFFFF;
  huge.offset = 10;
  std::vector<OrvSectionEntry> items;
  EXPECT_EQ(OrvReadItemTable(&file, huge, 0, &items), 0);
  huge.count = -1;
  EXPECT_EQ(OrvReadItemTable(&file, huge, 0, &items), 0);
  OrvPathPairs pairs;
  // Ten empty strings take only their 4-byte counts, 40 bytes from offset 10, and so end at 50 of
  // 100.
  huge.count = 5;
  EXPECT_EQ(OrvReadStringPairs(&file, huge, 0, &pairs), 1);  // five pairs of empty strings in zero bytes
  EXPECT_EQ(pairs.size(), 5u);
  // A hundred pairs need at least 800 bytes, so the reading meets the end of the file and fails.
  huge.count = 100;
  EXPECT_EQ(OrvReadStringPairs(&file, huge, 0, &pairs), 0);
}

}  // namespace
