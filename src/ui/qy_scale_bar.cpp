// QyScaleBar: choosing a round bar length and drawing it with its labels.
#include "ui/qy_scale_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/qy_draw_scale_ticks.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_logfont.h"

namespace {

constexpr const char16_t* kSection = u"ScaleBar";

std::u16string Widen(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// The device x of boundary i of the bar.
int BoundaryX(int left, int i, double segmentLength, double metresPerPixel) {
  return static_cast<int>(left + i * segmentLength / metresPerPixel + 0.5);
}

SIZE Measure(HDC dc, const std::u16string& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

void Text(HDC dc, int x, int y, UINT align, const std::u16string& text) {
  SetTextAlign(dc, align | TA_TOP);
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

COLORREF QyColorFromText(const std::u16string& text) {
  static const std::u16string kDelimiters = u"RGB(),;:/ \t\r\n";
  int values[3] = {0, 0, 0};
  int found = 0;
  size_t at = 0;
  while (found < 3 && at < text.size()) {
    at = text.find_first_not_of(kDelimiters, at);
    if (at == std::u16string::npos) break;
    const size_t end = std::min(text.find_first_of(kDelimiters, at), text.size());
    const std::u16string token = text.substr(at, end - at);
    values[found++] = std::atoi(std::string(token.begin(), token.end()).c_str());
    at = end;
  }
  return static_cast<COLORREF>(values[0] + values[1] * 256 + values[2] * 65536);
}

QyScaleBar::QyScaleBar() {
  textColor_ = QyColorFromText(QyGetProfileString(kSection, u"TextColor", u""));
  lineColor_ = QyColorFromText(QyGetProfileString(kSection, u"LineColor", u""));
  backgroundColor_ = QyGetProfileColor(kSection, u"BkColor", 0xFFFFFFFFu);
  transparent_ = QyGetProfileInt(kSection, u"TP", 0);
  mode_ = QyGetProfileInt(kSection, u"Mode", 0);
  fixedSegments_ = QyGetProfileInt(kSection, u"NDIGIT", 0);
  maxStretch_ = QyGetProfileDouble(kSection, u"MaxScf", 1.2);
  font_->lfHeight = -15;
  font_->lfWeight = 400;
  font_->lfCharSet = 128;
  font_->lfOutPrecision = 3;
  font_->lfClipPrecision = 2;
  font_->lfQuality = 1;
  font_->lfPitchAndFamily = 49;
  const std::u16string face = u"Arial";
  face.copy(font_->lfFaceName, face.size());
}

void QyScaleBar::ChooseLength(double metres) {
  if (metres < 0.001) {
    shown_ = 0;
    return;
  }
  unit = metres < 1 ? kMillimetres : metres < 1000 ? kMetres : kKilometres;
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", unit == kMillimetres ? metres * 1000 : metres);
  const int first = text[0] - '0';
  const int digits = static_cast<int>(std::strlen(text));
  static const int kCounts[10] = {1, 1, 2, 3, 4, 5, 5, 10, 10, 10};
  segmentCount = kCounts[first >= 0 && first <= 9 ? first : 1];
  double length = unit == kMillimetres ? 0.001 : 1;
  for (int i = 1; i < digits; ++i) length *= 10;
  segmentLength = length;
  if (unit != kMillimetres) {
    if (fixedSegments_ > 0) {
      segmentCount = fixedSegments_;
    } else if (segmentCount == 1 && segmentLength >= 10) {
      segmentCount = 10;
      if (segmentLength == 1000) unit = kMetres;
      segmentLength /= 10;
    }
  }
  shown_ = 1;
}

void QyScaleBar::DrawFitted(HDC dc, RECT* rect, double metresPerPixel, int dpi, HBRUSH background) {
  if (!shown_ || rect == nullptr || !(metresPerPixel > 0)) return;
  const int W = rect->right - rect->left;
  ChooseLength(W * metresPerPixel);
  if (!shown_) return;
  int B = static_cast<int>(segmentCount * segmentLength / metresPerPixel + 16.0 * dpi / 96);
  if (fixedSegments_ > 0 && W > 0) {
    for (int i = 0; i < 100 && static_cast<double>(B) / W > maxStretch_; ++i) {
      ChooseLength(W * metresPerPixel / (static_cast<double>(B) / W));
      if (!shown_) return;
      B = static_cast<int>(segmentCount * segmentLength / metresPerPixel + 16);
    }
  }
  const int inset = (W - B) / 2;
  rect->left += inset;
  rect->right -= inset;
  Draw(dc, rect, unit, segmentLength, segmentCount, metresPerPixel, dpi, background);
}

void QyScaleBar::Draw(HDC dc, const RECT* rect, int unitKind, double length, int count, double metresPerPixel,
                      int dpi, HBRUSH background) {
  if (!shown_ || dc == nullptr || rect == nullptr || !(metresPerPixel > 0) || count < 1) return;
  const int e = dpi * 5 / 96;
  plat::LOGFONTW font = font_;
  font.lfHeight = -2 * e;
  HFONT labelFont = CreateFontIndirectW(&font);
  const HGDIOBJ previousFont = SelectObject(dc, labelFont);
  const COLORREF previousText = SetTextColor(dc, textColor_);
  LOGBRUSH penBrush{BS_SOLID, lineColor_, 0};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, static_cast<DWORD>(dpi * 0.3 / 25.4 + 0.5),
                          &penBrush, 0, nullptr);
  const HGDIOBJ previousPen = SelectObject(dc, pen);
  const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));

  const double multiplier = unitKind == kKilometres ? length / 1000 : unitKind == kMillimetres ? length * 1000 : length;
  char number[32];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(count * multiplier));
  const std::u16string endLabel = Widen(number);
  const std::u16string unitText = unitKind == kMillimetres ? u"mm" : unitKind == kMetres ? u"m" : u"km";
  const SIZE end = Measure(dc, endLabel), unitSize = Measure(dc, unitText), zero = Measure(dc, u"0");

  int left = rect->left + e;
  int right = static_cast<int>(left + count * length / metresPerPixel + 0.5);
  const int shift = (left + right + unitSize.cx) / 2 - (rect->left + rect->right) / 2;
  left -= shift;
  right -= shift;
  const int y = (rect->bottom + rect->top + end.cy) / 2;
  if (background != nullptr) {
    const HGDIOBJ previous = SelectObject(dc, background);
    const int x1 = left - zero.cx, y1 = y - end.cy - e - zero.cy / 2;
    const int x2 = right + zero.cx / 2 + unitSize.cx + dpi * 4 / 96, y2 = y + e + zero.cy / 2;
    PatBlt(dc, x1, y1, x2 - x1, y2 - y1, PATCOPY);
    SelectObject(dc, previous);
  } else if (transparent_ == 0 && backgroundColor_ != 0xFFFFFFFFu) {
    HBRUSH fill = CreateSolidBrush(backgroundColor_);
    FillRect(dc, rect, fill);
    DeleteObject(fill);
  }
  const bool divisions = length / metresPerPixel / 2 > end.cx;
  QyDrawScaleTicks(mode_, left, y, dc, count, length, metresPerPixel, e, divisions ? 1 : 0);

  const int previousMode = SetBkMode(dc, TRANSPARENT);
  const int top = y - end.cy - e;
  Text(dc, right + zero.cx / 2, top, TA_RIGHT, endLabel);
  Text(dc, right + zero.cx / 2 + 2, top, TA_LEFT, unitText);
  Text(dc, left - zero.cx / 2, top, TA_LEFT, u"0");
  if (divisions) {
    for (int i = 1; i < count; ++i) {
      if (count == 10 && i != 5) continue;
      std::snprintf(number, sizeof number, "%d", static_cast<int>(i * multiplier + 0.5));
      const std::u16string label = Widen(number);
      Text(dc, BoundaryX(left, i, length, metresPerPixel) - Measure(dc, label).cx / 2, top, TA_LEFT, label);
    }
  }
  SetBkMode(dc, previousMode);
  SelectObject(dc, previousBrush);
  SelectObject(dc, previousPen);
  SelectObject(dc, previousFont);
  SetTextColor(dc, previousText);
  DeleteObject(pen);
  DeleteObject(labelFont);
}
