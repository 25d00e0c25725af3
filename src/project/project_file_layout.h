// The binary project image (.orv, and the server-linked .orvl): a common
// block header (kind 1, version 1792), the 1568-byte project header with its
// directory of 64 section entries, then the sections anywhere after it.
// Every offset counts from the image's base, the position of its common
// block header, so an image can stand inline inside another one unchanged.
//
// This file gives the fixed layout only: the project header, the section
// codes with their selection flags and forms, the fixed records of the list
// and member sections, the item tables, the background file list and the
// checks a reader makes before it follows an entry. Every field is read and
// written at its little-endian offset.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"

class CFile;
class OrvBlockHeader;

// The directory entry of a section and the item entry of an item table:
// count (items, a form number or an item's storage kind), reserved, int64
// length, int64 offset from the base.
using OrvSectionEntry = OrvBlockEntry;

inline constexpr int32_t kOrvProjectKind = 1;
inline constexpr int32_t kOrvProjectFormatVersion = 1792;
inline constexpr int32_t kOrvProjectHeaderSize = 1568;
inline constexpr int32_t kOrvProjectLayoutVersion = 0x7000;
inline constexpr int kOrvProjectSectionCount = 64;
inline constexpr int32_t kOrvProjectDirectoryOffset = 32;

// Layout words.
inline constexpr int32_t kOrvLayoutFull = 0;
inline constexpr int32_t kOrvLayoutLinked = 1;
// The sections a server-linked file keeps locally: display modes, the
// thumbnail, the memory-block tables, quick shapes, bookmarks, drawing
// shapes and 3-D bookmarks.
inline constexpr uint32_t kOrvLinkedLocalSections = 0x5510008u;

// The sections a server-linked file keeps locally.
inline constexpr uint32_t kOrvLinkedSectionMask = 0x5510008;
// Selection flag of the sections read whatever the mask holds.
inline constexpr uint32_t kOrvSectionAlways = 0xFFFFFFFFu;

enum OrvProjectSection : int {
  kOrvSectionTitle = 0,
  kOrvSectionLayers = 1,
  kOrvSectionLayerFolders = 2,
  kOrvSectionRenderParams = 3,
  kOrvSectionRenderParamsFolders = 4,
  kOrvSectionDispModes = 5,
  kOrvSectionSysPal = 6,
  kOrvSectionSysEnv = 7,
  kOrvSectionTables = 8,
  kOrvSectionTableFolders = 9,
  kOrvSectionIndexMap = 11,
  kOrvSectionWai = 12,
  kOrvSectionWaLine = 13,
  kOrvSectionMemo = 14,
  kOrvSectionMesh = 15,
  kOrvSectionPictures = 16,
  kOrvSectionTin = 17,
  kOrvSectionThumbnail = 18,
  kOrvSectionPaletteWnd = 19,
  kOrvSectionBkFileList = 20,
  kOrvSectionPrintInfo = 22,
  kOrvSectionPrintInfoFolders = 23,
  kOrvSectionScript = 24,
  kOrvSectionAreaMap = 25,
  kOrvSectionGpData = 26,
  kOrvSectionGpDataEx = 27,
  kOrvSectionQShape = 28,
  kOrvSectionBkMgr = 29,
  kOrvSectionBkMgrFolders = 30,
  kOrvSectionNetConnect = 31,
  kOrvSectionKeyList = 33,
  kOrvSectionGpDataStr = 34,
  kOrvSectionRootReg = 35,
  kOrvSectionBookMark = 36,
  kOrvSectionGLLinkBase = 37,
  kOrvSectionEShape = 38,
  kOrvSectionWms = 39,
  kOrvSectionShadowDb = 40,
  kOrvSectionPictureFolders = 41,
  kOrvSectionAccess = 42,
  kOrvSectionWmts = 43,
  kOrvSectionCJBK = 44,
  kOrvSectionCJShape = 45,
  kOrvSectionScreenOverlay = 46,
  kOrvSectionZQShape = 47,
  kOrvSectionCJBK2 = 49,
  kOrvSectionMeshList = 50,
  kOrvSectionMeshFolders = 51,
  kOrvSectionTinList = 52,
  kOrvSectionTinFolders = 53,
  kOrvSectionPointClouds = 55,
  kOrvSectionPointCloudFolders = 56,
  kOrvSection3DBookMark = 57,
  kOrvSectionTinColormap = 58,
};

enum class OrvSectionForm {
  kUnused,
  kObject,        // the object's binary form at the offset; count 1
  kBlockRecord,   // a block record read through the whole entry
  kItemList,      // a table of count item entries, then the items
  kLayerList,     // a 64-byte layer section head, the item table, the items
  kMemberRecord,  // a 64-byte record (with a 12-byte block for meshes, TINs,
                  // point clouds), then a counted path or the member inline
  kFolderTree,    // the folder block form; count 1 tree pass, 2 with objects
  kStringPairs,   // 2 x count counted strings
  kScriptBlock,   // the script sub-block
};

struct OrvProjectSectionInfo {
  int code;
  const char16_t* name;  // the log name; null where the section has none
  uint32_t flag;         // selection bit, kOrvSectionAlways, 0 when unused
  OrvSectionForm form;
};

// The section's row of the code table; codes outside 0 to 63 answer an
// unused row.
const OrvProjectSectionInfo& OrvGetProjectSectionInfo(int code);
// 1 when the mask selects the section (always-read sections whatever it holds).
int OrvIsProjectSectionSelected(int code, uint32_t mask);
// 1 when the entry says the section is there: sections 8, 38, 39, 40, 43,
// 44, 45, 46, 47 and 49 need an offset above 0 (all but 8 also a count above
// 0); every other used section a count above 0; unused codes never.
int OrvIsProjectSectionPresent(int code, const OrvSectionEntry& entry);

// The project header.
struct OrvProjectHeader {
  int32_t headerSize = kOrvProjectHeaderSize;
  int32_t layoutVersion = kOrvProjectLayoutVersion;
  int32_t serialWord = 0;
  int32_t layoutWord = kOrvLayoutFull;
  uint8_t deferredLayers = 0;
  uint8_t deferredTables = 0;
  uint8_t relativePaths = 0;
  OrvSectionEntry sections[kOrvProjectSectionCount];

  // The 1568 bytes; entries of unused codes are stored zero.
  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
  // Writes the 1568 bytes at the file's position.
  void WriteTo(CFile* file) const;
  // Reads 1568 bytes at the file's position: 1, or 0 with 102 when fewer
  // arrive or the size field is not 1568. code may be null.
  int ReadFrom(CFile* file, int* code);
};

// The four mark bytes and the mark word in the block header's 8-byte value:
// put only when the first mark and the word are both positive; taken as
// they stand.
void OrvPutProjectMarks(OrvBlockHeader* header, const uint8_t marks[4], int32_t markWord);
void OrvGetProjectMarks(const OrvBlockHeader& header, uint8_t marks[4], int32_t* markWord);

// Reads the common block header and the project header at the file's
// position (the base). 1 when both read, the block header has kind 1 and
// version 1792 or above, and the project header's size is 1568; the file
// then stands after the project header. Otherwise 0 and the file is back at
// the base, with 1002 (not this layout: no block header, another kind, an
// older version) or 102 (project header short or of the wrong size); a
// block header that begins as one but is cut short or damaged answers its
// own code (102, 1003, 1006).
int OrvReadProjectImageHead(CFile* file, OrvBlockHeader* blockHeader, OrvProjectHeader* header, int* code);
// 1 when the bytes at the file's position begin with a block header's head
// size; the position is kept.
int OrvStartsLikeBlockHeader(CFile* file);

// Writes the common block header (kind 1, version 1792, the marks as
// OrvPutProjectMarks puts them, the password as its fifth text) and the
// project header at the file's position, the base. Answers the position of
// the project header, where the writer puts it again with the filled
// directory; 0 when the block header could not be written.
uint64_t OrvWriteProjectImageHead(CFile* file, const uint8_t marks[4], int32_t markWord, const char16_t* password,
                                  const OrvProjectHeader& header);

// Seeks to base + the entry's offset when the entry lies inside the file.
int OrvSeekToSection(CFile* file, const OrvSectionEntry& entry, int64_t base);

// Writing a section at the file's position: Begin takes the offset,
// End the length and the count.
void OrvBeginSection(CFile* file, int64_t base, OrvSectionEntry* entry);
void OrvEndSection(CFile* file, int64_t base, OrvSectionEntry* entry, int32_t count);

// How an item of a list section is stored, by its entry's kind.
enum class OrvItemStorage { kSkipped, kInline, kPath };
// Rendering parameters (3): 1 inline, 2 path, other kinds skipped. Display
// modes (5): 2 a path for item 1 and later, otherwise inline. Pictures (16):
// 1 a path, otherwise inline. Screen overlays (46): kind 0 or below skipped.
// Every other list: inline.
OrvItemStorage OrvGetItemStorage(int code, int itemIndex, int32_t kind);

// Item tables. The writer puts a zero table of count entries at the file's
// position, fills each item's kind, offset and length as the items are
// written after it, and writes the table again when finished.
class OrvItemListWriter {
 public:
  OrvItemListWriter(CFile* file, int64_t base, int32_t count);
  void BeginItem(int32_t index, int32_t kind);
  void EndItem(int32_t index);
  // Writes the table at its place and returns to the end of the items.
  void Finish();
  const OrvSectionEntry& GetItem(int32_t index) const { return m_items[index]; }
  int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }

 private:
  CFile* m_file;
  int64_t m_base;
  uint64_t m_tablePosition;
  std::vector<OrvSectionEntry> m_items;
};

// Reads the count item entries of the section's table at its offset; 0
// when the count is negative or the table does not lie inside the file.
int OrvReadItemTable(CFile* file, const OrvSectionEntry& section, int64_t base,
                     std::vector<OrvSectionEntry>* items);
struct OrvLayerSectionHead;
// Reads the layer list's 64-byte head and the item table of its n layers;
// 0 when the head is short or wrong, n is negative or the table does not
// lie inside the file.
int OrvReadLayerList(CFile* file, const OrvSectionEntry& section, int64_t base, OrvLayerSectionHead* head,
                     std::vector<OrvSectionEntry>* items);
// Seeks to an item of a table when it lies inside the file.
int OrvSeekToItem(CFile* file, const OrvSectionEntry& item, int64_t base);

// Fixed records of the list and member sections. LoadFrom answers 1 when
// the record's size field holds its size (the item is skipped otherwise).
struct OrvLayerSectionHead {
  static constexpr int32_t kSize = 64;
  int32_t currentLayer = 0;
  int32_t layerCount = 0;
  void StoreTo(uint8_t* bytes) const;
  int LoadFrom(const uint8_t* bytes);
};

struct OrvLayerRecord {
  static constexpr int32_t kSize = 64;
  int32_t status = 0;
  int32_t lockMode = 0;
  int32_t pathLength = 0;  // 0: the layer follows inline
  int32_t accessFlags = 0;
  int32_t projectWord = 0;
  void StoreTo(uint8_t* bytes) const;
  int LoadFrom(const uint8_t* bytes);
};

struct OrvTableRecord {
  static constexpr int32_t kSize = 64;
  int32_t status = 0;
  int32_t viewInfoLength = 0;  // bytes of the ViewInfo block after the record
  int32_t pathLength = 0;      // 0: the table follows inline
  int32_t lockMode = 0;
  int32_t accessFlags = 0;
  void StoreTo(uint8_t* bytes) const;
  int LoadFrom(const uint8_t* bytes);
};

// Mesh record (sections 15 and 50), with its 12-byte display block.
struct OrvMeshRecord {
  static constexpr int32_t kSize = 76;
  static constexpr int32_t kValuesMarker = 0x0219A350;
  int32_t pathLength = 0;
  int32_t marker = 0;  // kValuesMarker when the five values are present
  int32_t displayValues[5] = {};
  int32_t displayBlock[3] = {};
  void StoreTo(uint8_t* bytes) const;
  int LoadFrom(const uint8_t* bytes);
};

// TIN record (sections 17 and 52) and point-cloud record (section 55), with
// the project's 12-byte TIN or point-cloud block.
struct OrvTinRecord {
  static constexpr int32_t kSize = 76;
  int32_t pathLength = 0;
  int32_t block[3] = {};
  void StoreTo(uint8_t* bytes) const;
  int LoadFrom(const uint8_t* bytes);
};

using OrvPointCloudRecord = OrvTinRecord;

// Area-map record (section 25).
struct OrvAreaMapRecord {
  static constexpr int32_t kSize = 64;
  int32_t pathLength = 0;
  void StoreTo(uint8_t* bytes) const;
  int LoadFrom(const uint8_t* bytes);
};

// Quick-shape record (section 28): a path, or inlineLength bytes of the
// shapes' binary form and two zero bytes.
struct OrvQShapeRecord {
  static constexpr int32_t kSize = 64;
  int32_t pathLength = 0;
  int32_t inlineLength = 0;
  void StoreTo(uint8_t* bytes) const;
  int LoadFrom(const uint8_t* bytes);
};

// Drawing-shape record (section 38): a path, or compressedLength bytes of a
// zlib stream of the shapes' binary form.
struct OrvEShapeRecord {
  static constexpr int32_t kSize = 64;
  int32_t pathLength = 0;
  int32_t compressedLength = 0;
  void StoreTo(uint8_t* bytes) const;
  int LoadFrom(const uint8_t* bytes);
};

// Background-project record (items of section 29): sub-entry offsets count
// from the record's start.
struct OrvBkProjectRecord {
  static constexpr int32_t kSize = 352;
  static constexpr int kSubEntryCount = 16;
  enum Sub : int { kServer = 0, kFile = 1, kView = 2, kDispModes = 3, kInline = 4 };
  int32_t status = 0;
  OrvBlockEntry16 sub[kSubEntryCount];
  void StoreTo(uint8_t* bytes) const;
  int LoadFrom(const uint8_t* bytes);
  // The sub-entry that holds the project: kServer, kFile or kInline (the
  // first of them with a count above 0), or -1 when it describes none.
  int GetSource() const;
};

// Raw record bytes at the file's position; the reader answers 0 when fewer
// arrive.
void OrvWriteRecordBytes(CFile* file, const uint8_t* bytes, int32_t size);
int OrvReadRecordBytes(CFile* file, uint8_t* bytes, int32_t size);

// Writes a fixed record at the file's position.
template <class Record>
void OrvWriteFixedRecord(CFile* file, const Record& record) {
  uint8_t bytes[Record::kSize];
  record.StoreTo(bytes);
  OrvWriteRecordBytes(file, bytes, Record::kSize);
}
// Reads a fixed record at the file's position: 1, or 0 when it is short or
// its size field is wrong.
template <class Record>
int OrvReadFixedRecord(CFile* file, Record* record) {
  uint8_t bytes[Record::kSize];
  if (!OrvReadRecordBytes(file, bytes, Record::kSize)) return 0;
  return record->LoadFrom(bytes);
}

// The background file list (section 20): count pairs of counted strings.
using OrvPathPairs = std::vector<std::pair<std::u16string, std::u16string>>;
void OrvWriteStringPairs(CFile* file, const OrvPathPairs& pairs);
// Reads the section's count pairs at its offset; 0 when a string does not
// read (the pairs read so far are kept).
int OrvReadStringPairs(CFile* file, const OrvSectionEntry& section, int64_t base, OrvPathPairs* pairs);
