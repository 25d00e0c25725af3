// The block form's reader of one field's cells, shared by the block load and
// the paged source of shadow tables.
#pragma once
#include <cstdint>

class CFile;
class OrvDbField;

// Reads count cells of the field from row on (the stored form of its kind;
// span: the column's byte length when known, else 0); false on a short read.
bool OrvDbReadFieldCells(CFile* file, OrvDbField* field, int32_t row, int count, int64_t span);
