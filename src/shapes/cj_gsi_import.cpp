// The reader of the web map's XML drawing files: layers into features with
// their style and geometries.
#include "shapes/cj_gsi_import.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/qy_number_parse.h"
#include "foundation/qy_progress.h"
#include "net/qy_xml_values.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

// The deepest end tags that report progress.
constexpr int kProgressDepth = 6;

// Tags and keywords match whatever case the file writes them in.
bool Is(const std::u16string& name, const char16_t* want) { return plat::EqualIgnoreCase(name, want); }

// Takes the number at the start of the text and ignores what follows it, so "0.7px" gives 0.7; a
// text without a leading number gives 0, which callers that need a positive value must test for.
double Number(const std::u16string& text) { return std::strtod(plat::ToUtf8(text).c_str(), nullptr); }

// Walks the elements inside the container the reader stands on; visit(name)
// at every start element. Nested elements of the container's own name are
// counted, so only its matching end tag ends the walk. visit answers
// whether it consumed the element's end tag (an empty element or a leaf
// read to its end).
class Walk {
 public:
  explicit Walk(CJShape::GsiCJImport& reader) : r_(reader) {}

  // The text of the leaf element the reader stands on; *closed tells
  // whether its end tag went with it.
  std::u16string Leaf(bool* closed) {
    *closed = true;
    // An element written as a single empty tag has no end tag to come, so *closed stays true and
    // the calling walk waits for none.
    if (r_.IsEmptyElement()) return {};
    if (r_.Read() <= 0) return {};
    // For a start tag followed at once by its end tag, the Read above has already taken the end
    // tag, so *closed must stay true here as well.
    if (r_.GetNodeType() == QyXmlReaderEndElement) return {};
    *closed = false;
    // Just the node right behind the start tag counts as the text. The end tag is still unread,
    // which *closed false tells the walk.
    return (r_.GetNodeType() == QyXmlReaderText || r_.GetNodeType() == QyXmlReaderCData) ? r_.GetValue()
                                                                                          : std::u16string();
  }

  // Answers true once the container's own end tag has been read, and false when the input ends or
  // fails before it.
  template <class Visit>
  bool Inside(const std::u16string& container, Visit visit) {
    // Without this test an empty container would send the loop into its following siblings in
    // search of an end tag that does not exist.
    if (r_.IsEmptyElement()) return true;
    int depth = 0;
    for (;;) {
      const int kind = r_.NextElement();
      if (kind < 0) return false;
      const std::u16string name = r_.GetLocalName();
      if (kind == 2) {
        r_.ReportProgress();
        if (!Is(name, container.c_str())) continue;
        if (depth == 0) return true;
        --depth;
        continue;
      }
      const bool closed = visit(name);
      // Example: in a style, a child also called style whose end tag is still unread raises depth
      // to 1; that end tag lowers it to 0, and the next one ends the walk. Uncounted, the child's
      // end tag would close the container too early.
      if (Is(name, container.c_str()) && !closed && !r_.IsEmptyElement()) ++depth;
    }
  }

 private:
  CJShape::GsiCJImport& r_;
};

// The position in the table is the code, so the order must stay that of CJDrawingStyle::Brush:
// "solid" gives 1, "vertical" 7. An unknown word keeps the current code.
int BrushCode(const std::u16string& t, int current) {
  static const char16_t* const kNames[] = {u"null", u"solid", u"leftdown", u"rightdown",
                                           u"cross", u"cross45", u"horizontal", u"vertical"};
  for (int i = 0; i < 8; ++i)
    if (Is(t, kNames[i])) return i;
  return current;
}

// As with the brushes, the table position is the code kept in CJDrawingStyle::LineStyle: "dashdot"
// gives 3. An unknown word changes nothing.
int LineStyleCode(const std::u16string& t, int current) {
  static const char16_t* const kNames[] = {u"solid", u"dot", u"dash", u"dashdot", u"dashdotdot", u"null"};
  for (int i = 0; i < 6; ++i)
    if (Is(t, kNames[i])) return i;
  return current;
}

// Codes start at 1 to match CJDrawingStyle's Kind values, so "polygon" at position 2 gives 3; 0 is
// left for a style whose type was not read.
int KindCode(const std::u16string& t, int current) {
  static const char16_t* const kNames[] = {u"circle", u"string", u"polygon", u"symbol", u"text"};
  for (int i = 0; i < 5; ++i)
    if (Is(t, kNames[i])) return i + 1;
  return current;
}

// The first text that settles the kind wins, so Geometry can offer the attribute and then the
// element's text. Example: "(L,B)" has L at 1 and B at 3 and gives kCrsLonLat, "(B,L)" gives
// kCrsLatLonOrZone with CrsZone still 0.
void ReadCrs(const std::u16string& text, CJDrawingGeometry* g) {
  if (g->CrsKind != CJDrawingGeometry::kCrsUnknown || text.empty()) return;
  const size_t l = text.find(u'L'), b = text.find(u'B');
  if (l != std::u16string::npos && b != std::u16string::npos) {
    g->CrsKind = l < b ? CJDrawingGeometry::kCrsLonLat : CJDrawingGeometry::kCrsLatLonOrZone;
    return;
  }
  const size_t slash = text.find(u'/');
  if (slash == std::u16string::npos) return;
  // What follows the first slash is the zone: "X/9" gives 9, and a text without digits there gives
  // 0.
  g->CrsZone = std::atoi(plat::ToUtf8(text.substr(slash + 1)).c_str());
  g->CrsKind = CJDrawingGeometry::kCrsLatLonOrZone;
}

class LayerReader {
 public:
  explicit LayerReader(CJShape::GsiCJImport& reader) : r_(reader), walk_(reader) {}

  bool Feature(CJDrawingFeature* f) {
    return walk_.Inside(u"layer", [&](const std::u16string& name) {
      bool closed = false;
      if (Is(name, u"name")) f->Name = walk_.Leaf(&closed);
      else if (Is(name, u"description")) f->Description = walk_.Leaf(&closed);
      else if (Is(name, u"style")) closed = Style(&f->Style);
      else if (Is(name, u"point") || Is(name, u"curve") || Is(name, u"surface") || Is(name, u"annotation") ||
               Is(name, u"circle")) {
        auto g = std::make_unique<CJDrawingGeometry>();
        // The geometry's own tag is passed on because the walk has to recognise the end tag of
        // whichever of the five names was met.
        closed = Geometry(name, g.get());
        f->Geometries.push_back(std::move(g));
      }
      return closed;
    });
  }

 private:
  bool Style(CJDrawingStyle* s) {
    walk_.Inside(u"style", [&](const std::u16string& name) {
      // Skipping empty elements keeps the defaults: read as empty text, an empty "transparent"
      // would set the flag and an empty "hrgb" would set HasHrgb.
      if (r_.IsEmptyElement()) return true;
      bool closed = false;
      if (Is(name, u"symbol")) {
        walk_.Inside(u"symbol", [&](const std::u16string& inner) {
          bool done = false;
          if (Is(inner, u"size")) {
            // SizeDynamic is shared by the symbol, font and plain sizes and rewritten by each of
            // them, so the last size read decides it.
            const double size = CJParseDrawingSize(walk_.Leaf(&done), &s->SizeDynamic);
            s->SymbolSize = size > 0 ? size : 20.0;
          } else if (Is(inner, u"uri")) {
            s->SymbolUri = walk_.Leaf(&done);
          }
          return done;
        });
        // The inner walk has already consumed the symbol's end tag, so the outer walk must not
        // expect it again.
        return true;
      }
      if (Is(name, u"font")) {
        walk_.Inside(u"font", [&](const std::u16string& inner) {
          bool done = false;
          if (Is(inner, u"size")) {
            const double size = CJParseDrawingSize(walk_.Leaf(&done), &s->SizeDynamic);
            s->Size = size > 0 ? size : 12.0;
          }
          return done;
        });
        return true;
      }
      const std::u16string text = walk_.Leaf(&closed);
      if (Is(name, u"name")) s->Name = text;
      else if (Is(name, u"type")) s->Kind = KindCode(text, s->Kind);
      else if (Is(name, u"rgb")) s->Rgb = QyParseColor(text.c_str());
      else if (Is(name, u"brgb")) s->Brgb = QyParseColor(text.c_str());
      else if (Is(name, u"hrgb")) s->Hrgb = QyParseColor(text.c_str()), s->HasHrgb = 1;
      else if (Is(name, u"transparent")) s->Transparent = Is(text, u"off") ? 0 : 1;
      else if (Is(name, u"width")) s->Width = Number(text);
      else if (Is(name, u"size")) {
        // A size that is missing or not positive in its text becomes 12, while a style with no
        // size element at all keeps the initial 3.
        const double size = CJParseDrawingSize(text, &s->SizeDynamic);
        s->Size = size > 0 ? size : 12.0;
      } else if (Is(name, u"brush")) s->Brush = BrushCode(text, s->Brush);
      else if (Is(name, u"style") && s->Kind >= 1 && s->Kind <= 3) s->LineStyle = LineStyleCode(text, s->LineStyle);
      return closed;
    });
    return true;
  }

  bool Geometry(const std::u16string& tag, CJDrawingGeometry* g) {
    int curves = 0;
    walk_.Inside(tag, [&](const std::u16string& name) {
      bool closed = false;
      if (Is(name, u"radius")) {
        // With several radius elements the largest stays; as Radius starts at 0, a negative one is
        // dropped.
        g->Radius = std::max(g->Radius, Number(walk_.Leaf(&closed)));
      } else if (Is(name, u"CRS")) {
        std::u16string ref;
        // The attribute has to be fetched while the reader still stands on the start tag, before
        // Leaf moves it on.
        r_.GetAttribute(u"uuidref", ref);
        ReadCrs(ref, g);
        ReadCrs(walk_.Leaf(&closed), g);
      } else if (Is(name, u"description")) g->Description = walk_.Leaf(&closed);
      else if (Is(name, u"name")) g->Name = walk_.Leaf(&closed);
      else if (Is(name, u"attribute")) g->Attribute = walk_.Leaf(&closed);
      else if (Is(name, u"GM_Curve")) ++curves;
      else if (Is(name, u"coordinate")) {
        QyArray<double> v;
        QyParseDoubleList(walk_.Leaf(&closed).c_str(), v);
        if (v.GetSize() >= 2) {
          const _FPOINT p(v[0], v[1]);
          // Coordinates before any curve or in the first one go to Points. The second curve fills
          // Parts[0] and the third Parts[1]; a curve without coordinates before a later filled one
          // leaves an empty part, so the positions still match.
          if (curves <= 1) {
            g->Points.push_back(p);
          } else {
            if (g->Parts.size() < static_cast<size_t>(curves - 1)) g->Parts.resize(static_cast<size_t>(curves - 1));
            g->Parts[static_cast<size_t>(curves - 2)].push_back(p);
          }
        }
      }
      return closed;
    });
    return true;
  }

  QyXmlReader& r_;
  Walk walk_;
};

}  // namespace

// Splits the first 99 characters at spaces and commas, ignoring empty pieces. "12" gives 12 with
// *dynamic 0, and "12,dynamic" gives 12 / 25000 x 1000 = 0.48 with *dynamic 1. A null dynamic is
// allowed.
double CJParseDrawingSize(const std::u16string& text, int* dynamic) {
  const std::u16string head = text.substr(0, 99);
  std::vector<std::u16string> tokens;
  std::u16string token;
  for (char16_t c : head) {
    if (c == u' ' || c == u',') {
      if (!token.empty()) tokens.push_back(token), token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) tokens.push_back(token);
  if (dynamic) *dynamic = 0;
  if (tokens.empty()) return 0;
  const double number = Number(tokens[0]);
  if (tokens.size() > 1 && Is(tokens[1], u"dynamic")) {
    if (dynamic) *dynamic = 1;
    return number / 25000.0 * 1000.0;
  }
  return number;
}

void CJShape::GsiCJImport::ReportProgress() {
  const uint64_t size = GetStreamSize();
  // The size is the divisor below, so an input of size 0 reports nothing.
  if (m_progress == nullptr || GetDepth() > kProgressDepth || size == 0) return;
  if (m_progress->OnProgress(static_cast<double>(GetPosition()) / static_cast<double>(size)) != 0) Cancelled = 1;
}

int CJShape::GsiCJImport::ReadLayer() {
  const std::u16string name = GetLocalName();
  if (name.empty()) return -1;
  if (!Is(name, u"layer")) return 0;
  auto feature = std::make_unique<CJDrawingFeature>();
  // The result of the walk is not looked at: a layer broken off by malformed content is still kept
  // with what was read of it.
  LayerReader(*this).Feature(feature.get());
  Features.push_back(std::move(feature));
  return 1;
}

int CJShape::GsiCJImport::ReadFile(const std::u16string& path, int* endedEarly) {
  if (endedEarly) *endedEarly = 0;
  // *endedEarly is already 0 here, so a file that cannot be opened is told apart by the return
  // value alone.
  if (!Init() || !Open(path, -1)) return 0;
  for (;;) {
    const int kind = NextElement();
    if (kind < 0) break;
    // Other elements are entered rather than skipped, so layers are found at any depth. Features
    // is not emptied first, and a second file adds to the first one's.
    if (kind == 1) ReadLayer();
  }
  // The loop ends alike on the end of the input and on an error; the reader's last result tells
  // them apart.
  const uint32_t last = GetLastResult();
  if (endedEarly) *endedEarly = last != QyXmlResultOk && last != QyXmlResultEnd ? 1 : 0;
  return 1;
}
