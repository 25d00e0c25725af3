// Stand-in for the OLE VARIANT that outside databases hand back: the type
// word (with the array and by-reference flags) and the value of each kind,
// a safe array as its bytes and element count.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum VarType : uint16_t {
  VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
  VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
  VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
  VT_INT = 22, VT_UINT = 23, VT_VOID = 24, VT_HRESULT = 25, VT_PTR = 26, VT_SAFEARRAY = 27,
  VT_CARRAY = 28, VT_USERDEFINED = 29, VT_LPSTR = 30, VT_LPWSTR = 31, VT_RECORD = 36,
  VT_FILETIME = 64, VT_BLOB = 65, VT_STREAM = 66, VT_STORAGE = 67, VT_STREAMED_OBJECT = 68,
  VT_STORED_OBJECT = 69, VT_BLOB_OBJECT = 70, VT_CF = 71, VT_CLSID = 72,
  VT_ARRAY = 0x2000, VT_BYREF = 0x4000,
};

// A one-dimensional safe array: its bytes and element count.
struct SafeArray {
  std::vector<uint8_t> data;
  uint32_t elements = 0;
};

// The 16-byte OLE DECIMAL.
struct VarDecimal {
  uint16_t reserved = 0;
  uint8_t scale = 0;
  uint8_t sign = 0;
  uint32_t hi32 = 0;
  uint64_t lo64 = 0;
};

struct VARIANT {
  uint16_t vt = VT_EMPTY;
  int16_t iVal = 0;
  int32_t lVal = 0;  // VT_I4 and VT_INT
  float fltVal = 0;
  double dblVal = 0;  // VT_R8 and VT_DATE (days since 1899-12-30)
  int64_t cyVal = 0;  // currency: the value x 10000
  int16_t boolVal = 0;
  int8_t cVal = 0;
  uint8_t bVal = 0;
  uint16_t uiVal = 0;
  uint32_t ulVal = 0;  // VT_UI4 and VT_UINT
  std::u16string bstrVal;
  VarDecimal decVal;
  const SafeArray* parray = nullptr;
};

}  // namespace plat
