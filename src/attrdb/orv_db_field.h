// OrvDbField: one column of an attribute table. It holds the definition of
// the column (name, type, display and key options, link to another table,
// calculation, rank, chart and note definitions, enumeration list) together
// with the value cells of every record, the special rows -1 to -16, the
// per-record null flags and the text and byte-block stores.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "attrdb/orv_chart_def.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_note_def.h"
#include "core/orv_value_pools.h"
#include "platform/plat_big_buffer.h"

class CFile;
class COXParserElement;

// Creation record of a field (pointers to texts; null texts read as empty).
struct _DBFIELD_DATA {
  const char16_t* name = nullptr;
  const char16_t* head = nullptr;
  const char16_t* tail = nullptr;
  int32_t type = 0;
  int32_t align = 0;
  int32_t dispFlags = 0;
  int32_t modeEx = 0;
  int32_t charSize = 16;
  int32_t fieldSize = 64;
  int32_t disp1 = 8;
  int32_t disp2 = 1;
  uint8_t dispKeyF = 0, dispKeyB = 0, renderKey = 0, attachKey = 0, lock = 0, qdisp = 0;
  uint8_t hide[8] = {};
  int32_t dbLinkStatus = 0;
  int32_t dbLinkMode = 0;
  const char16_t* refField = nullptr;
  const char16_t* dbName = nullptr;
  const char16_t* keyField = nullptr;
  const char16_t* mapField = nullptr;
  const char16_t* calcText = nullptr;
};

// Display flag bits.
enum : int32_t {
  kOrvDispRelation = 1 << 0,
  kOrvDispExponent = 1 << 1,
  kOrvDispIgc = 1 << 2,
  kOrvDispHex = 1 << 3,
  kOrvDispCurrency = 1 << 4,
};

// Fraction value of type 7.
struct OrvFraction {
  int32_t numerator = 0;
  int32_t denominator = 0;
};
void OrvSetFraction(OrvFraction* fraction, int32_t numerator, int32_t denominator);
void OrvSetFractionInt(OrvFraction* fraction, int32_t value);
void OrvSetFractionDouble(OrvFraction* fraction, double value);

// Enumeration entry of type 32 (520 bytes in the definition record).
struct OrvEnumEntry {
  int32_t value = 0;
  int32_t kept = 0;
  char16_t text[256] = {};
};

struct OrvEnumList {
  uint8_t head[28] = {};  // first int32: entry count (kept in step with entries)
  std::vector<OrvEnumEntry> entries;
};

// Rank definition: 544-byte head (Ref text, source field index, count, 20
// kept bytes, a 4-byte place) and 24-byte ranks.
struct OrvRankDef {
  uint8_t head[544] = {};
  std::vector<std::array<uint8_t, 24>> ranks;
  int32_t GetCount() const;
  void SetCount(int32_t count);
};

// Calculation block: the token array belongs to the expression compiler and
// is kept here as an opaque owned pointer.
struct OrvCalcBlock {
  int32_t tokenCount = 0;
  std::shared_ptr<void> tokens;
  std::u16string fieldCalc;
};

// The four further mapping entries of a field's link block (4160 bytes):
// only a linked field uses them, so the bytes are held once something is
// written; until then they read as zeros. Copies are deep.
class OrvLinkMapBlock {
 public:
  static constexpr size_t kBytes = 4160;
  OrvLinkMapBlock() = default;
  OrvLinkMapBlock(const OrvLinkMapBlock& other) { *this = other; }
  OrvLinkMapBlock& operator=(const OrvLinkMapBlock& other) {
    if (this != &other) bytes_ = other.bytes_ ? std::make_unique<Bytes>(*other.bytes_) : nullptr;
    return *this;
  }
  OrvLinkMapBlock(OrvLinkMapBlock&&) noexcept = default;
  OrvLinkMapBlock& operator=(OrvLinkMapBlock&&) noexcept = default;

  static constexpr size_t size() { return kBytes; }
  const uint8_t* data() const { return bytes_ ? bytes_->data() : Zeros(); }
  // The bytes to write into (made, all zero, on the first call).
  uint8_t* data() {
    if (!bytes_) bytes_ = std::make_unique<Bytes>();
    return bytes_->data();
  }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + kBytes; }
  uint8_t operator[](size_t i) const { return data()[i]; }
  uint8_t& operator[](size_t i) { return data()[i]; }
  // Zero gives the memory back.
  void fill(uint8_t value) {
    if (value == 0) bytes_.reset();
    else std::fill_n(data(), kBytes, value);
  }
  bool Held() const { return bytes_ != nullptr; }

 private:
  using Bytes = std::array<uint8_t, kBytes>;
  static const uint8_t* Zeros() {
    static const Bytes zeros{};
    return zeros.data();
  }
  std::unique_ptr<Bytes> bytes_;
};

constexpr int kOrvSpecialRows = 16;
constexpr int kOrvSpareCells = 20;
constexpr uint32_t kOrvRecordWordMarker = 0x24B19BD;

class OrvDbField {
 public:
  OrvDbField();
  explicit OrvDbField(int32_t type);
  ~OrvDbField();
  OrvDbField(const OrvDbField&) = delete;
  OrvDbField& operator=(const OrvDbField&) = delete;

  void Reset(int32_t type);
  void Destroy();
  void FromFieldData(const _DBFIELD_DATA& data);
  // The same from a definition laid out like the field's own members.
  void FromFieldDef(const OrvDbField& definition);

  void SetFieldCalc(const char16_t* text);
  const char16_t* GetCalcText() const;
  void SetRankDef(const OrvRankDef* rank);
  // Replace the chart or note definition by a new one read from the
  // element; without an element the definition is left null.
  void SetChartDef(const COXParserElement* element);
  void SetNoteDef(const COXParserElement* element);
  OrvChartDef* GetChartDef() const { return chartDef.get(); }
  OrvNoteDef* GetNoteDef() const { return noteDef.get(); }
  bool IsRankReady() const;
  bool IsCalcReady() const;

  // Storage and setter types; value widths (current and the two older layouts).
  // The storage type and the width are asked on every cell access: they
  // follow the public type members and are worked out inline each time.
  int32_t GetStorageType() const {
    if (DbLinkStatus != 0 && (DbLinkMode & 1)) return 99;
    if ((CalcMode == 1 || CalcMode == 3) && Stored == 0) return 98;
    if (CalcMode == 2) return 97;
    if (DbLinkStatus != 0) return Type == 0 ? 0 : 1;
    return OrvFieldStorageType(Type);
  }
  int32_t GetSetterType() const;
  int32_t GetTypeStorage() const;
  int32_t GetValueSize() const {
    if (CalcMode != 0 && Stored == 0) return 0;
    if (DbLinkStatus != 0 && (DbLinkMode & 1)) return 0;
    switch (GetStorageType()) {
      case 0: case 1: case 12: case 15: case 30: case 31: return 4;
      case 3: case 4: case 16: return 8;
      case 5: return 1;
      case 8: return 16;
      case 11: return 108;
      case 13: return 40;
      case 17: return 1528;
      case 18: return 140;
      case 22: case 26: return 104;
      case 24: return 12;
      case 25: return 316;
      case 97: return 16;
      default: return 0;
    }
  }
  int32_t GetLegacyValueSizeNarrow() const;
  int32_t GetLegacyValueSizeWide() const;
  int32_t GetLinkBlockKind() const;
  int32_t IsDbLinkField() const;

  // Cells: rows 0 up in the column, -1 to -16 in the spare area.
  const void* CellPtr(int32_t row, uint32_t* length = nullptr) const;
  uint8_t* CellWordPtr(int32_t row) { return CellAddress(row); }
  const uint8_t* CellWordPtr(int32_t row) const { return CellAddress(row); }
  int32_t GetCellSize(int32_t row) const;
  int SetText(int32_t row, const char16_t* text);
  // The row's text from UTF-8, its trailing white space cut when `cut` and
  // ending at a zero unit as every text does, stored as SetText stores it
  // unless the row holds that text already: 1 stored, 0 the same text kept,
  // -1 nothing stored (no text cell, or a store that cannot take the text:
  // the caller stores it through SetText and its compaction).
  int SetTextFromUtf8(int32_t row, std::string_view value, bool cut);
  int SetBlob(int32_t row, const uint8_t* data, uint32_t length);
  bool HasTextStore() const { return GetStorageType() == 0; }
  bool HasBlobStore() const;

  bool HasNullFlags() const { return (fieldFlags & 1) != 0; }
  int SetNullFlag(int32_t row, uint8_t value);
  // The null-flag bytes from a row on (rows from 0 in the record array,
  // -1 to -20 in the special-row array), null without null flags.
  uint8_t* NullFlagsPtr(int32_t row);
  int IsNull(int32_t row) const;
  // Whether rows `a` and `b` both have cells of the same bytes and the same
  // null flag; *aNull (when given) is row a's flag either way. One working
  // out of the width for both cells, for copies of records that mostly
  // change nothing.
  bool SameCell(int32_t a, int32_t b, int* aNull) const;

  bool MeetsAccessLevel(int level) const { return (level & 0xFF) >= ViewLevel; }
  bool MeetsEditLevel(int level) const { return (level & 0xFF) >= EditLevel; }

  const char16_t* BoolLabel(int32_t value) const;
  static double GetFractionValue(const OrvFraction& fraction);

  // Value storage, sized by the table (capacity cells in the column).
  bool AllocateStorage(int32_t cells);
  bool ResizeColumn(int32_t oldCapacity, int32_t newCapacity, int32_t recordCount);
  bool HasColumn() const { return !column_.Empty(); }
  // Rows 0 to position - 1 move down by count (into room kept before row 0):
  // every row from position on is then count rows higher, the top count
  // rows drop off, and rows position to position + count - 1 are left as
  // they come. The cost grows with position and count, not with the column.
  bool ShiftRowsDown(int32_t position, int32_t count);
  // Rows 0 to first - 1 move up by count over rows first to first + count - 1:
  // the rows after them are then count rows lower, and count empty rows come
  // in at the top. The cost grows with first and count.
  bool ShiftRowsUp(int32_t first, int32_t count);
  // Takes over the other field's column, special rows, null flags and stores
  // (the other field loses them).
  void TakeStorageFrom(OrvDbField& other);
  OrvRecordBuffer* GetTextStore() { return textStore_.get(); }
  // Makes room for texts of this many bytes in all in the text store (made
  // when the field has none yet), in one step; false for a field without
  // texts or when the room cannot be had.
  bool ReserveTextStore(uint32_t bytes);
  OrvBlobBuffer* GetBlobStore() { return blobStore_.get(); }
  // Rebuilds the text store with only the texts the cells refer to (the
  // special rows and every row of the column); 0 when a text cannot be kept.
  int CompactTextStore();
  // Rebuilds the text store with the texts of the special rows and then of
  // every row in row order, so that a scan of the rows reads the store from
  // front to back (after a new record order scattered them). A text shared
  // by several cells gets a copy per cell. 0, with the store unchanged, when
  // the texts do not fit a store or its limit.
  int RebuildTextStoreInRowOrder();
  // The leading bytes of the collation keys of the field's texts as the sort
  // takes them, kept by row while the text and the collation stay the same.
  struct TextKeyWords {
    uint64_t word[2];
    uint32_t tail;
    uint32_t handle;  // the text's offset in the store; kStaleTextKey: none kept
  };
  static constexpr uint32_t kStaleTextKey = 1;  // text offsets are even
  // The kept words of rows 0 to rows - 1 for the current text store and the
  // collation number given (the sort's: its generation and key form; a
  // different number drops the kept words; entries grown or gone stale
  // marked so); null for a field without a text store.
  TextKeyWords* KeptTextKeys(int32_t rows, unsigned collation);
  // The collation number the kept words hold for the current text store, 0
  // when none are kept.
  unsigned KeptTextKeysCollation() const;
  // The kept words of rows first..last move with the rows (the permutation
  // names the old row of each new one, as ApplyRecordOrder's does).
  void PermuteTextKeys(int32_t first, int32_t last, const int32_t* permutation);
  // Drops the kept words (a sort that takes keys too cheap to keep).
  void DropTextKeys();
  // Upper bound of the text store's used bytes (0: none); a text beyond it
  // is refused, so that callers see the refusal they must handle.
  void SetTextStoreLimit(uint32_t bytes) { textLimit_ = bytes; }

  // Value and display texts (field_value_text.cpp, field_display_text.cpp).
  void ValueText(const void* value, char16_t* out, int outSize) const;
  std::u16string ValueTextStr(const void* value) const;
  void FormatForDisplay(const OrvDbField* typeField, const void* value, char16_t* out,
                        int outSize) const;
  std::u16string FormatForDisplayStr(const void* value) const;

  // The binary definition record (orv_db_field_record.cpp).
  int Read(CFile* file);
  void Write(CFile* file) const;
  int ReadOld(CFile* file);
  // The legacy field record (1764 bytes of narrow texts and its calculation
  // and rank sections) of the legacy table layouts.
  int ReadLegacy(CFile* file);
  int LoadFromBuffer(const uint8_t* bytes, uint32_t length);
  uint8_t* SaveToBuffer(uint32_t* length) const;  // free() by the caller
  OrvDbField* Clone() const;

  // Definition.
  char16_t Name[256] = {};
  char16_t Head[32] = {};
  char16_t Tail[32] = {};
  uint8_t HeadHide = 1;
  uint8_t TailHide = 1;
  int32_t Type = 0;
  int32_t Align = 0;
  int32_t DispFlags = 0;
  int32_t ModeEx = 0;
  int32_t CharSize = 16;
  int32_t ExSize = 0;
  int32_t FieldSize = 64;
  int32_t Disp1 = 8;
  int32_t Disp2 = 1;
  uint8_t DateTimeType = 18;
  uint8_t DateTimeTypeEx = 0;
  uint8_t DispKeyF = 0, DispKeyB = 0, RenderKey = 0, RenderSubKey = 0, AttachKey = 0,
          SearchKey = 0, Lock = 0, Qdisp = 0;
  uint8_t Hide[8] = {};  // HideWin, HideInq, HideMenu, HideSrch and four more
  int32_t DbLinkStatus = 0;
  int32_t DbLinkMode = 0;
  char16_t RefField[256] = {};
  char16_t DbName[256] = {};
  char16_t KeyField[256] = {};
  char16_t MapField[256] = {};
  // The four further mapping entries of the link block, 1040 bytes each:
  // int32 use flag at 0, the local field name (256 units) at 4, the linked
  // field name (256 units) at 516, the two resolved indexes at 1028 and 1032.
  OrvLinkMapBlock ExBlock;
  // The resolved link: local key field, linked key field, linked value field
  // (-1 when unresolved) and the linked table's object id (0 when none).
  int32_t LinkLocalKey = -1;
  int32_t LinkKeyIndex = -1;
  int32_t LinkMapIndex = -1;
  int32_t LinkTableId = 0;
  int32_t CalcMode = 0;
  int32_t Stored = 0;
  uint8_t ZeroNul = 0, KeySort = 0, DecorateEmpty = 0, Html = 0, CmykColor = 0, GridOpt1 = 0,
          GridOpt2 = 0, ExOpt1 = 0, SpaceReplace = 0, ExOpt2 = 0, MarkWhite = 0;
  int32_t SpaceChar = 0;
  uint8_t BackColorSet = 0;
  uint32_t BackColor = 0xFFFFFF;
  uint8_t ViewLevel = 0, ExOpt3 = 0, EditLevel = 0, ExOpt4 = 0;
  int32_t ExOpt5 = 0;
  std::u16string TextA;
  std::u16string Options;
  char16_t OnLabel[32] = {};
  char16_t OffLabel[32] = {};
  uint8_t fieldFlags = 0;  // bit 0: per-record null flags
  // Auto-number: a new record gets the column's largest value + 1 (types 1,
  // 2, 3, 4 and 8). Kept with the table at run time.
  uint8_t AutoNumber = 0;

  // Owned blocks (null when absent).
  std::unique_ptr<OrvRankDef> rankDef;
  std::unique_ptr<OrvCalcBlock> calcBlock;
  std::unique_ptr<OrvEnumList> enumList;
  std::unique_ptr<OrvChartDef> chartDef;
  std::unique_ptr<OrvNoteDef> noteDef;

  // Link-index column of a linked field: per row the record number of the
  // match found last in the linked table (empty when the field keeps none).
  std::vector<int32_t> linkIndex;

  // Run-time state.
  uint32_t recordWord = 0;  // the per-record word array marker, or 0
  uint8_t runtime[16] = {};

 private:
  // The header bytes 4 to 707, laid out alike in the current and older records.
  void ReadHeadFields(const uint8_t* head);
  uint8_t* CellAddress(int32_t row) {
    return const_cast<uint8_t*>(static_cast<const OrvDbField*>(this)->CellAddress(row));
  }
  const uint8_t* CellAddress(int32_t row) const { return CellAddress(row, GetValueSize()); }
  // The cell of a row in a field of values `width` bytes wide.
  const uint8_t* CellAddress(int32_t row, int32_t width) const {
    if (width <= 0) return nullptr;
    if (row >= 0) {
      if (column_.Empty() || row >= cells_) return nullptr;
      return column_.Data() + static_cast<size_t>(base_ + row) * width;
    }
    if (spare_.empty() || -row > kOrvSpareCells) return nullptr;
    return spare_.data() + static_cast<size_t>(-row - 1) * width;
  }

  PlatBigBuffer column_;
  PlatBigBytes spare_;
  PlatBigBuffer nullFlags_;
  PlatBigBytes spareNull_;
  int32_t cells_ = 0;
  // Cells before row 0 in the column (and null flags), left by ShiftRowsDown
  // and ShiftRowsUp; the column holds base_ + cells_ cells or more.
  int32_t base_ = 0;
  std::unique_ptr<OrvRecordBuffer> textStore_;
  std::unique_ptr<OrvBlobBuffer> blobStore_;
  uint32_t textLimit_ = 0;
  std::vector<TextKeyWords> textKeys_;
  uint64_t textKeysEpoch_ = 0;
  unsigned textKeysCollation_ = 0;
};
