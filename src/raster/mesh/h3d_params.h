// H3DParams: one stored set of 3-D view parameters of an elevation layer. No
// part of the program interprets the values; they are created with their
// defaults or read from a file, kept, and written back unchanged: a 348-byte
// record followed by its two texts.
#pragma once
#include <cstdint>
#include <string>

#include "core/orv_block_data.h"

class H3DParams : public OrvBlockData {
 public:
  static constexpr int32_t kRecordSize = 348;

  H3DParams();
  ~H3DParams() override = default;
  H3DParams(const H3DParams&) = default;
  H3DParams& operator=(const H3DParams&) = default;

  // Reads at the file's position (the length is not used); 1 when read.
  int Read(CFile* file, uint64_t length) override;
  // Writes the record and its texts, leaving the position after them.
  void Write(CFile* file) const override;

  int32_t Int1 = 0, Int2 = 0, Int3 = 1, Int4 = 1;
  double Real1 = 180.0, Real2 = 30.0;
  int32_t Int5 = 600, Int6 = 800;
  double Real3 = 2.0, Real4 = 100.0, Real5 = 20.0, Real6 = 20.0, Real7 = 6370.0;
  double Point[3] = {0.5, 0.5, 100.0};
  int32_t Int7 = 0, Int8 = 0, Int9 = 0;
  double Real8 = 50.0;
  std::u16string Text1, Text2;
};
