// The image print record (print kind 2) with its click-map record, and the
// auxiliary print record (print kind 3) of a print setting. Block forms only;
// besides their paper size and print area the fields are kept as they come.
#pragma once
#include <cstdint>
#include <string>

#include "core/orv_block_data.h"
#include "foundation/qy_rect.h"
#include "print/print_frame_info.h"

class ClickMapInfo : public OrvBlockData {
 public:
  static constexpr int kSize = 128;
  int32_t Int1 = 0;
  int32_t Ints[12] = {0, 0, 1, 0, 5, 5, 0, 5, 0, 0, 0, 0};  // Int2 to Int13
  int32_t Int14 = 0;

  // Reads only a 128-byte entry whose first word is 128.
  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;
  void Copy(const ClickMapInfo& other) { *this = other; }
  ClickMapInfo() = default;
  ClickMapInfo(const ClickMapInfo&) = default;
  ClickMapInfo& operator=(const ClickMapInfo&) = default;
};

class ImagePrintInfo : public OrvBlockData {
 public:
  static constexpr int kHeadSize = 652;
  static constexpr int kExtraSize = 96;

  int32_t SizeX = 800, SizeY = 600, Int3 = 0, Int4 = 96, Int5 = 0;
  std::u16string Text1;
  int32_t Int6 = 0;
  QyRotRect PrintArea;
  int32_t Int7 = 0, Int8 = 0;
  QyRotRect Rect2;
  int32_t Int9 = 1, Int10 = 0;
  PrintFrameInfo Frame;
  std::u16string Text2, Text3;
  int32_t Int11 = 0;  // only in the older project block
  ClickMapInfo ClickMap;
  int32_t Extra1 = 0, Extra2 = 0, Extra3 = 20, Extra4, Extra5;
  uint32_t Extra6 = 0x00C0C0C0;
  int32_t Extra7 = 0, Extra8 = 0;

  ImagePrintInfo();
  ImagePrintInfo(const ImagePrintInfo&) = default;
  ImagePrintInfo& operator=(const ImagePrintInfo&) = default;

  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;
  void Copy(const ImagePrintInfo& other) { *this = other; }
};

class AuxPrintInfo : public OrvBlockData {
 public:
  static constexpr int kHeadSize = 772;

  double Real1 = 2500, Real2 = 800, Real3 = 600, Real4 = 800, Real5 = 600, Real6 = 800, Real7 = 600;
  int32_t Int1 = 1;
  std::u16string Text1;
  int32_t Int2 = 0, Int3 = 0, Int4 = 400, Int5 = 0, Int6 = 0;
  QyRotRect PrintArea;
  int32_t Int7 = 0, Int8 = 0;
  QyRotRect Rect2;
  int32_t Int9 = 1, Int10 = 0;
  PrintFrameInfo Frame;
  std::u16string Text2, Text3, Text4;
  int32_t Int11 = 0, Int12 = 0, Int13 = 1;

  AuxPrintInfo() = default;
  AuxPrintInfo(const AuxPrintInfo&) = default;
  AuxPrintInfo& operator=(const AuxPrintInfo&) = default;

  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;
  void Copy(const AuxPrintInfo& other) { *this = other; }
};
