/*
 * Turns the line-based text of a system project into plain description structs, and those structs
 * into live project objects. ReadSystemProjectDescription splits the text into words line by line
 * and feeds them to one Reader, which remembers the object opened last so that the lines after it
 * attach to it. AddDescribedObjects then builds the layers, symbology sets and tables whose titles
 * the project lacks and hands them over. Point symbols are drawn in memory by sampling a shape,
 * then flattened onto a key colour before they go into a pattern.
 */
#include "tools/system_project_description.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "crs/coord_info.h"
#include "foundation/qy_string_copy.h"
#include "graphics/packed_dib.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_record_copy.h"
#include "tools/project_def.h"
#include "tools/project_def_symbols.h"

namespace {

using project_def::SameText;

// The position in this list is the datum number stored in the layer (Tokyo 0, JGD2000 1, JGD2011
// 2), so new names belong at the end.
constexpr const char16_t* kDatumNames[] = {u"Tokyo", u"JGD2000", u"JGD2011"};
// Same order as DescribedShape: the index found here is stored as the shape and switched on in
// Inside.
constexpr const char16_t* kShapeNames[] = {u"circle", u"square", u"triangle", u"cross"};
// Both values read the same with red and blue exchanged, so the byte order of the colour does not
// matter here.
constexpr uint32_t kMagenta = 0xFF00FF, kWhite = 0xFFFFFF;
// The symbols' drawing: a rim of this many pixels in a darker colour, each
// pixel sampled 4 x 4 times.
constexpr double kRimWidth = 1.5;
// Per axis: a pixel takes 16 samples, so its alpha can have 17 levels.
constexpr int kSamples = 4;
// A pixel wholly in the rim has its channels multiplied by this: 200 becomes 110.
constexpr double kRimShade = 0.55;

// Index of the word in the names (letter case ignored), or -1.
template <size_t N>
int IndexOf(const std::u16string& word, const char16_t* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (SameText(word, names[i])) return static_cast<int>(i);
  return -1;
}

// Succeeds only if strtol uses the word up to its end, so "12" passes and "12px" does not. On
// failure *value keeps what it had.
bool ReadInt(const std::u16string& word, int* value) {
  const std::string text = plat::ToUtf8(word);
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The empty word needs its own test: strtol would stop at once on the terminating zero, which
  // looks like a full match.
  if (text.empty() || *end != 0) return false;
  *value = static_cast<int>(v);
  return true;
}

// The field type of an exchange keyword, or -1.
int TypeOfKeyword(const std::u16string& word) {
  // The type is turned back into its keyword and compared with the word, so whatever number the
  // lookup gives for an unknown word is not taken for a match.
  const int type = OrvFieldTypeFromKeyword(word.c_str());
  return SameText(word, OrvFieldTypeKeyword(type)) ? type : -1;
}

// Holds the parsing state between lines. Lines such as field, record and point do not name the
// object they belong to; they go to the last element of the matching list, so the order of lines
// in the text matters.
class Reader {
 public:
  // errors may be null: lines that cannot be taken are then passed over without a report.
  explicit Reader(std::u16string* errors) : errors_(errors) {}

  // Needs at least one word, as w[0] is read unchecked. Each branch tests keyword, word count and
  // open object together, so a known keyword with a wrong count or in the wrong place ends in the
  // last branch.
  void Line(int number, const std::vector<std::u16string>& w) {
    number_ = number;
    const std::u16string& key = w[0];
    const size_t n = w.size();
    if (SameText(key, u"project") && n == 2) {
      out.title = w[1];
    } else if (SameText(key, u"layer") && n >= 3) {
      ReadLayer(w);
    } else if (SameText(key, u"points") && n == 2 && object_ == kLayer) {
      // The test for kLayer also guarantees that the list is not empty, so back() is valid. The
      // other branches rely on object_ in the same way.
      out.layers.back().pointSymbols = w[1];
    } else if (SameText(key, u"field") && n >= 3 && n <= 8 && object_ != kSymbols && object_ != kNone) {
      ReadField(w);
    } else if (SameText(key, u"initial") && n == 3 && object_ == kLayer) {
      ReadInitial(w);
    } else if (SameText(key, u"table") && n == 2) {
      out.tables.push_back({w[1], {}, {}});
      object_ = kTable;
    } else if (SameText(key, u"record") && object_ == kTable) {
      DescribedTable& table = out.tables.back();
      // Counted against the fields declared so far: with three fields the line has four words, the
      // keyword included.
      if (n - 1 != table.fields.size()) return Fail(u"a record needs one value per field");
      // Value i belongs to field i; AddDescribedObjects uses the position as the field index.
      table.records.emplace_back(w.begin() + 1, w.end());
    } else if (SameText(key, u"symbols") && n == 3) {
      ReadSymbols(w);
    } else if (SameText(key, u"point") && (n == 8 || n == 9) && object_ == kSymbols) {
      ReadSymbol(w);
    } else {
      Fail(u"not understood");
    }
  }

  SystemProjectDescription out;

 private:
  // kNone lasts until the first layer, table or symbols line is accepted and keeps field lines
  // from reaching an empty list.
  enum Object { kNone, kLayer, kTable, kSymbols };

  void Fail(const std::u16string& why) {
    if (errors_) *errors_ += plat::Format(u"line %d: %s\r\n", number_, why.c_str());
  }

  void ReadLayer(const std::vector<std::u16string>& w) {
    DescribedLayer layer;
    layer.title = w[1];
    // The sizes count every word of the line: layer, title, plane, zone and datum make five.
    if (SameText(w[2], u"plane") && w.size() == 5) {
      layer.coordType = kCoordPlane;
      layer.datum = IndexOf(w[4], kDatumNames);
      // ReadInt stands first, so the range is tested on a number that was really read; an unknown
      // datum name shows as -1.
      if (!ReadInt(w[3], &layer.zone) || layer.zone < 1 || layer.zone > 19 || layer.datum < 0)
        return Fail(u"a plane layer needs a zone of 1 to 19 and a datum");
    } else if (SameText(w[2], u"degrees") && w.size() == 4) {
      layer.coordType = kCoordDegrees;
      layer.datum = IndexOf(w[3], kDatumNames);
      if (layer.datum < 0) return Fail(u"unknown datum");
    } else if (SameText(w[2], u"paper") && w.size() == 3) {
      layer.coordType = kCoordPaper;
    } else {
      return Fail(u"unknown coordinate system");
    }
    // Reached only with a valid coordinate system, so a refused line leaves neither a half-read
    // layer nor a change of the open object.
    out.layers.push_back(layer);
    object_ = kLayer;
  }

  // The options have a fixed order, renderkey before link, and next is the first word not yet
  // used. For a line with both options next goes from 3 to 4 to 8, which is its word count.
  void ReadField(const std::vector<std::u16string>& w) {
    DescribedField field;
    field.name = w[1];
    field.type = TypeOfKeyword(w[2]);
    if (field.type < 0) return Fail(u"unknown field type " + w[2]);
    size_t next = 3;
    if (next < w.size() && SameText(w[next], u"renderkey")) {
      // Layers and tables share this method, but only a layer's field can be a render key.
      if (object_ != kLayer) return Fail(u"not understood");
      field.renderKey = true;
      ++next;
    }
    if (next < w.size() && SameText(w[next], u"link")) {
      // A link has to come last, with exactly three words after it.
      if (w.size() != next + 4) return Fail(u"a link names its table, the key field and the value field");
      field.linkTable = w[next + 1];
      field.linkKey = w[next + 2];
      field.linkValue = w[next + 3];
      next += 4;
    }
    // Leftover words refuse the whole field; nothing has been stored at this point.
    if (next != w.size()) return Fail(u"not understood");
    (object_ == kLayer ? out.layers.back().fields : out.tables.back().fields).push_back(field);
  }

  // Names are compared exactly here, unlike keywords, and the first field of that name takes the
  // value. The field line must therefore come before its initial line.
  void ReadInitial(const std::vector<std::u16string>& w) {
    for (DescribedField& field : out.layers.back().fields) {
      if (field.name != w[1]) continue;
      field.hasInitial = true;
      field.initial = w[2];
      return;
    }
    Fail(u"no field " + w[1]);
  }

  void ReadSymbols(const std::vector<std::u16string>& w) {
    DescribedSymbols set;
    set.title = w[1];
    // The mode decides both the background the symbols are flattened onto and the colour
    // MakeSymbols marks as transparent.
    if (SameText(w[2], u"magenta")) set.flattenMode = kSymbolOnMagenta;
    else if (SameText(w[2], u"white")) set.flattenMode = kSymbolOnWhite;
    else return Fail(u"the colour around symbols is magenta or white");
    out.symbolSets.push_back(set);
    object_ = kSymbols;
  }

  void ReadSymbol(const std::vector<std::u16string>& w) {
    DescribedSymbol symbol;
    symbol.caption = w[2];
    symbol.shape = IndexOf(w[3], kShapeNames);
    int red = 0, green = 0, blue = 0;
    // At the smallest size, 3, half the size equals the rim width of 1.5, so the reach inside the
    // rim is 0 and not negative.
    if (!ReadInt(w[1], &symbol.code) || symbol.shape < 0 || !ReadInt(w[4], &symbol.size) || symbol.size < 3 ||
        symbol.size > 256 || !ReadInt(w[5], &red) || !ReadInt(w[6], &green) || !ReadInt(w[7], &blue))
      return Fail(u"a point needs a code, a caption, a shape, a size of 3 to 256 pixels and a colour");
    // Red goes into the low byte and each part is cut to 8 bits: 255 128 0 gives 0x0080FF.
    symbol.color = static_cast<uint32_t>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
    if (w.size() == 9) symbol.file = w[8];
    out.symbolSets.back().symbols.push_back(symbol);
  }

  std::u16string* errors_;
  int number_ = 0;
  Object object_ = kNone;
};

// Splits at white space with no quoting, so a title or caption cannot contain a blank. Runs of
// blanks yield no empty words.
std::vector<std::u16string> SplitWords(const std::string& line) {
  std::vector<std::u16string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(plat::FromUtf8(word));
  return words;
}

// Serves both a layer's point table and the attribute tables; title and records are left to the
// caller, who also takes over the new table.
OrvDb* MakeTable(const std::vector<DescribedField>& fields) {
  auto* table = new OrvDb;
  for (const DescribedField& described : fields) {
    table->AddFieldNamed(described.type, described.name.c_str(), 0, 0);
    // The field just added is the last one, so its index is the count less one.
    const int index = table->GetFieldCount() - 1;
    OrvDbField* field = table->GetField(index);
    if (field && described.renderKey) field->RenderKey = 1;
    if (field && !described.linkTable.empty()) {
      // The field's own value is the key; the link resolves when the
      // table's project is read.
      field->DbLinkStatus = 1;
      field->DbLinkMode = 0;
      QyStrCopyN(field->DbName, described.linkTable.c_str(), 256);
      QyStrCopyN(field->KeyField, described.linkKey.c_str(), 256);
      QyStrCopyN(field->MapField, described.linkValue.c_str(), 256);
    }
    // Record 0 holds the initial values; described records are appended behind it.
    if (described.hasInitial) table->SetCellParsed(index, 0, described.initial.c_str(), 0);
  }
  return table;
}

OrvLayer* MakeLayer(const DescribedLayer& described) {
  auto* layer = new OrvLayer;
  layer->SetTitle(described.title.c_str());
  layer->SetCoordType(described.coordType);
  // The reader limits the zone to 1 to 19, so it fits the byte.
  if (described.coordType == kCoordPlane) layer->Block().RectKei = static_cast<uint8_t>(described.zone);
  layer->SetDatum(described.datum);
  // Follows the coordinate type, zone and datum so that it works from their final values.
  layer->Recompute();
  layer->SetKindDb(kOrvKindPoint, MakeTable(described.fields), 1);
  if (!described.pointSymbols.empty()) layer->SetKindTitle(kOrvKindPoint, described.pointSymbols.c_str());
  return layer;
}

RenderParams* MakeSymbols(const DescribedSymbols& described) {
  auto* params = new RenderParams;
  params->SetTitle(described.title.c_str());
  for (const DescribedSymbol& symbol : described.symbols) {
    PntPat pattern{};
    SetPatternCaption(pattern, symbol.caption);
    // A range of one value: the pattern stands for exactly this code.
    pattern.Range0 = pattern.Range1 = symbol.code;
    PackedDib* drawn = DrawDescribedSymbol(symbol);
    uint8_t* image = drawn ? FlattenSymbolDib(drawn, described.flattenMode) : nullptr;
    std::free(drawn);
    // A symbol without an image is still appended with its caption and code, so the code keeps its
    // entry in the set.
    if (image) {
      AttachPatternData(&pattern, image);
      pattern.tpMode = 1;
      pattern.ColorTP = described.flattenMode == kSymbolOnMagenta ? kMagenta : kWhite;
      // Halved as whole numbers before the conversion: a size of 15 gives 7.
      pattern.Spot = {static_cast<double>(symbol.size / 2), static_cast<double>(symbol.size / 2)};
    }
    params->AppendPntPats(&pattern, 1, 0);
    // Freed straight after the append, which relies on the set having its own copy of the image.
    FreePatternData(&pattern);
  }
  return params;
}

// Whether the point (dx, dy) from the centre, y downwards, lies inside the
// shape of half size `half` shrunk by `inset` on every side.
bool Inside(int shape, double dx, double dy, double half, double inset) {
  const double reach = half - inset;
  switch (shape) {
    case kShapeCircle:
      return std::hypot(dx, dy) <= reach;
    case kShapeSquare:
      return std::max(std::abs(dx), std::abs(dy)) <= reach;
    case kShapeTriangle: {
      // Apex at the top, the base as wide as the symbol at 0.8 of the half
      // size below the centre.
      const double base = 0.8 * half;
      // Length of a slanted side, which runs half across and base + half down from the apex.
      // Dividing by it turns the line equation below into a distance in pixels that can be
      // compared with inset.
      const double side = std::hypot(half, base + half);
      const double fromBase = base - dy;
      // The absolute value folds the left side onto the right. With half 10 the base lies at 8 and
      // side is about 20.6, so the centre is 100 / 20.6, about 4.9 pixels, from the side; the apex
      // itself gives 0.
      const double fromSide = (half * (dy + half) - (base + half) * std::abs(dx)) / side;
      return fromBase >= inset && fromSide >= inset;
    }
    case kShapeCross: {
      const double arm = 0.22 * half;
      // Distance to the nearer of the two diagonals, along which the arms of the cross run.
      const double diagonal = std::min(std::abs(dx - dy), std::abs(dx + dy)) / std::sqrt(2.0);
      // The arm loses only half the inset, so thin arms keep some fill: at size 20 its half width
      // goes from 2.2 to 1.45 for the rim.
      return std::max(std::abs(dx), std::abs(dy)) <= reach && diagonal <= arm - inset / 2;
    }
    default:
      return false;
  }
}

}  // namespace

SystemProjectDescription ReadSystemProjectDescription(const std::string& text, std::u16string* errors) {
  Reader reader(errors);
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank and comment lines are skipped, so messages give the position in the
    // text itself.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::u16string> words = SplitWords(line);
    // Only a # at the start of the first word makes a comment; further on it is part of an
    // ordinary word.
    if (words.empty() || words[0][0] == u'#') continue;
    reader.Line(number, words);
  }
  return reader.out;
}

// Titles are looked up in the project as it grows, so of two described objects of one kind with
// the same title only the first goes in. An object that is already there is left as it is, even if
// its contents differ.
int AddDescribedObjects(const SystemProjectDescription& description, OrvMgr& project) {
  int added = 0;
  for (const DescribedLayer& layer : description.layers) {
    if (project.FindLayer(layer.title.c_str())) continue;
    project.AddLayer(MakeLayer(layer));
    ++added;
  }
  for (const DescribedSymbols& symbols : description.symbolSets) {
    if (project.FindRenderParams(symbols.title.c_str())) continue;
    project.AddRenderParams(MakeSymbols(symbols));
    ++added;
  }
  for (const DescribedTable& described : description.tables) {
    if (project.FindDb(described.title.c_str())) continue;
    OrvDb* table = MakeTable(described.fields);
    table->SetTitle(described.title.c_str());
    for (const std::vector<std::u16string>& values : described.records) {
      table->AppendRecords(1, 0);
      // The count after the append is the index of the new record, since record 0 is the one for
      // initial values.
      const int32_t record = table->GetCount(0);
      for (size_t f = 0; f < values.size(); ++f) table->SetCellParsed(static_cast<int>(f), record, values[f].c_str(), 0);
    }
    project.AddDb(table);
    ++added;
  }
  return added;
}

// Returns null if no DIB can be allocated. Alpha is the share of samples inside the shape, while
// the colour depends only on how many of those lie within the rim, so edge pixels fade without
// being mixed with a background colour.
PackedDib* DrawDescribedSymbol(const DescribedSymbol& symbol) {
  const int size = symbol.size;
  PackedDib* dib = OrvAllocDib(size, size, 32, 0);
  if (!dib) return nullptr;
  const uint32_t stride = QyDibHeaderStride(*dib);
  uint8_t* bits = QyDibBits(dib);
  const bool bottomUp = dib->biHeight > 0;
  const double half = size / 2.0;
  // DIB pixels are stored blue, green, red, while the colour has red in its low byte, hence the
  // reversed order.
  const uint8_t fill[3] = {static_cast<uint8_t>(symbol.color >> 16), static_cast<uint8_t>(symbol.color >> 8),
                           static_cast<uint8_t>(symbol.color)};
  for (int row = 0; row < size; ++row) {
    // A positive height means that the bottom row comes first in memory, so picture row 0 is
    // written to memory row size - 1.
    uint8_t* line = bits + static_cast<size_t>(bottomUp ? size - 1 - row : row) * stride;
    for (int column = 0; column < size; ++column) {
      int outer = 0, inner = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples lie in the middle of their sub-squares, measured from the centre of the
          // symbol: at size 16, column 0 and sx 0 give 0.125 - 8 = -7.875.
          const double dx = column + (sx + 0.5) / kSamples - half, dy = row + (sy + 0.5) / kSamples - half;
          if (!Inside(symbol.shape, dx, dy, half, 0)) continue;
          ++outer;
          inner += Inside(symbol.shape, dx, dy, half, kRimWidth);
        }
      uint8_t* pixel = line + 4 * column;
      // A pixel with no sample in the shape gets 0 here, which avoids dividing by zero; its alpha
      // is 0 as well.
      const double share = outer > 0 ? static_cast<double>(inner) / outer : 0;
      // With half of the samples in the rim, a channel of 200 becomes 200 * (0.5 + 0.5 * 0.55) =
      // 155.
      for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<uint8_t>(std::lround(fill[c] * (share + (1 - share) * kRimShade)));
      // 8 of the 16 samples give 8 * 255 / 16 = 127, all 16 give 255.
      pixel[3] = static_cast<uint8_t>(outer * 255 / (kSamples * kSamples));
    }
  }
  return dib;
}

// The include supplies the string literal. The text is built on the first call, and the reference
// stays valid until the program ends.
const std::string& BuiltInSystemProjectText() {
  static const std::string text =
#include "system_project_text.inc"
      ;
  return text;
}
