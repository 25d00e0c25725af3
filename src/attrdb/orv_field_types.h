// The closed list of attribute field types: display names, keywords (the
// exchange names of XML definitions and import schemas), type codes and the
// storage type behind each; the labels of text-alignment values.
#pragma once
#include <cstdint>

struct OrvFieldTypeInfo {
  const char16_t* displayName;  // empty text for the end entry
  const char16_t* keyword;
  int32_t code;
  int32_t storageType;
};

// Type codes of attribute fields.
enum OrvFieldTypeCode : int32_t {
  kOrvFieldString = 0,
  kOrvFieldInteger = 1,
  kOrvFieldIntegerZeroForward = 2,
  kOrvFieldInteger64 = 3,
  kOrvFieldReal = 4,
  kOrvFieldBool = 5,
  kOrvFieldDegree = 6,
  kOrvFieldFraction = 7,
  kOrvFieldDecimal = 8,
  kOrvFieldNumeric = 9,
  kOrvFieldAlpha = 10,
  kOrvFieldFontFace = 11,
  kOrvFieldColor = 12,
  kOrvFieldTextSize = 13,
  kOrvFieldMask = 14,
  kOrvFieldTextAlign = 15,
  kOrvFieldRotation = 16,
  kOrvFieldCircle = 17,
  kOrvFieldArcArrow = 18,
  kOrvFieldTextBox = 22,
  kOrvFieldDateTime = 23,
  kOrvFieldScaleCtrl = 24,
  kOrvFieldTextAttrib = 25,
  kOrvFieldChart = 26,
  kOrvFieldTextAttribB = 27,
  kOrvFieldBlob = 30,
  kOrvFieldDbInDb = 31,
  kOrvFieldEnum = 32,
};

// The 27 entries in table order; entry 27 is the end entry (empty names).
const OrvFieldTypeInfo* OrvFieldTypeTable();
constexpr int kOrvFieldTypeCount = 27;

// Lookups by code, first match (the storage type from a table by code).
// Unknown codes give empty names, storage type 0
// and an entry that reads as empty; an unknown keyword gives type 0.
const char16_t* OrvFieldTypeName(int32_t code);
const char16_t* OrvFieldTypeKeyword(int32_t code);
int32_t OrvFieldTypeFromKeyword(const char16_t* keyword);  // ignores case
const OrvFieldTypeInfo& OrvFieldTypeEntry(int32_t code);

// The storage class by type code (the first entry of a code holds), looked
// up on every cell access and therefore inline.
constexpr int kOrvMaxTypeCode = 63;
struct OrvStorageByCode {
  int8_t storage[kOrvMaxTypeCode + 1];
};
extern const OrvStorageByCode kOrvStorageByCode;
inline int32_t OrvFieldStorageType(int32_t code) {
  return code >= 0 && code <= kOrvMaxTypeCode ? kOrvStorageByCode.storage[code] : 0;
}

// Label of a text-alignment value ("左上" for values without a label).
const char16_t* OrvTextAlignLabel(int32_t value);
