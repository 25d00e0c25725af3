// The screen-overlay section of the binary project image: an item table of
// one 24-byte entry per place of the project's overlay list, then each
// overlay's record (item kind 1); empty places stay zero entries.
#pragma once
#include <cstdint>
#include <vector>

#include "project/project_file_layout.h"

class CFile;
class OrvScreenOverlay;

// Appends a new overlay for each item of kind above 0 that reads itself
// with its item's length; items that do not read are dropped.
void OrvReadScreenOverlaySection(CFile* file, const std::vector<OrvSectionEntry>& items, int64_t base,
                                 std::vector<OrvScreenOverlay*>* overlays);
// Writes the table and the records at the file's position; the position
// ends after the last record.
void OrvWriteScreenOverlaySection(CFile* file, int64_t base, const std::vector<OrvScreenOverlay*>& overlays);
