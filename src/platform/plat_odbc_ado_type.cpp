/*
 * Maps a column's SQL type code to an ADO type number in one switch that keeps no state and cannot
 * fail.
 */
#include "platform/plat_odbc_ado_type.h"

#include <sql.h>
#include <sqlext.h>

namespace plat {

int OdbcAdoTypeOf(const OdbcColumn& column) {
  // Matters only for the four integer sizes below.
  const bool u = column.isUnsigned;
  switch (column.sqlType) {
    case SQL_BIT: return kAdoBoolean;
    case SQL_TINYINT: return u ? kAdoUnsignedTinyInt : kAdoTinyInt;
    case SQL_SMALLINT: return u ? kAdoUnsignedSmallInt : kAdoSmallInt;
    case SQL_INTEGER: return u ? kAdoUnsignedInt : kAdoInteger;
    case SQL_BIGINT: return u ? kAdoUnsignedBigInt : kAdoBigInt;
    case SQL_REAL: return kAdoSingle;
    // ODBC's SQL_FLOAT is double precision, so it joins SQL_DOUBLE rather than SQL_REAL.
    case SQL_FLOAT:
    case SQL_DOUBLE: return kAdoDouble;
    case SQL_DECIMAL: return column.fixedPrecScale ? kAdoCurrency : kAdoDecimal;
    case SQL_NUMERIC: return kAdoNumeric;
    case SQL_TYPE_DATE:
    case SQL_DATE: return kAdoDbDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return kAdoDbTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return kAdoDbTimeStamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return kAdoLongVarBinary;
    // Character types and codes unknown here end up as text.
    default: return kAdoVarWChar;
  }
}

}  // namespace plat
