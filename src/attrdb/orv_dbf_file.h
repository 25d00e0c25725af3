// The dBASE table file as the readers take it: the 32-byte header, the field
// descriptors up to the 0x0D byte, and fixed-length records whose first byte
// is the deletion mark. One decoding for the table import and the Shapefile
// reader: fields defined from the descriptors, values stored cell by cell.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class OrvDb;

struct _DBF_FD {
  char Name[11];
  char Type;
  uint8_t Reserved1[4];
  uint8_t Length;
  uint8_t Decimals;
  uint8_t Reserved2[14];
};
static_assert(sizeof(_DBF_FD) == 32, "a dBASE field descriptor is 32 bytes");

// The byte that ends the descriptor list, and the end-of-file mark.
constexpr uint8_t kDbfDescriptorEnd = 0x0D;
constexpr uint8_t kDbfEndOfFile = 0x1A;
constexpr size_t kDbfHeaderSize = 32;

// Error codes of the readers.
enum OrvDbfError : int {
  kDbfCannotOpen = 100,
  kDbfDamaged = 102,
  kDbfNoFields = 1010,
};

class OrvDbfFile {
 public:
  enum class Record { kLive, kDeleted, kEnd };

  // Reads the header and the descriptors of the bytes, which must outlive
  // the object. 1, or 0 with the code: 0 for a header under 32 bytes, 102
  // for a version byte whose two low bits are not both set or a descriptor
  // cut short, 1010 for no descriptor. The bytes are the whole file, or its
  // head when fileLength (the whole file's) is given; a file read piece by
  // piece then shows its records through SetWindow.
  int Parse(std::string_view bytes, int* code, uint64_t fileLength = 0);

  // The bytes (which must outlive their use) hold the file from offset on.
  // Locate and Bytes see only what the window holds.
  void SetWindow(std::string_view bytes, uint64_t offset);
  uint64_t WindowOffset() const { return base_; }
  size_t WindowSize() const { return bytes_.size(); }
  uint64_t FileLength() const { return length_; }
  // Where record n (from 1) begins in the file, its deletion mark included.
  uint64_t RecordOffset(int32_t ordinal) const;
  // The bytes a record's values are read from, from its offset: its length,
  // or more when the fields claim more than the header's record length.
  size_t RecordSpan() const;

  const std::vector<_DBF_FD>& Fields() const { return fields_; }
  const uint8_t* Header() const { return header_; }
  size_t DescriptorEnd() const { return descriptorEnd_; }
  size_t RecordStart() const { return recordStart_; }
  int RecordLength() const { return recordLength_; }
  // The field's name bytes, up to the first NUL (at most 11).
  std::string_view RawName(size_t field) const;

  // Text and logical fields declared 254 bytes or more wide take an equal
  // share of the record's bytes that no field claims ("C254").
  void SetWideTexts(bool on);
  size_t ExtraWidth() const { return extra_; }
  // The bytes read for the field: its length, with the share above.
  size_t ReadWidth(size_t field) const;

  // Where the values of record n (from 1) begin in the file; kEnd past the
  // last record (or the window) or at the end mark. A record marked '*' is
  // kDeleted.
  Record Locate(int32_t ordinal, size_t* values) const;
  // The bytes of a value at the position in the file, shorter when the file
  // (or the window) ends first.
  std::string_view Bytes(size_t at, size_t width) const;

  // The table field type of a descriptor; numericType makes 'N' with
  // decimals a numeric (type 9) field instead of a real one.
  static int FieldType(const _DBF_FD& fd, int numericType);

  // Appends one field per descriptor (names through the code page, display
  // width from the length and the average character width).
  void DefineFields(OrvDb& table, unsigned codePage, int charWidth, int numericType) const;
  // Stores the values found at the position into the table's record; a
  // numeric field is widened (integer, 64-bit integer, real) when a value
  // needs it. 1, or 0 when a value was cut short by the file's end (that
  // cell is left as it was, the others are read).
  int StoreRecord(OrvDb& table, int32_t record, size_t at, unsigned codePage, int numericType) const;

 private:
  std::string_view bytes_;
  uint64_t base_ = 0;    // the file offset of bytes_
  uint64_t length_ = 0;  // the whole file's length
  uint8_t header_[kDbfHeaderSize] = {};
  std::vector<_DBF_FD> fields_;
  size_t descriptorEnd_ = 0;
  size_t recordStart_ = 0;
  int recordLength_ = 0;
  int fieldBytes_ = 0;
  bool deletionMark_ = true;
  bool wideTexts_ = false;
  size_t extra_ = 0;
};

// The names of a code-page file's text: 65001 for "UTF-8" or "UTF8", 932
// for "CP932" (any case, nothing else in the text), else 0.
unsigned OrvDbfCodePageOfCpg(std::string_view text);
