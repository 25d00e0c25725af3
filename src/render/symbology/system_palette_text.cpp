/*
 * Turns a line-by-line palette description into a RenderParams object and, through it, into a
 * binary resource. ReadSystemPaletteText splits each line into words; pens and brushes are
 * appended at once, while a symbol stays open and gathers the line and area parts after it until
 * the next pen, brush or symbol, or the end of the text, closes it. AddSymbol then packs the parts
 * into one block and appends it as a point pattern. The first bad line ends the reading with a
 * null result. WriteSystemPaletteResource adds the file input and output around this.
 */
#include "render/symbology/system_palette_text.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "core/orv_le.h"
#include "foundation/qy_file.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_items.h"

using namespace orv_le;

namespace {

constexpr int kPartLine = 1, kPartArea = 2;

// The colour is already a colour reference, the width counts for lines only, and an area's points
// include the closing copy of its first one.
struct SymbolPart {
  int kind = 0;
  uint32_t colour = 0;
  float width = 0;
  std::vector<std::pair<double, double>> points;
};

struct Symbol {
  int code = 0;
  std::u16string caption;
  std::vector<SymbolPart> parts;
};

// RRGGBB as a colour reference.
bool ReadColour(const std::string& word, uint32_t* colour) {
  // Testing length and digits first keeps std::stoul from throwing or taking a sign or 0x prefix.
  // FF8000 gives red 255, green 128, blue 0, which RGB packs as 0x0080FF.
  if (word.size() != 6 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  const unsigned long rgb = std::stoul(word, nullptr, 16);
  *colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return true;
}

bool ReadNumber(const std::string& word, double* value) {
  std::istringstream in(word);
  // The number must use up the whole word: 2.5 passes, 2.5mm does not.
  return static_cast<bool>(in >> *value) && in.eof();
}

bool ReadPoint(const std::string& word, std::pair<double, double>* point) {
  // Splits at the first comma, so 1,2,3 fails because 2,3 does not read as one number.
  const size_t comma = word.find(',');
  return comma != std::string::npos && ReadNumber(word.substr(0, comma), &point->first) &&
         ReadNumber(word.substr(comma + 1), &point->second);
}

bool ReadPenStyle(const std::string& word, uint32_t* style) {
  static const std::pair<const char*, int> kStyles[] = {
      {"solid", PS_SOLID}, {"dash", PS_DASH}, {"dot", PS_DOT}, {"dashdot", PS_DASHDOT}};
  for (const auto& [name, value] : kStyles)
    if (word == name) {
      *style = static_cast<uint32_t>(value);
      return true;
    }
  return false;
}

// The vector-symbol block of the parts, framed by their extent.
uint8_t* BuildSymbolBlock(const Symbol& symbol, uint32_t* size) {
  // The first pass sums the block size and finds the extent. The first point seeds the extent,
  // since starting from zero would pull the origin into it: x values 2 to 5 must give 2 to 5, not
  // 0 to 5. A symbol without points gets a frame of zeros.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool first = true;
  uint64_t total = kVSymbolHeaderSize;
  for (const SymbolPart& part : symbol.parts) {
    total += kVSymbolPartHead + kVSymbolPointSize * part.points.size();
    for (const auto& [x, y] : part.points) {
      x1 = first ? x : std::min(x1, x), y1 = first ? y : std::min(y1, y);
      x2 = first ? x : std::max(x2, x), y2 = first ? y : std::max(y2, y);
      first = false;
    }
  }
  uint8_t* block = SymbolBlockAlloc(total);
  // The header holds its own length at 0, the frame from 8, the part count at 44 and the byte
  // length of all parts at 48. DrawVpatPenLine reads the frame from the same offsets 8, 16, 24 and
  // 32, so the layouts must change together.
  PutI32(block, kVSymbolHeaderSize);
  PutF64(block + 8, x1), PutF64(block + 16, y1), PutF64(block + 24, x2), PutF64(block + 32, y2);
  PutI32(block + 44, static_cast<int32_t>(symbol.parts.size()));
  PutI32(block + 48, static_cast<int32_t>(total - kVSymbolHeaderSize));
  uint64_t at = kVSymbolHeaderSize;
  for (const SymbolPart& part : symbol.parts) {
    PutI32(block + at, part.kind);
    PutI32(block + at + 4, static_cast<int32_t>(part.points.size()));
    if (part.kind == kPartLine) {
      ArcPen pen{};
      pen.Color = part.colour;
      pen.Width = part.width;
      ArcPenToSymbolItem(pen, block + at + 8);
    } else {
      PolBrush brush{};
      brush.Color = part.colour;
      brush.ColorTP = 0xFFFFFF;
      PolBrushToSymbolItem(brush, block + at + 8);
    }
    for (size_t i = 0; i < part.points.size(); ++i) {
      PutF64(block + at + kVSymbolPartHead + kVSymbolPointSize * i, part.points[i].first);
      PutF64(block + at + kVSymbolPartHead + kVSymbolPointSize * i + 8, part.points[i].second);
    }
    // Must advance by the same sum that went into the total, or later parts would be written past
    // the block.
    at += kVSymbolPartHead + kVSymbolPointSize * part.points.size();
  }
  *size = static_cast<uint32_t>(total);
  return block;
}

void AddSymbol(RenderParams& palette, const Symbol& symbol) {
  PntPat pattern{};
  SetRecordCaption(pattern.Caption, symbol.caption.c_str());
  pattern.Range0 = pattern.Range1 = symbol.code;
  pattern.Factor = 1;
  pattern.PatternData = BuildSymbolBlock(symbol, &pattern.PatternSize);
  palette.AppendPntPats(&pattern, 1, 0);
  // The block is released right after the append, so this relies on AppendPntPats keeping its own
  // copy.
  SymbolBlockFree(pattern.PatternData);
}

}  // namespace

RenderParams* ReadSystemPaletteText(const std::string& text, std::string* error) {
  auto palette = std::make_unique<RenderParams>();
  palette->SetTitle(u"SystemPalette");
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  std::unique_ptr<Symbol> symbol;
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = "line " + std::to_string(number) + ": " + why;
    return nullptr;
  };
  // Has to run before each new pen, brush or symbol and once more after the loop, or a symbol at
  // the end of the text would be lost.
  auto flushSymbol = [&] {
    if (symbol) AddSymbol(*palette, *symbol);
    symbol.reset();
  };
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so an error names the true line of the
    // text.
    ++number;
    // Everything from the first # is cut, so neither a colour nor a caption can contain one.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    const std::string& key = words[0];
    double code = 0;
    if (key == "pen") {
      flushSymbol();
      // Zeroed, so a pen without a STYLE word keeps style 0, which is PS_SOLID.
      ArcPen pen{};
      double width = 0;
      if (words.size() < 5 || words.size() > 6 || !ReadNumber(words[1], &code) || !ReadNumber(words[3], &width) ||
          !ReadColour(words[4], &pen.Color) || (words.size() == 6 && !ReadPenStyle(words[5], &pen.Style)))
        return fail("pen CODE CAPTION WIDTH RRGGBB [STYLE]");
      // Both ends of the range get the same code, so the record stands for a single value; a
      // fraction in CODE is dropped.
      pen.Range0 = pen.Range1 = static_cast<int32_t>(code);
      pen.Width = static_cast<float>(width);
      SetRecordCaption(pen.Caption, plat::FromUtf8(words[2]).c_str());
      palette->AppendArcPens(&pen, 1, 0);
    } else if (key == "brush") {
      flushSymbol();
      PolBrush brush{};
      if (words.size() != 4 || !ReadNumber(words[1], &code) || !ReadColour(words[3], &brush.Color))
        return fail("brush CODE CAPTION RRGGBB");
      brush.Range0 = brush.Range1 = static_cast<int32_t>(code);
      brush.ColorTP = 0xFFFFFF;
      SetRecordCaption(brush.Caption, plat::FromUtf8(words[2]).c_str());
      palette->AppendPolBrushes(&brush, 1, 0);
    } else if (key == "symbol") {
      flushSymbol();
      if (words.size() != 3 || !ReadNumber(words[1], &code)) return fail("symbol CODE CAPTION");
      symbol = std::make_unique<Symbol>();
      symbol->code = static_cast<int>(code);
      symbol->caption = plat::FromUtf8(words[2]);
    } else if (key == "line" || key == "area") {
      if (!symbol) return fail("a part outside a symbol");
      SymbolPart part;
      part.kind = key == "line" ? kPartLine : kPartArea;
      // Points follow the key, the colour and, for a line, the width. A line therefore needs at
      // least five words and an area four, with the area's third point checked further down.
      const size_t firstPoint = key == "line" ? 3 : 2;
      double width = 0;
      if (words.size() < firstPoint + 2 || !ReadColour(words[1], &part.colour) ||
          (key == "line" && !ReadNumber(words[2], &width)))
        return fail(key == "line" ? "line RRGGBB WIDTH X,Y X,Y ..." : "area RRGGBB X,Y X,Y X,Y ...");
      part.width = static_cast<float>(width);
      for (size_t i = firstPoint; i < words.size(); ++i) {
        std::pair<double, double> p;
        if (!ReadPoint(words[i], &p)) return fail("a point is X,Y in millimetres");
        part.points.push_back(p);
      }
      if (part.kind == kPartArea) {
        // Tested before the ring is closed, so the added point cannot stand in for a missing one;
        // three given points are stored as four.
        if (part.points.size() < 3) return fail("an area needs three points");
        part.points.push_back(part.points.front());
      }
      symbol->parts.push_back(std::move(part));
    } else {
      return fail("unknown record " + key);
    }
  }
  flushSymbol();
  palette->SortArcPens(1);
  palette->SetModified(0);
  return palette.release();
}

int WriteSystemPaletteResource(const std::string& textPath, const std::string& outputPath, std::string* error) {
  std::ifstream in(textPath, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = "cannot read " + textPath;
    return 0;
  }
  std::stringstream all;
  all << in.rdbuf();
  std::unique_ptr<RenderParams> palette(ReadSystemPaletteText(all.str(), error));
  if (!palette) return 0;
  const int throwMode = QyFileThrowMode;
  // The mode is global, so it is changed for the create call only and then put back; a failed
  // create is caught by the null test below.
  QyFileThrowMode = 0;
  std::unique_ptr<QyFile> file(QyCreateOutputFile(plat::FromUtf8(outputPath)));
  QyFileThrowMode = throwMode;
  int code = 0;
  // The same three parts that LoadDefaultSystemPalette asks for; the two masks have to change
  // together.
  const uint32_t parts = kRpPartArcPens | kRpPartPolBrushes | kRpPartPntPats;
  if (!file || palette->WriteBinary(file.get(), &code, nullptr, parts) <= 0) {
    if (error != nullptr) *error = "cannot write " + outputPath;
    return 0;
  }
  file->Close();
  return 1;
}
