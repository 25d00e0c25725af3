// DrawTextW over the text extent, metrics and TextOutW of the stand-in.
#include "platform/plat_draw_text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool IsWide(char16_t c) { return c >= 0x2E80; }

int Width(HDC dc, const std::u16string& line) {
  if (line.empty()) return 0;
  SIZE size{};
  GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
  return size.cx;
}

// The pieces a line may break after: a word with the spaces after it, or a
// single wide character.
std::vector<std::u16string> Pieces(const std::u16string& paragraph) {
  std::vector<std::u16string> pieces;
  std::u16string piece;
  for (size_t i = 0; i < paragraph.size(); ++i) {
    const char16_t c = paragraph[i];
    if (IsWide(c) && !piece.empty() && piece.back() != u' ') {
      pieces.push_back(piece);
      piece.clear();
    }
    piece.push_back(c);
    const bool next = i + 1 < paragraph.size();
    const bool ends = IsWide(c) || (c == u' ' && (!next || paragraph[i + 1] != u' '));
    if (ends && next) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::u16string TrimEnd(std::u16string text) {
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

void BreakParagraph(HDC dc, const std::u16string& paragraph, int width, bool wrap, std::vector<std::u16string>* lines) {
  if (!wrap) {
    lines->push_back(paragraph);
    return;
  }
  std::u16string line;
  for (const std::u16string& piece : Pieces(paragraph)) {
    if (!line.empty() && Width(dc, TrimEnd(line + piece)) > width) {
      lines->push_back(TrimEnd(line));
      line.clear();
    }
    line += piece;
  }
  lines->push_back(TrimEnd(line));
}

}  // namespace

int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
  if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
  const std::u16string all = count < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(count));
  const int width = rect->right - rect->left;
  std::vector<std::u16string> lines;
  std::u16string paragraph;
  for (char16_t c : all) {
    if (c == u'\r') continue;
    if (c == u'\n') {
      BreakParagraph(dc, paragraph, width, (format & DT_WORDBREAK) != 0, &lines);
      paragraph.clear();
    } else {
      paragraph.push_back(c);
    }
  }
  BreakParagraph(dc, paragraph, width, (format & DT_WORDBREAK) != 0, &lines);

  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int lineHeight = metrics.tmHeight;
  const int height = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const std::u16string& line : lines) widest = std::max(widest, Width(dc, line));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  const UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP);
  int y = rect->top;
  for (const std::u16string& line : lines) {
    const int w = Width(dc, line);
    int x = rect->left;
    if (format & DT_RIGHT) x = rect->right - w;
    else if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    if (!line.empty()) TextOutW(dc, x, y, line.data(), static_cast<int>(line.size()));
    y += lineHeight;
  }
  SetTextAlign(dc, align);
  return height;
}
