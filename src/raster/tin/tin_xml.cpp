// The TIN's XML form, the <OrvTin> element: title, coordinate system, counts,
// the points and the triangles' corner numbers. Triangle numbers,
// neighbours and derived fields are not kept; reading recomputes them.
#include <cstdio>
#include <string>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "raster/tin/orv_tin.h"

namespace {

// A missing name matches nothing, so callers may pass GetName() unchecked.
bool Is(const char16_t* name, const char16_t* want) { return name != nullptr && std::u16string(name) == want; }

// Widens byte by byte without decoding, so the text must be plain ASCII; the title, which may be
// more, goes through QyXmlEscape instead.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// Holds 255 characters at most, ample for the tags with two or three integers made here; text of
// unbounded length must not pass through it.
template <typename... Args>
std::u16string Text(const char* format, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return Ascii(buffer);
}

// Gives null for an absent object as well as for one that is no element, so that the read loops
// skip both with one test.
const COXParserElement* AsElement(COXParserObject* object) {
  return object != nullptr && object->IsElement() ? static_cast<const COXParserElement*>(object) : nullptr;
}

}  // namespace

int OrvTin::WriteXml(OrvXmlWrite* writer, int level, int) {
  const int in = level + 1;
  writer->WriteLineAt(level, u"<OrvTin>");
  writer->WriteLineAt(in, u"<Title>" + QyXmlEscape(m_title, 1) + u"</Title>");
  CoordInfo::WriteXml(writer, in);
  // The counts go ahead of the records so that a reader can reserve its tables before filling
  // them.
  writer->WriteLineAt(in, Text("<Params Disp=\"%d\" Points=\"%d\" Triangles=\"%d\" />", m_disp, m_pointCount,
                               m_triangleCount));
  writer->WriteLineAt(in, u"<Points>");
  // Points are written in table order without their numbers: the position in this list is the
  // number that the triangles below refer to, counted from 1.
  for (int k = 1; k <= m_pointCount; ++k) {
    const _FPOINT& p = m_points[k];
    writer->WriteLineAt(in + 1, u"<Point POS=\"" + QyFormatDoubleCompact(p.x) + u"," + QyFormatDoubleCompact(p.y) + u"," +
                                    QyFormatDoubleCompact(p.z) + u"\" />");
  }
  writer->WriteLineAt(in, u"</Points>");
  writer->WriteLineAt(in, u"<Triangles>");
  for (int i = 1; i <= m_triangleCount; ++i) {
    const TinTriangle& t = m_triangles[i];
    writer->WriteLineAt(in + 1, Text("<Triangle POS=\"%d,%d,%d\"/>", t.P[0], t.P[1], t.P[2]));
  }
  writer->WriteLineAt(in, u"</Triangles>");
  writer->WriteLineAt(level, u"</OrvTin>");
  return 1;
}

// Returns 0 just for an element that is not an OrvTin. Refused corners still give 1 and show in
// m_error, so a caller has to look at both.
int OrvTin::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr || !element->IsElement() || !Is(element->GetName(), u"OrvTin")) return 0;
  const int firstTriangle = m_triangleCount + 1;
  bool refused = false;
  for (int c = 0; c < element->NumObjects(); ++c) {
    const COXParserElement* child = AsElement(element->GetObject(c));
    if (child == nullptr) continue;
    const char16_t* name = child->GetName();
    if (Is(name, u"Title")) {
      m_title = QyXmlElementText(child);
    } else if (Is(name, u"CoordInfo")) {
      CoordInfo::ReadXml(child);
      Recompute();
    } else if (Is(name, u"Params")) {
      for (int a = 0; a < child->NumAttributes(); ++a) {
        const COXAttribute* attr = child->GetAttribute(a);
        const int value = QyXmlAttrInt(attr);
        // The counts merely ask for room: Points="1000" requests 1001 places, while m_pointCount
        // moves as points are read. A count outside the limits is ignored, and the points then
        // reserve their room one at a time.
        if (Is(attr->GetName(), u"Disp"))
          m_disp = value;
        else if (Is(attr->GetName(), u"Points") && value >= 0 && value < (1 << 26))
          ReservePoints(value + 1);
        else if (Is(attr->GetName(), u"Triangles") && value >= 0 && value < (1 << 25))
          ReserveTriangles(value + 1);
      }
    } else if (Is(name, u"Points")) {
      for (int k = 0; k < child->NumObjects(); ++k) {
        const COXParserElement* point = AsElement(child->GetObject(k));
        if (point == nullptr || !Is(point->GetName(), u"Point")) continue;
        for (int a = 0; a < point->NumAttributes(); ++a) {
          const COXAttribute* attr = point->GetAttribute(a);
          if (!Is(attr->GetName(), u"POS") || !ReservePoints(1)) continue;
          // The reference is taken after ReservePoints, which may move the table.
          _FPOINT& p = m_points[++m_pointCount];
          p = _FPOINT();
          QyXmlAttrDPoint3(attr, p.x, p.y, p.z);
        }
      }
    } else if (Is(name, u"Triangles")) {
      for (int k = 0; k < child->NumObjects(); ++k) {
        const COXParserElement* triangle = AsElement(child->GetObject(k));
        if (triangle == nullptr || !Is(triangle->GetName(), u"Triangle")) continue;
        for (int a = 0; a < triangle->NumAttributes(); ++a) {
          const COXAttribute* attr = triangle->GetAttribute(a);
          if (!Is(attr->GetName(), u"POS")) continue;
          // Points are numbered from 1, so a corner left at 0 is caught by the range check below.
          int p0 = 0, p1 = 0, p2 = 0;
          QyXmlAttrInt3(attr, p0, p1, p2);
          // Corners are not checked here, since the Triangles element may stand before the Points
          // element; the check waits until all children are read.
          AppendTriangle(p0, p1, p2);
        }
      }
    }
  }
  // Corners naming no point are refused: the triangles of this element go.
  for (int i = firstTriangle; i <= m_triangleCount && !refused; ++i)
    for (int k = 0; k < 3; ++k) refused = refused || m_triangles[i].P[k] < 1 || m_triangles[i].P[k] > m_pointCount;
  // Lowering the count is enough to drop them. With 10 triangles before this element, one bad
  // corner takes the count back to 10; the points read stay.
  if (refused) {
    m_triangleCount = firstTriangle - 1;
    m_error |= kTinErrCornerRange;
  }
  OnXmlReadEnd(parser);
  return 1;
}

void OrvTin::OnXmlReadEnd(OrvBaseParser*) {
  // Bounds are computed by looking up m_points with the corner numbers, so the range test has to
  // come first.
  if (!CornersInRange()) return;
  for (int i = 1; i <= m_triangleCount; ++i) SetTriangleBounds(&m_triangles[i]);
  LinkTriangleNeighbours();
  OrientTriangles();
}
