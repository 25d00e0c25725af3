// The record-set (ADO) data type a result column stands for, from its ODBC
// description: bit as boolean (11); tiny, small and normal integers signed
// (16, 2, 3) or unsigned (17, 18, 19); 64-bit integers (20, 21); real as
// single (4); float and double as double (5); a fixed-precision-scale
// decimal (a money column) as currency (6); decimal (14); numeric (131);
// date, time and time stamp as the DB date, time and time stamp (133, 134,
// 135); binary columns as long binary (205); anything else as text (202).
#pragma once

#include "platform/plat_odbc.h"

namespace plat {

enum : int {
  kAdoSmallInt = 2, kAdoInteger = 3, kAdoSingle = 4, kAdoDouble = 5, kAdoCurrency = 6, kAdoDate = 7,
  kAdoBoolean = 11, kAdoDecimal = 14, kAdoTinyInt = 16, kAdoUnsignedTinyInt = 17, kAdoUnsignedSmallInt = 18,
  kAdoUnsignedInt = 19, kAdoBigInt = 20, kAdoUnsignedBigInt = 21, kAdoNumeric = 131, kAdoDbDate = 133,
  kAdoDbTime = 134, kAdoDbTimeStamp = 135, kAdoVarWChar = 202, kAdoLongVarBinary = 205,
};

int OdbcAdoTypeOf(const OdbcColumn& column);

}  // namespace plat
