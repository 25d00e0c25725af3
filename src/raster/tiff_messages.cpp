/*
 * Passes on the messages collected by the OrvWTiff error functions, splitting the text at CRLF and
 * marking lines that match a missing-codec phrase.
 */
#include "raster/tiff_messages.h"

#include "raster/orv_wtiff_errors.h"

namespace {

// libtiff's words for a codec that is absent from this build.
bool NamesMissingCodec(const std::u16string& line) {
  for (const char16_t* words : {u"is not configured", u"not implemented", u"support is not configured"})
    if (line.find(words) != std::u16string::npos) return true;
  return false;
}

}  // namespace

void TiffClearMessages() { OrvWTiffClearErrors(); }

std::u16string TiffGetMessages() {
  const std::u16string all = OrvWTiffGetErrors();
  std::u16string marked;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(u"\r\n", start);
    if (end == std::u16string::npos) end = all.size();
    std::u16string line = all.substr(start, end - start);
    // A line that already carries the marker gets no second one.
    if (NamesMissingCodec(line) && line.find(kTiffGdalMarker) == std::u16string::npos)
      line += std::u16string(u" ") + kTiffGdalMarker;
    // Leading empty lines vanish, as nothing precedes them to separate.
    if (!marked.empty()) marked += u"\r\n";
    marked += line;
    // Without a final CRLF this passes the size, ending the loop: "ab" gives 4.
    start = end + 2;
  }
  return marked;
}
