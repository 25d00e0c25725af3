// The fixed sizes and section numbers of the wide-area line set's block
// forms, and the conversions between the entry forms, shared by the current
// and the older readers.
#pragma once
#include <cstdint>

#include "raster/waline/orv_layer_info.h"

class LayerDisp;

namespace waline_form {

constexpr int32_t kSetHeadSize = 544;
constexpr int32_t kSlotHeadSize = 692;
constexpr int kSlotDirectoryAt = 52;
constexpr int kSlotSectionCount = 16;

enum SlotSection : int {
  kSlotTitle = 0,
  kSlotShortEntries = 1,  // the 1216-byte entry form
  kSlotTexts = 2,         // paths and titles, 2 per entry
  kSlotScale = 3,
  kSlotDefaultDisp = 4,
  kSlotEntries = 5,       // the 1264-byte entry form
  kSlotTileSource = 6,
};

constexpr int kEntryHeadBytes = 44;
constexpr int kDispBytes = 132;
constexpr int kShortDispBytes = 120;
constexpr int kShortEntrySize = 1216;
constexpr int kShortEntryCoordAt = 524;
constexpr int kDefaultDispUnit = 136;
constexpr int kDefaultDispBytes = 544;

void EntryTo1216(const _OrvLayerInfoSt& entry, uint8_t* out);
// The full entry with the last 12 bytes of each display record zero.
void EntryFrom1216(const uint8_t* in, _OrvLayerInfoSt* entry);
void DefaultDispTo(LayerDisp* records, uint8_t* out);
void DefaultDispFrom(const uint8_t* in, LayerDisp* records);

}  // namespace waline_form

// The 152-byte display record of version 500 into a display record's values
// (its third single byte and its scale range are left as they are).
void OrvConvertLegacyLayerDisp(const uint8_t* legacy, LayerDispValues* out);
// The 1828-byte entry of version 500 into a zeroed entry, without its texts.
void OrvConvertLegacyLayerInfo(const uint8_t* legacy, _OrvLayerInfoSt* out);
