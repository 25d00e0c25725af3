// PrintFrameEx: the extended frame of a map print: pictures and texts placed
// on the print, each with its rectangle, three small layout records and four
// distances. Block form only; the pictures are raster images stored inside
// the block in their own binary form.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_block_data.h"
#include "foundation/qy_rect.h"
#include "platform/plat_logfont_value.h"

class OrvImage;

class PrintFrameEx : public OrvBlockData {
 public:
  static constexpr int kHeadSize = 528;
  static constexpr int kImageItemSize = 120;
  static constexpr int kTextItemSize = 240;
  static constexpr int kSettings1Size = 128, kSettings2Size = 120, kSettings3Size = 112, kSpaceSize = 104;

  // Deletes a picture (the image class is not needed where the frame is
  // only held).
  struct ImageDeleter {
    void operator()(OrvImage* image) const;
  };
  struct ImageItem {
    int32_t Kind = 0;  // 0 an embedded picture, 1 an item with a text
    int32_t Value = 0;
    std::unique_ptr<OrvImage, ImageDeleter> Image;
    std::u16string Text;
    QyDRect Rect;
  };
  struct TextItem {
    std::u16string Text;
    plat::LogFontValue Font{};
    int32_t T1 = 0;
    int32_t T2 = 0xFFFF;
    uint32_t T3 = 0x00FFFFFF;
    int32_t T4 = 0;
    int32_t T5 = 0;
    QyDRect Rect;
    TextItem();
  };

  std::vector<ImageItem> ImageItems;
  std::vector<TextItem> TextItems;
  // Settings1
  int32_t A1 = 0, A2 = 1, A3 = 0, A4 = 0, A5 = 0, A6 = 0;
  QyDRect ARect;
  // Settings2
  int32_t B1 = 0, B2 = 0, B3 = 0;
  float B4 = 0.5f;
  // Settings3
  int32_t C1 = 0, C2 = 1;
  QyDRect CRect;
  QyDRect Space{30, 30, 30, 30};

  PrintFrameEx() = default;
  PrintFrameEx(const PrintFrameEx& other);
  PrintFrameEx& operator=(const PrintFrameEx& other);
  ~PrintFrameEx() override;

  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;
  // Deletes the pictures, empties both lists and sets A1, B1 and C1 to 0.
  void Clear();
  // A deep copy: pictures are duplicated.
  void Copy(const PrintFrameEx& other);
};
