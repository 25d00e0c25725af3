// The attribute table's clipboard and drag formats, registered by name: a
// field index ("ORV-LONG"), a list of indexes ("ORV-LONG-Array"), a cell
// value with its field's definition ("ORV7-DB") and a row index
// ("ORV7-DBREC"); and the cell block of "ORV7-DB":
//   offset 0, 4 bytes: L1, the byte length of the field definition
//   offset 4, 4 bytes: L2, the byte length of the value
//   offset 8, L1 bytes: the field's definition (its block form)
//   offset 8 + L1, L2 bytes: the record's stored value (a text with its
//   terminator as UTF-16)
// all little-endian. A block may come from another program: it is read
// with every length checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class OrvDb;
class OrvDbField;

inline constexpr char16_t kOrvLongFormatName[] = u"ORV-LONG";
inline constexpr char16_t kOrvLongArrayFormatName[] = u"ORV-LONG-Array";
inline constexpr char16_t kOrvDbFormatName[] = u"ORV7-DB";
inline constexpr char16_t kOrvDbRecFormatName[] = u"ORV7-DBREC";

// The four formats registered (once; the numbers stay the same).
void RegisterAttrTableClipboardFormats();
unsigned OrvLongClipboardFormat();
unsigned OrvLongArrayClipboardFormat();
unsigned OrvDbClipboardFormat();
unsigned OrvDbRecClipboardFormat();
// The type a registered format travels under on the desktop's clipboard and
// in drags ("application/x-velunor-" and its name).
std::string AttrTableMimeType(const char16_t* formatName);

// The cell block of the field's value in the record; empty when the field
// has no value there or its length is 0.
std::vector<uint8_t> MakeCellDragBlock(const OrvDbField& field, int32_t record);
// The definition (into a field of its own) and the value of a block:
// false when a length does not fit the block or the definition does not
// read (the value untouched).
bool ReadCellDragBlock(const uint8_t* block, size_t size, OrvDbField* field, std::vector<uint8_t>* value);

// The type a value drop compares: the field's type through the field-type
// table (its storage class).
int CellDragBaseType(const OrvDbField& field);

// What a cell block dropped on a cell did.
enum class CellDropResult {
  kRefused,      // the block does not read, or its value does not fit the cell
  kTypesDiffer,  // the dragged field's type is not the target's: nothing written
  kUnchanged,    // the cell already held the value
  kStored,
};
// Stores the block's value in the table's cell: a colour converted between
// RGB and CMYK as the two fields store them, a file or table package as its
// bytes, a text up to its terminator, any other value as its raw bytes when
// they are as long as the cell's. Recorded for undo, except packages (whose
// old bytes the undo history does not keep).
CellDropResult StoreCellDragBlock(OrvDb& table, int field, int32_t record, const uint8_t* block, size_t size);

// A 4-byte index block ("ORV-LONG", "ORV7-DBREC") and its reading; false
// for a block of another size.
std::vector<uint8_t> MakeIndexBlock(int32_t index);
bool ReadIndexBlock(const uint8_t* block, size_t size, int32_t* index);
