// Writing a sketch as KML 2.2: every distinct combination of drawing values
// one shared style ("ZQ_TEXT", "ZQ_STRING", "ZQ_POLYGON" numbered in key
// order), every live element one folder holding one placemark, circles as
// the polygons of their geodesic rings; circle markers and points without
// an icon are not written. The document is built in memory first.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "net/qy_xml_write.h"
#include "platform/plat_file.h"
#include "shapes/zq_shape.h"
#include "shapes/kml_support.h"
#include "shapes/zq_shape_circle.h"

namespace {

constexpr int kEncodingUtf8 = 2;

// A style table: key -> (first element with it, its number).
struct StyleTable {
  // Key order decides the numbers. The element kept with a key is the first one added with it, and
  // its values are what the shared style writes.
  std::map<std::u16string, std::pair<const ZQShape::ZQElm*, int>> byKey;
  std::vector<std::pair<int, std::u16string>> written;  // list position, key
  // The position is the index in m_elements, counted from 0, unlike GetElement's numbers, which
  // start at 1. A repeated key leaves byKey as it is but still adds to written, so equal elements
  // share one style and each keeps its own folder.
  void Add(int position, std::u16string key, const ZQShape::ZQElm* element) {
    byKey.emplace(key, std::make_pair(element, 0));
    written.emplace_back(position, std::move(key));
  }
  // Call it after the last Add, since until then each entry holds 0. It returns the last number
  // given, so another table can go on from there: three keys from 0 get 1, 2 and 3, and a table
  // then started with 3 begins at 4.
  int Number(int first) {
    int n = first;
    for (auto& entry : byKey) entry.second.second = ++n;
    return n;
  }
  // An unknown key makes at() throw; keys taken from written are sure to be in byKey too.
  int NumberOf(const std::u16string& key) const { return byKey.at(key).second; }
};

// Coordinates "x,y" with the given decimals, joined by blanks.
std::string CoordinateText(const std::vector<_FPOINT>& points, int decimals) {
  std::string text;
  // With 12 decimals a longitude and latitude in degrees take at most 35 characters, comma and
  // blank included, so the text need not grow while it is filled.
  text.reserve(points.size() * 36);
  char buffer[96];
  for (const _FPOINT& p : points) {
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f,%.*f ", decimals, p.x, decimals, p.y);
    text.append(buffer, static_cast<size_t>(n));
  }
  // Each pair ends in a blank, so the last one is dropped; an empty list has none to drop.
  if (!text.empty()) text.pop_back();
  return text;
}

void Coordinates(QyXmlWrite& w, const std::vector<_FPOINT>& points, int decimals) {
  w.AddElement(u"coordinates", u"%hs", CoordinateText(points, decimals).c_str());
}

// Leaves LineStyle open so that a multi-part line can add its second colour and width; every
// caller must end the element itself.
void LineStyle(QyXmlWrite& w, uint32_t color, double width) {
  w.BeginElement(u"LineStyle");
  w.AddElement(u"color", u"%08x", color);
  // Decimals are lost here: a width of 2.4 is written as 2.
  w.AddElement(u"width", u"%.0f", width);
}

}  // namespace

// A description wins over the attributes: the table is built only when the description is empty.
// The prefix goes in front of either one and may be null.
void ZQShape::WriteKmlDescription(QyXmlWrite& writer, const ZQElm& element, const char16_t* prefix) const {
  std::u16string text = prefix != nullptr ? prefix : u"";
  if (!element.Description.empty()) {
    text += element.Description;
  } else if (!element.Attributes.empty()) {
    text += u"<table>";
    for (const Attribute& pair : element.Attributes)
      text += u"<tr><td style=\"color:#0000FF;padding-right:1em;\">" + pair.first + u"</td><td>" + pair.second +
              u"</td></tr>";
    text += u"</table>";
  }
  writer.BeginElement(u"description");
  // CDATA keeps the tags of the table as text of the description instead of making them elements
  // of the KML.
  writer.WriteCDataElement(text);
  writer.EndElement();
}

// Alters the sketch while it runs: ring polygons are appended, styles are collected and numbered,
// the chosen parts are written, and the polygons are popped again. A return added in between would
// leave them in the sketch. Numbering does not depend on parts, so styles and folders written by
// separate calls agree as long as the sketch is unchanged.
int ZQShape::WriteKml(QyXmlWrite& w, int parts) {
  w.SetEncoding(kEncodingUtf8);
  w.SetFullEndTags(1);
  if (parts & kKmlHead) {
    w.WriteLineAt(0, u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    w.WriteLineAt(0,
                  u"<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
                  u"xmlns:atom=\"http://www.w3.org/2005/Atom\" xmlns:xal=\"urn:oasis:names:tc:ciq:xsdschema:xAL:2.0\">");
    w.WriteLineAt(0, u"<Document>");
    w.AddElement(u"name", u"%s", GetTitle().c_str());
  }
  // Circles go out as the polygons of their rings, appended for the write.
  const int before = GetCount();
  // The count is taken beforehand so that the loop does not run into the polygons it appends.
  for (int n = 1; n <= before; ++n) {
    const ZQElm* e = GetElement(n);
    if (e->Kind == kCircle && e->Live != 0) AddElement(ZQCircleToPolygon(static_cast<const ZQCircle&>(*e)));
  }
  StyleTable points, lines, multiLines, polygons;
  // Here GetCount() includes the appended ring polygons, so they get styles and folders like drawn
  // ones.
  for (int i = 0; i < GetCount(); ++i) {
    const ZQElm* e = m_elements[static_cast<size_t>(i)].get();
    if (e->Live == 0) continue;
    switch (e->Kind) {
      case kPoint:
        if (!static_cast<const ZQPoint*>(e)->Url.empty())
          points.Add(i, ZQPointStyleKey(*static_cast<const ZQPoint*>(e)), e);
        break;
      case kLine: lines.Add(i, ZQLineStyleKey(*static_cast<const ZQLine*>(e)), e); break;
      case kMultiLine: multiLines.Add(i, ZQMLineStyleKey(*static_cast<const ZQMLine*>(e)), e); break;
      case kPolygon: polygons.Add(i, ZQPolygonStyleKey(*static_cast<const ZQPolygon*>(e)), e); break;
      // The circles themselves end up here; their appended polygons stand for them, so nothing is
      // written twice.
      default: break;
    }
  }
  points.Number(0);
  // Both kinds use the id prefix ZQ_STRING, so separate counts would give duplicate ids. With two
  // line styles and one multi-part style the ids are ZQ_STRING1, ZQ_STRING2 and ZQ_STRING3.
  multiLines.Number(lines.Number(0));  // lines and multi-part lines share one count
  polygons.Number(0);
  if (parts & kKmlStyles) {
    // Each style takes its values from the first element with the key. A value newly written here
    // must therefore also enter the style key, or elements that differ in it would share one
    // style.
    for (const auto& [key, entry] : points.byKey) {
      const auto& p = static_cast<const ZQPoint&>(*entry.first);
      w.BeginElement(u"Style");
      w.AddAttribute(u"id", u"ZQ_TEXT%d", entry.second);
      w.BeginElement(u"IconStyle");
      w.AddElement(u"scale", u"%.1f", p.Factor);
      w.AddElement(u"heading", u"0.0");
      w.BeginElement(u"Icon");
      w.AddElement(u"href", u"%s", p.Url.c_str());
      w.AddElement(u"refreshInterval", u"0.0");
      w.AddElement(u"viewRefreshTime", u"0.0");
      w.AddElement(u"viewBoundScale", u"0.0");
      w.EndElement();
      w.EndElement();
      w.BeginElement(u"LabelStyle");
      w.AddElement(u"color", u"%08x", p.TextColor);
      w.AddElement(u"scale", u"%.1f", p.TextFactor);
      w.EndElement();
      w.EndElement();
    }
    for (const auto& [key, entry] : lines.byKey) {
      const auto& l = static_cast<const ZQLine&>(*entry.first);
      w.BeginElement(u"Style");
      w.AddAttribute(u"id", u"ZQ_STRING%d", entry.second);
      LineStyle(w, l.Color, l.Width);
      w.EndElement();
      w.EndElement();
    }
    for (const auto& [key, entry] : multiLines.byKey) {
      const auto& m = static_cast<const ZQMLine&>(*entry.first);
      w.BeginElement(u"Style");
      w.AddAttribute(u"id", u"ZQ_STRING%d", entry.second);
      LineStyle(w, m.ColorF, m.WidthF);
      // These two elements are not part of KML 2.2; ReadStyleInto takes them back. They are left
      // out when the colour's top byte, its alpha, is 0 or the width is not positive: 0x00ffffff
      // is omitted, and reading then falls back to width 0.
      if ((m.ColorB >> 24) != 0 && m.WidthB > 0) {
        w.AddElement(u"colorB", u"%08x", m.ColorB);
        w.AddElement(u"widthB", u"%.0f", m.WidthB);
      }
      w.EndElement();
      w.EndElement();
    }
    for (const auto& [key, entry] : polygons.byKey) {
      const auto& g = static_cast<const ZQPolygon&>(*entry.first);
      w.BeginElement(u"Style");
      w.AddAttribute(u"id", u"ZQ_POLYGON%d", entry.second);
      LineStyle(w, g.LineColor, g.Width);
      w.EndElement();
      w.BeginElement(u"PolyStyle");
      w.AddElement(u"color", u"%08x", g.FillColor);
      w.AddElement(u"fill", u"1");
      w.EndElement();
      w.EndElement();
    }
  }
  if (parts & kKmlFolders) {
    // Opens Folder and Placemark and leaves both open for the geometry; close() must follow. The
    // folder's number is the list position, the link's number that of the style: a point at index
    // 2 with the first style gives ZQ_SYMBOL2 and #ZQ_TEXT1.
    auto folder = [&](const char16_t* nameFormat, int position, const char16_t* styleFormat, int style,
                      const ZQElm& e, const char16_t* prefix) {
      w.BeginElement(u"Folder");
      w.AddElement(u"name", nameFormat, position);
      w.AddElement(u"visibility", u"1");
      w.AddElement(u"open", u"1");
      w.BeginElement(u"Placemark");
      w.AddElement(u"name", u"%s", e.Name.c_str());
      WriteKmlDescription(w, e, prefix);
      w.AddElement(u"styleUrl", (u"#" + std::u16string(styleFormat)).c_str(), style);
    };
    auto close = [&] {
      w.EndElement();  // Placemark
      w.EndElement();  // Folder
    };
    for (const auto& [position, key] : points.written) {
      // The cast holds because the position was filed under this table by its Kind, and the list
      // has not changed since.
      const auto& p = static_cast<const ZQPoint&>(*m_elements[static_cast<size_t>(position)]);
      folder(u"ZQ_SYMBOL%d", position, u"ZQ_TEXT%d", points.NumberOf(key), p, p.Label.c_str());
      w.BeginElement(u"Point");
      w.AddElement(u"coordinates", u"%.12f,%.12f", p.Position.x, p.Position.y);
      w.EndElement();
      close();
    }
    for (const auto& [position, key] : lines.written) {
      const auto& l = static_cast<const ZQLine&>(*m_elements[static_cast<size_t>(position)]);
      folder(u"ZQ_STRING%d", position, u"ZQ_STRING%d", lines.NumberOf(key), l, nullptr);
      w.BeginElement(u"LineString");
      Coordinates(w, l.Points, 12);
      w.EndElement();
      close();
    }
    for (const auto& [position, key] : multiLines.written) {
      const auto& m = static_cast<const ZQMLine&>(*m_elements[static_cast<size_t>(position)]);
      folder(u"ZQ_STRING%d", position, u"ZQ_STRING%d", multiLines.NumberOf(key), m, nullptr);
      w.BeginElement(u"MultiGeometry");
      // One LineString per part within one placemark lets the reader gather them into a single
      // multi-part line again.
      for (const auto& part : m.Parts) {
        w.BeginElement(u"LineString");
        Coordinates(w, part, 12);
        w.EndElement();
      }
      w.EndElement();
      close();
    }
    for (const auto& [position, key] : polygons.written) {
      const auto& g = static_cast<const ZQPolygon&>(*m_elements[static_cast<size_t>(position)]);
      // The folder name alone carries the circle origin; ReadPlacemark sets FromCircle again from
      // the words CIRCLEMARKER and CIRCLE in it.
      const char16_t* name = g.FromCircle == 1 ? u"ZQ_CIRCLE%d" : g.FromCircle == 2 ? u"ZQ_CIRCLEMARKER%d" : u"ZQ_POLY%d";
      folder(name, position, u"ZQ_POLYGON%d", polygons.NumberOf(key), g, nullptr);
      w.BeginElement(u"Polygon");
      w.BeginElement(u"outerBoundaryIs");
      w.BeginElement(u"LinearRing");
      Coordinates(w, g.Ring, 10);
      w.EndElement();
      w.EndElement();
      w.EndElement();
      close();
    }
  }
  if (parts & kKmlHead) {
    w.WriteLineAt(0, u"</Document>");
    w.WriteLineAt(0, u"</kml>");
  }
  // The circles' polygons leave again; the sketch stays marked modified.
  while (GetCount() > before) m_elements.pop_back();
  return 1;
}

// The file is touched only once the whole document stands in memory, so a failed WriteKml writes
// nothing to it.
int ZQShape::WriteKmlToFile(CFile* file) {
  if (file == nullptr) return 0;
  QyMemFile memory;
  QyXmlWrite writer;
  writer.SetFile(&memory);
  if (!WriteKml(writer, kKmlAll)) return 0;
  // A copy cut short (a full disk) is a failed write.
  return KmlCopyDocument(memory, file);
}

int ZQShape::SaveKmlFile(const std::u16string& path) {
  std::unique_ptr<QyFile> file(QyCreateOutputFile(path));
  if (!file) return 0;
  int result = 0;
  try {
    result = WriteKmlToFile(file.get());
    // Closing inside the try turns a file exception raised at that point into a result of 0 as
    // well.
    file->Close();
  } catch (const CFileException&) {
    result = 0;
  }
  return result;
}
