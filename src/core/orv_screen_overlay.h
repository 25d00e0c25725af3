// OrvScreenOverlay: a picture pinned to the map window rather than to map
// coordinates (a logo, a legend, a credit line), placed as a KML
// ScreenOverlay is: a point of the picture (the image anchor) goes on a point
// of the window (the screen anchor), at a size of its own. Unit codes of the
// three pairs: 0 fraction, 1 pixels, 2 inset pixels (from the far edge); any
// other value counts as fraction.
#pragma once
#include <cstdint>
#include <string>

#include "core/orv_scale_disp_control.h"
#include "graphics/packed_dib.h"

struct QyDRect;

class OrvScreenOverlay {
 public:
  // Numbered from a process-wide counter (the first overlay gets 1); not
  // shown, anchors at 0 in fractions, size 1 by 1 in fractions, no image.
  OrvScreenOverlay();
  ~OrvScreenOverlay();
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
