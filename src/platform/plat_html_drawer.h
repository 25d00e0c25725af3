// The HTML drawer of labels: a small HTML document (formatted text, tables)
// laid out under a default style sheet at a resolution, measured, and drawn
// into a rectangle of a device context. Laid out by Qt's rich-text engine.
#pragma once
#include <memory>
#include <string>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont_fwd.h"

class PlatHtmlDrawer {
 public:
  PlatHtmlDrawer();
  ~PlatHtmlDrawer();
  PlatHtmlDrawer(const PlatHtmlDrawer&) = delete;
  PlatHtmlDrawer& operator=(const PlatHtmlDrawer&) = delete;

  void SetResolution(int dpi);
  void SetDefaultFont(const plat::LOGFONTW& font);
  // The default font size in pixels at 96 dpi.
  void SetDefaultFontSize(double pixels);
  void SetStyleSheet(const std::u16string& css);
  void SetLineHeightFactor(double factor);
  // The background of the default style: OPAQUE fills the rectangle.
  void SetDefaultBackground(int mode, COLORREF colour);

  // The size the text takes (calculate mode), in device pixels.
  SIZE Measure(const std::u16string& html);
  // Draws the text into the rectangle (draw mode); logged as "HtmlDraw".
  void Draw(HDC dc, const std::u16string& html, const RECT& rect);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
