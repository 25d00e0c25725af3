// The two readers of the GSI drawing XML: sizes, colours, styles, features
// and layers, streamed (GsiCJImport) or from the parsed tree
// (GsiAffixImport, with the "Affixture" header).
#include "exchange/fgd/gsi_draw_import.h"

#include <algorithm>
#include <string_view>

#include "exchange/fgd/fgd_text.h"
#include "foundation/qy_progress.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"

namespace {

// The longest size text read.
constexpr size_t kGsiSizeText = 99;
// Progress is reported above this depth only.
constexpr int kGsiProgressDepth = 7;

bool GsiIs(std::u16string_view a, std::u16string_view b) { return FgdIs(a, b); }

// The first name that matches gives the code; an unknown text gives back keep, so a style field
// passed as keep survives a text that is not in the table.
int GsiCode(const std::u16string& text, std::initializer_list<std::pair<const char16_t*, int>> table, int keep) {
  for (const auto& [name, code] : table)
    if (GsiIs(text, name)) return code;
  return keep;
}

int GsiBrush(const std::u16string& text, int keep) {
  return GsiCode(text, {{u"solid", 0}, {u"leftdown", 2}, {u"cross", 3}, {u"cross45", 4}, {u"rightdown", 5},
                        {u"horizontal", 6}, {u"vertical", 7}, {u"null", 8}},
                 keep);
}

int GsiLineStyle(const std::u16string& text, int keep) {
  return GsiCode(text, {{u"solid", 0}, {u"dash", 1}, {u"dot", 2}, {u"dashdot", 3}, {u"dashdotdot", 4}, {u"null", 5}},
                 keep);
}

int GsiType(const std::u16string& text, int keep, bool image) {
  const int type = GsiCode(text, {{u"circle", 1}, {u"string", 2}, {u"polygon", 3}, {u"symbol", 4}, {u"text", 5}, {u"image", 6}},
                           keep);
  // With image false the text "image" counts as unknown; the tree reader asks for that, while the
  // streamed reader accepts it.
  return type == 6 && !image ? keep : type;
}

bool GsiIsFeature(std::u16string_view name) {
  for (const char16_t* f : {u"point", u"curve", u"surface", u"annotation", u"circle", u"image"})
    if (GsiIs(name, f)) return true;
  return false;
}

// Runs of separators count as one and never give an empty piece: "10, dynamic" split at blanks and
// commas gives "10" and "dynamic". The pieces are views, so the string behind them must outlive
// them.
template <class IsSeparator>
std::vector<std::u16string_view> GsiPieces(std::u16string_view text, IsSeparator separator) {
  std::vector<std::u16string_view> pieces;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && separator(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !separator(text[i])) ++i;
    if (i > start) pieces.push_back(text.substr(start, i - start));
  }
  return pieces;
}

bool GsiBlankOrComma(char16_t c) { return c == u' ' || c == u','; }
bool GsiWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool GsiWhiteOrComma(char16_t c) { return GsiWhite(c) || c == u','; }

// The reference-system text of a "CRS": 1 when "L" comes before "B", 2 for
// "B" first or a "/" followed by a system number; false when it says neither.
bool GsiAxisOrder(const std::u16string& text, GsiDrawFeature& feature) {
  // The letters are looked for in this exact case and before the slash: "JGD2000 / (B, L)" has
  // both, gives 2 and leaves crsCode alone, while "JGD2000 / 9 (X, Y)" has neither and gives
  // crsCode 9 with order 2.
  const size_t l = text.find(u'L'), b = text.find(u'B');
  if (l != std::u16string::npos && b != std::u16string::npos) {
    feature.axisOrder = l < b ? 1 : 2;
    return true;
  }
  const size_t slash = text.find(u'/');
  if (slash != std::u16string::npos) {
    size_t at = slash + 1;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;  // as the C library reads a number
    feature.crsCode = FgdLeadingInt(text, at);
    feature.axisOrder = 2;
    return true;
  }
  return false;
}

// Curve counts 0 and 1 both lead to points; count 2 leads to parts[0] and 3 to parts[1]. A curve
// without coordinates leaves an empty part once a later curve has some. The pointer holds only
// until parts grows again, so callers ask anew for each point.
std::vector<_FPOINT>* GsiTarget(GsiDrawFeature& feature) {
  if (feature.curves <= 1) return &feature.points;
  const size_t part = static_cast<size_t>(feature.curves - 2);
  if (feature.parts.size() <= part) feature.parts.resize(part + 1);
  return &feature.parts[part];
}

void GsiColour(const std::u16string& name, const std::u16string& text, GsiDrawStyle& style) {
  const uint32_t colour = QyParseColor(text.c_str());
  if (GsiIs(name, u"rgb")) style.rgb = colour;
  else if (GsiIs(name, u"brgb")) style.brgb = colour;
  else {
    style.hrgb = colour;
    style.hasHrgb = 1;
  }
}

// The text of a parsed element.
std::u16string GsiElementText(const COXParserElement* element) { return QyXmlElementText(element); }

const COXParserElement* GsiChild(const COXParserElement* element, std::u16string_view name) {
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* child = element->GetObject(i);
    if (child->IsElement() && GsiIs(child->GetText(), name)) return static_cast<const COXParserElement*>(child);
  }
  return nullptr;
}

}  // namespace

// A text without pieces gives 3.0. "96" gives 96 / 96 * 25.4 = 25.4, and "10 dynamic" gives 10 /
// 25000 * 1000 = 0.4 with the flag set. A first piece that is no number counts as 0, not as 3.0.
double GsiParseSize(const std::u16string& text, int32_t* dynamic) {
  if (dynamic) *dynamic = 0;
  const std::u16string cut = text.substr(0, kGsiSizeText);
  const auto pieces = GsiPieces(cut, GsiBlankOrComma);
  if (pieces.empty()) return 3.0;
  const double v = FgdNumber(pieces[0]);
  if (pieces.size() > 1 && GsiIs(pieces[1], u"dynamic")) {
    if (dynamic) *dynamic = 1;
    return v / 25000 * 1000;
  }
  return v / 96 * 25.4;
}

// ---- GsiCJImport.

void GsiCJImport::ReportProgress() {
  if (!progress_ || GetDepth() >= kGsiProgressDepth || inputSize_ == 0) return;
  // A nonzero answer only sets the flag; the reading under way is not stopped here.
  if (progress_->OnProgress(static_cast<double>(GetPosition()) / static_cast<double>(inputSize_)) != 0) cancelled = 1;
}

// Steps one node ahead. On true the reader stands on the text; on false it may stand on a tag met
// instead, which NextElement will not return again, so callers look at the current node before
// reading on. An empty element is left without a read, since the node after it is not its own.
bool GsiCJImport::TextOf(std::u16string& text) {
  text.clear();
  if (IsEmptyElement()) return false;
  if (Read() <= 0) return false;
  if (GetNodeType() != QyXmlReaderText && GetNodeType() != QyXmlReaderCData) return false;
  text = GetValue();
  return true;
}

// Walks to the style's own end tag and stays there. False means that the input ended first; the
// fields read until then stay in style.
bool GsiCJImport::ReadStyle(GsiDrawStyle& style) {
  if (IsEmptyElement()) return true;
  int depth = 0;  // nested "style" elements
  for (;;) {
    const int r = NextElement();
    if (r == 2) {
      if (GsiIs(GetQualifiedName(), u"style")) {
        if (depth == 0) return true;
        --depth;
      }
      continue;
    }
    if (r != 1) return false;
    const std::u16string name = GetQualifiedName();
    // Has to come before the nested count: an empty element has no end tag, so counting an empty
    // "style" would make the walk run past the outer end.
    if (IsEmptyElement()) continue;
    std::u16string text;
    if (GsiIs(name, u"style")) {
      ++depth;
      // The nested "style" gives the line style, and only when type is 1, 2 or 3 at this moment; a
      // "type" that comes later in the input has no effect on it. Its end tag is counted whether
      // or not the text is read.
      if ((style.type == 1 || style.type == 2 || style.type == 3) && TextOf(text))
        style.lineStyle = GsiLineStyle(text, style.lineStyle);
    } else if (GsiIs(name, u"font")) {
      // Runs to the end of "font", so that its other children, a "name" for instance, are not
      // taken for the style's own. "symbol" below is walked in the same way, its size going to
      // symbolSize.
      for (;;) {
        const int f = NextElement();
        if (f == 2 && GsiIs(GetQualifiedName(), u"font")) break;
        if (f != 1 && f != 2) return false;
        if (f == 1 && GsiIs(GetQualifiedName(), u"size") && TextOf(text)) style.size = GsiParseSize(text, &style.dynamicSize);
      }
    } else if (GsiIs(name, u"symbol")) {
      for (;;) {
        const int f = NextElement();
        if (f == 2 && GsiIs(GetQualifiedName(), u"symbol")) break;
        if (f != 1 && f != 2) return false;
        if (f != 1) continue;
        if (GsiIs(GetQualifiedName(), u"uri") && TextOf(text)) style.symbolUri = text;
        else if (GsiIs(GetQualifiedName(), u"size") && TextOf(text))
          style.symbolSize = GsiParseSize(text, &style.dynamicSize);
      }
    } else if (TextOf(text)) {
      if (GsiIs(name, u"name")) style.name = text;
      else if (GsiIs(name, u"type")) style.type = GsiType(text, style.type, true);
      else if (GsiIs(name, u"rgb") || GsiIs(name, u"brgb") || GsiIs(name, u"hrgb")) GsiColour(name, text, style);
      else if (GsiIs(name, u"transparent")) style.transparent = GsiIs(text, u"off") ? 0 : 1;
      else if (GsiIs(name, u"width")) style.width = GsiParseSize(text, &style.dynamicSize);
      else if (GsiIs(name, u"size")) style.size = GsiParseSize(text, &style.dynamicSize);
      else if (GsiIs(name, u"brush")) style.brush = GsiBrush(text, style.brush);
      else if (GsiIs(name, u"mode")) style.mode = text;
    }
    // A text read that met an end element: a nested style's end is its own.
    if (GetNodeType() == QyXmlReaderEndElement && GsiIs(GetQualifiedName(), u"style")) {
      if (depth == 0) return true;
      // For a nested pair of tags with nothing between them, TextOf has already read the nested
      // end and NextElement will not return it; without this step depth would stay at 1 and the
      // outer end would be missed.
      --depth;
    }
  }
}

bool GsiCJImport::ReadFeature(GsiDrawLayer& layer) {
  // The feature joins the layer before it is read, so one cut short by the end of the input stays
  // with what was read. The reference remains good because moving the unique_ptr does not move the
  // feature.
  auto feature = std::make_unique<GsiDrawFeature>();
  GsiDrawFeature& f = *feature;
  layer.features.push_back(std::move(feature));
  // A copy, because the name behind the returned reference changes with each node read.
  const std::u16string own = GetQualifiedName();
  if (GsiIs(own, u"image"))
    for (int i = 0; i < GetAttributeCount(); ++i)
      if (GetAttributeName(i) == u"src") f.src = GetAttributeValue(i);
  if (IsEmptyElement()) return true;
  // A "point" feature holds a "point" element of its own: its end is not
  // the feature's.
  int ends = own == u"point" ? 2 : 1;
  for (;;) {
    const int r = NextElement();
    if (r == 2) {
      // In a "point" feature the inner end brings ends from 2 to 1 and the outer one to 0; in the
      // others the first matching end closes the feature.
      if (GsiIs(GetQualifiedName(), own) && --ends == 0) return true;
      continue;
    }
    if (r != 1) return false;
    const std::u16string name = GetQualifiedName();
    std::u16string text;
    if (GsiIs(name, u"radius")) {
      if (TextOf(text)) f.radius = std::max(f.radius, FgdNumber(text));
    } else if (GsiIs(name, u"CRS")) {
      // The first CRS that states an order decides, and those after it are skipped.
      if (f.axisOrder != 0) continue;
      for (int i = 0; i < GetAttributeCount(); ++i)
        if (GetAttributeName(i) == u"uuidref") GsiAxisOrder(GetAttributeValue(i), f);
      // Read after the attributes, because reading the text leaves the start tag that carries
      // them. A text that states an order replaces the attribute's.
      if (TextOf(text)) GsiAxisOrder(text, f);
    } else if (GsiIs(name, u"GM_Curve")) {
      // Counted at the start tag, before the curve's coordinates come, because GsiTarget picks the
      // list by this count.
      ++f.curves;
    } else if (GsiIs(name, u"coordinate")) {
      if (TextOf(text)) {
        // Only white space separates here, and one element gives at most one point: "35.1 139.2 5"
        // becomes (35.1, 139.2, 0), while "35.1,139.2" is a single piece and gives none.
        const auto numbers = GsiPieces(text, GsiWhite);
        if (numbers.size() >= 2) GsiTarget(f)->emplace_back(FgdNumber(numbers[0]), FgdNumber(numbers[1]), 0.0);
      }
    } else if (GsiIs(name, u"description")) {
      if (TextOf(text)) f.description = text;
    } else if (GsiIs(name, u"name")) {
      if (TextOf(text)) f.name = text;
    } else if (GsiIs(name, u"attribute")) {
      if (TextOf(text)) f.attribute = text;
    }
    if (GetNodeType() == QyXmlReaderEndElement && GsiIs(GetQualifiedName(), own) && --ends == 0) return true;
  }
}

// Returns 1 after consuming a layer, 0 for an element it leaves alone and -1 when the current node
// has no name.
int GsiCJImport::HandleElement() {
  const std::u16string name = GetQualifiedName();
  if (name.empty()) return -1;
  if (!GsiIs(name, u"layer")) return 0;
  ReportProgress();
  auto layer = std::make_unique<GsiDrawLayer>();
  if (!IsEmptyElement()) {
    for (;;) {
      const int r = NextElement();
      if (r == 2) {
        ReportProgress();
        if (GsiIs(GetQualifiedName(), name)) break;
        continue;
      }
      // Running out of input, here or inside a style or feature, ends the layer but does not drop
      // it: what was read is still added below.
      if (r != 1) break;
      const std::u16string child = GetQualifiedName();
      std::u16string text;
      if (GsiIs(child, u"name")) {
        if (TextOf(text)) layer->name = text;
      } else if (GsiIs(child, u"description")) {
        if (TextOf(text)) layer->description = text;
      } else if (GsiIs(child, u"style")) {
        // ReadStyle and ReadFeature consume their whole element, so a "name" or "description"
        // inside one never reaches the layer's own fields.
        const bool read = ReadStyle(layer->style);
        ReportProgress();
        if (!read) break;
      } else if (GsiIsFeature(child)) {
        const bool read = ReadFeature(*layer);
        ReportProgress();
        if (!read) break;
      }
      if (GetNodeType() == QyXmlReaderEndElement && GsiIs(GetQualifiedName(), name)) break;
    }
  }
  layers.push_back(std::move(layer));
  ReportProgress();
  return 1;
}

// ---- GsiAffixImport.

namespace {

// Visits the direct children in document order, so a later element replaces what an earlier one
// set in the same field; "rgb" and "uri", for example, can both set the colour.
void GsiTreeStyle(const COXParserElement* element, GsiDrawStyle& style) {
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (!object->IsElement()) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const std::u16string name = child->GetName();
    const std::u16string text = GsiElementText(child);
    if (GsiIs(name, u"name")) style.name = text;
    else if (GsiIs(name, u"type")) style.type = GsiType(text, style.type, false);
    else if (GsiIs(name, u"rgb") || GsiIs(name, u"brgb") || GsiIs(name, u"hrgb")) GsiColour(name, text, style);
    else if (GsiIs(name, u"transparent")) style.transparent = GsiIs(text, u"off") ? 0 : 1;
    else if (GsiIs(name, u"width")) style.width = GsiParseSize(text, &style.dynamicSize);
    else if (GsiIs(name, u"size")) style.size = GsiParseSize(text, &style.dynamicSize);
    else if (GsiIs(name, u"brush")) style.brush = GsiBrush(text, style.brush);
    else if (GsiIs(name, u"style")) {
      // As in ReadStyle, the type has to be known by now for the line style to count.
      if (style.type == 1 || style.type == 2 || style.type == 3) style.lineStyle = GsiLineStyle(text, style.lineStyle);
    } else if (GsiIs(name, u"symbol")) {
      if (const COXParserElement* uri = GsiChild(child, u"uri")) style.symbolUri = GsiElementText(uri);
      if (const COXParserElement* size = GsiChild(child, u"size"))
        style.symbolSize = GsiParseSize(GsiElementText(size), &style.dynamicSize);
    } else if (GsiIs(name, u"uri")) {
      // The parts of the symbol's name, each later match replacing one before.
      for (const auto& [part, shape] : {std::pair<const char16_t*, int>{u"cir", 12}, {u"rect", 11}, {u"tri", 14}})
        if (text.find(part) != std::u16string::npos) style.symbolShape = shape;
      // These tests are independent and mind the case: "tri-solid-blue" gives shape 14, brush 0
      // and rgb 0xFF0000. Of two colour words in one text the one tested later wins. Red lies in
      // the lowest byte.
      if (text.find(u"solid") != std::u16string::npos) style.brush = 0;
      if (text.find(u"open") != std::u16string::npos) style.brush = 8;
      if (text.find(u"red") != std::u16string::npos) style.rgb = 0x0000FF;
      if (text.find(u"green") != std::u16string::npos) style.rgb = 0x00FF00;
      if (text.find(u"blue") != std::u16string::npos) style.rgb = 0xFF0000;
    }
  }
}

// Elements known by name are read and not entered, apart from "GM_Curve"; that one and all others
// are walked through, so a coordinate is found at whatever level it lies. The depth limit bounds
// the recursion, and anything nested deeper is passed over.
void GsiTreeFeature(const COXParserElement* element, GsiDrawFeature& f, int depth) {
  if (depth > 64) return;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (!object->IsElement()) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const std::u16string name = child->GetName();
    if (GsiIs(name, u"radius")) {
      f.radius = std::max(f.radius, FgdNumber(GsiElementText(child)));
    } else if (GsiIs(name, u"CRS")) {
      if (f.axisOrder != 0) continue;
      // The order of the tests differs from ReadFeature but the precedence is the same: the
      // attribute counts only when the text states no order.
      if (!GsiAxisOrder(GsiElementText(child), f))
        if (const COXAttribute* uuid = child->FindAttribute(u"uuidref")) GsiAxisOrder(uuid->GetStringValue(), f);
    } else if (GsiIs(name, u"coordinate")) {
      const std::u16string text = GsiElementText(child);
      const auto numbers = GsiPieces(text, GsiWhiteOrComma);
      // Takes the numbers in pairs, so one element may hold a whole line: "35 139 36 140 7" gives
      // (35, 139) and (36, 140), and the odd 7 is dropped.
      for (size_t k = 0; k + 1 < numbers.size(); k += 2)
        GsiTarget(f)->emplace_back(FgdNumber(numbers[k]), FgdNumber(numbers[k + 1]), 0.0);
    } else if (GsiIs(name, u"description")) {
      f.description = GsiElementText(child);
    } else if (GsiIs(name, u"name")) {
      f.name = GsiElementText(child);
    } else if (GsiIs(name, u"attribute")) {
      f.attribute = GsiElementText(child);
    } else {
      if (GsiIs(name, u"GM_Curve")) ++f.curves;
      GsiTreeFeature(child, f, depth + 1);
    }
  }
}

// Each child element is entered, whether its name matched or not, and a later match in document
// order replaces an earlier one, at whatever level it lies.
void GsiTreeAffixture(const COXParserElement* element, GsiAffixture& affixture, int depth) {
  if (depth > 64) return;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (!object->IsElement()) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const std::u16string name = child->GetName();
    if (GsiIs(name, u"description")) affixture.description = GsiElementText(child);
    else if (GsiIs(name, u"DateTime")) affixture.dateTime = GsiElementText(child);
    else if (GsiIs(name, u"MapTime")) affixture.mapTime = GsiElementText(child);
    else if (GsiIs(name, u"rect")) {
      const std::u16string text = GsiElementText(child);
      const auto pieces = GsiPieces(text, GsiBlankOrComma);
      // Anything but exactly four pieces leaves the rect as it was.
      if (pieces.size() == 4)
        for (int k = 0; k < 4; ++k) affixture.rect[k] = FgdNumber(pieces[static_cast<size_t>(k)]);
    }
    GsiTreeAffixture(child, affixture, depth + 1);
  }
}

}  // namespace

// This callback and the next do nothing: the work waits for OnElementParsed, which is given an
// element whose children can be walked.
int GsiAffixImport::OnElementBegin(COXParserElement*, int) { return 0; }

void GsiAffixImport::OnElementEnd(COXParserElement*, int) {}

int GsiAffixImport::OnElementParsed(COXParserElement* element, int level) {
  // The name is tested for null before a string is built from it. Elements at level 0 are left
  // alone, whatever their name.
  if (level <= 0 || !element || !element->GetName() || !*element->GetName()) return 0;
  const std::u16string name = element->GetName();
  if (GsiIs(name, u"Affixture")) {
    GsiTreeAffixture(element, affixture, 0);
    return 1;
  }
  if (!GsiIs(name, u"layer")) return 0;
  auto layer = std::make_unique<GsiDrawLayer>();
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (!object->IsElement()) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const std::u16string childName = child->GetName();
    if (GsiIs(childName, u"name")) layer->name = GsiElementText(child);
    else if (GsiIs(childName, u"description")) layer->description = GsiElementText(child);
    else if (GsiIs(childName, u"style")) GsiTreeStyle(child, layer->style);
    else if (GsiIsFeature(childName)) {
      auto feature = std::make_unique<GsiDrawFeature>();
      if (GsiIs(childName, u"image"))
        if (const COXAttribute* src = child->FindAttributeNoCase(u"src")) feature->src = src->GetStringValue();
      GsiTreeFeature(child, *feature, 0);
      layer->features.push_back(std::move(feature));
    }
  }
  // Added even when nothing was found in it, as in the streamed reader, so each "layer" element
  // taken gives one entry.
  layers.push_back(std::move(layer));
  return 1;
}
