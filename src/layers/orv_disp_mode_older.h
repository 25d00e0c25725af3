// The earlier stored forms of a display mode's per-layer record, kept in the
// current form once read.
#pragma once
#include <cstdint>
#include <vector>

// Reads the bytes of one per-layer record of the previous block generation
// (or of the current form) and replaces them by the current form; false when
// they do not read as a record.
bool OrvDispModeRecordToCurrent(std::vector<uint8_t>* bytes);
