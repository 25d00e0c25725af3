// Field rules the record operations of the attribute table share.
#pragma once

#include "attrdb/orv_db_field.h"

// A calculated field whose values are not stored: its cells are computed,
// never copied.
inline bool IsCalculated(const OrvDbField* f) { return (f->CalcMode == 1 || f->CalcMode == 3) && f->Stored == 0; }
