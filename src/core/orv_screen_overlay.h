// OrvScreenOverlay: a picture pinned to the map window rather than to map
// coordinates (a logo, a legend, a credit line), placed as a KML
// ScreenOverlay is: a point of the picture (the image anchor) goes on a point
// of the window (the screen anchor), at a size of its own. Unit codes of the
// three pairs: 0 fraction, 1 pixels, 2 inset pixels (from the far edge); any
// other value counts as fraction.
//
// Stored as one 636-byte record followed by its name, its zlib-deflated
// picture and its image path, each located by a 16-byte entry whose offset
// counts from the record's start.
#pragma once
#include <cstdint>
#include <string>

#include "core/orv_block_data.h"
#include "core/orv_scale_disp_control.h"
#include "graphics/packed_dib_fwd.h"

class CDC;
class CFile;
class QyGdiGraphics;
struct QyDRect;

class OrvScreenOverlay : public OrvBlockData {
 public:
  static constexpr int32_t kRecordSize = 636;

  // Numbered from a process-wide counter (the first overlay gets 1); not
  // shown, anchors at 0 in fractions, size 1 by 1 in fractions, no image.
  OrvScreenOverlay();
  ~OrvScreenOverlay() override;
  OrvScreenOverlay(const OrvScreenOverlay&) = delete;
  OrvScreenOverlay& operator=(const OrvScreenOverlay&) = delete;

  void SetShown(int32_t flag) { m_shown = flag; }
  void SetName(const std::u16string& text) { m_name = text; }
  void SetImagePath(const std::u16string& text) { m_imagePath = text; }
  // Takes the picture over (the previous one is freed); the transparent
  // colour keys only with its top bit set; an opacity of 0 or less is opaque.
  void SetImage(PackedDib* image, uint32_t transparentColor, int32_t opacity);
  void SetImageAnchor(double x, double y) { m_imageX = x, m_imageY = y; }
  void SetImageAnchorUnits(int32_t x, int32_t y) { m_imageXUnits = x, m_imageYUnits = y; }
  void SetScreenAnchor(double x, double y) { m_screenX = x, m_screenY = y; }
  void SetScreenAnchorUnits(int32_t x, int32_t y) { m_screenXUnits = x, m_screenYUnits = y; }
  // A size of 0 or less becomes 1.0 in fractions: the picture's own size.
  void SetSize(double x, double y, int32_t xUnits, int32_t yUnits);
  void SetRotation(double degrees) { m_rotation = degrees; }
  ScaleDispControl& GetScaleDispControl() { return m_scaleControl; }

  // Shown, with a picture whose header size is 40.
  bool IsValid() const;
  bool IsShownAt(double denominator) const { return ScaleDispControl::IsShownAt(m_scaleControl, denominator) != 0; }
  // The picture when it has a 40-byte header, else null.
  const PackedDib* GetImage() const;
  std::u16string GetName() const { return m_name; }

  // Where a picture of w by h device pixels goes in the view (device pixels,
  // y downwards; the screen anchor measured from the left and bottom edges);
  // false for an overlay that is not valid.
  bool Place(const QyDRect& view, double w, double h, QyDRect* out) const;
  // Draws the picture at its own size times scale (device pixels per 96 dpi
  // pixel) into the view, turned by the rotation about the centre of its
  // placed rectangle, with the opacity and the colour key: through the
  // graphics context when one is given and image drawing through it is on,
  // else (or when that fails) on the device context.
  void Draw(CDC* dc, QyGdiGraphics* graphics, const QyDRect& view, double scale) const;

  // Replaces every stored field, the texts and the picture from the record
  // at the file's position; 0 for fewer than 636 bytes available or a record
  // of another size (the overlay then stays as it was). A picture that does
  // not inflate to its recorded size is dropped.
  int Read(CFile* file, uint64_t length) override;
  // The record, the name, the picture (when there is a 40-byte-header one)
  // and the image path; the position ends after the last of them.
  void Write(CFile* file) const override;

  int32_t Number() const { return m_number; }
  int32_t Shown() const { return m_shown; }
  double ImageX() const { return m_imageX; }
  double ImageY() const { return m_imageY; }
  int32_t ImageXUnits() const { return m_imageXUnits; }
  int32_t ImageYUnits() const { return m_imageYUnits; }
  double ScreenX() const { return m_screenX; }
  double ScreenY() const { return m_screenY; }
  int32_t ScreenXUnits() const { return m_screenXUnits; }
  int32_t ScreenYUnits() const { return m_screenYUnits; }
  double SizeX() const { return m_sizeX; }
  double SizeY() const { return m_sizeY; }
  int32_t SizeXUnits() const { return m_sizeXUnits; }
  int32_t SizeYUnits() const { return m_sizeYUnits; }
  double Rotation() const { return m_rotation; }
  uint32_t TransparentColor() const { return m_transparentColor; }
  int32_t Opacity() const { return m_opacity; }
  const std::u16string& ImagePath() const { return m_imagePath; }

 private:
  template <class IO, class Self>
  static void Fields(IO& io, Self& self);

  int32_t m_number = 0;
  int32_t m_shown = 0;
  double m_imageX = 0, m_imageY = 0;
  int32_t m_imageXUnits = 0, m_imageYUnits = 0;
  double m_screenX = 0, m_screenY = 0;
  int32_t m_screenXUnits = 0, m_screenYUnits = 0;
  double m_sizeX = 1.0, m_sizeY = 1.0;
  int32_t m_sizeXUnits = 0, m_sizeYUnits = 0;
  double m_rotation = 0;
  PackedDib* m_image = nullptr;
  uint32_t m_transparentColor = 0;
  int32_t m_opacity = 0;
  ScaleDispControl m_scaleControl;
  std::u16string m_imagePath;
  std::u16string m_name;
};
