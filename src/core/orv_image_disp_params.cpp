#include "core/orv_image_disp_params.h"

#include "core/orv_le.h"
#include "platform/plat_file.h"

void OrvImageDispParams::Init(uint8_t bitMask) {
  BitMask = bitMask;
  BitMaskC = 0;
  for (uint32_t& color : colors) color = 0;
}

int OrvImageDispParams::Read(CFile* file, uint64_t length) {
  if (file == nullptr || length != kSize) return 0;
  uint8_t bytes[kSize];
  if (file->Read(bytes, kSize) != static_cast<unsigned>(kSize) || orv_le::GetI32(bytes) != kSize) return 0;
  BitMask = bytes[16];
  BitMaskC = bytes[17];
  for (int i = 0; i < 8; ++i) colors[i] = orv_le::GetU32(bytes + 20 + 4 * i);
  return 1;
}

int OrvImageDispParams::Write(CFile* file) const {
  uint8_t bytes[kSize] = {};
  orv_le::PutI32(bytes, kSize);
  bytes[16] = BitMask;
  bytes[17] = BitMaskC;
  for (int i = 0; i < 8; ++i) orv_le::PutU32(bytes + 20 + 4 * i, colors[i]);
  file->Write(bytes, kSize);
  return 1;
}
