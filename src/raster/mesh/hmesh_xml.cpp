// The XML elements: the mesh's <OrvHMesh> (title, georeference, grid size and
// the rows of stored values that hold anything but the no-data marker, ten
// values a line) and the manager's <OrvHMeshProject> around its meshes.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_angle_format.h"
#include "foundation/qy_angle_parse.h"
#include "foundation/qy_char16.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"

namespace {

// Only A to Z are folded; other letters have to match exactly. The loop ends with the shorter
// text, so the last comparison is what tells a prefix from a match: "Rect" against "Rects" ends on
// 0 and 's' and gives false. Neither pointer may be null.
bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return *a == *b;
}

// The cells an element may declare without values for them: 2^24 (64 MB),
// five times a 5 m tile of 2,250 x 1,500.
constexpr uint64_t kXmlBlankCells = uint64_t{1} << 24;

// An attribute typed as an integer is turned back into decimal text, so that ReadXml can parse
// each value the same way whichever type it has.
std::u16string AttributeText(const COXAttribute& attribute) {
  if (attribute.GetType() == QyXmlAttrInteger) return qy_text::FromAscii(std::to_string(attribute.GetIntValue()));
  return attribute.GetStringValue();
}

// Runs of separators count as one and empty parts are dropped: "4,,7" gives two parts, not three.
// A value's index is therefore its place among the values present, and a gap can't stand for a
// missing one.
std::vector<std::u16string> SplitAt(const std::u16string& text, const char16_t* separators) {
  std::vector<std::u16string> parts;
  std::u16string part;
  bool any = false;
  for (char16_t c : text) {
    if (qy_text::Contains(separators, c)) {
      if (!part.empty()) parts.push_back(part), part.clear();
      any = true;
      continue;
    }
    part.push_back(c);
  }
  if (!part.empty()) parts.push_back(part);
  (void)any;
  return parts;
}

}  // namespace

// Writes the children in the order ReadXml needs them, DataInfo ahead of HeightData. Cells may
// change on the way, because values equal to a text marker are replaced in the mesh too.
int OrvHMesh::WriteXml(QyXmlWrite* writer, int level) {
  // With this option on, the rows are left out, but HeightData still goes out with Min and Max.
  const bool noData = writer->GetOption(u"NoData") != 0;
  writer->WriteLine(level, u"<OrvHMesh>");
  writer->WriteLine(level + 1, u"<Title>%s</Title>", QyXmlEscape(Title, 1).c_str());
  // Two points separated by a comma, x1/y1 first. KEI is written in the other form only,
  // PROJECTION in this one only.
  if (CoordType == kHMeshDegrees) {
    char16_t a[80], b[80];
    QyFormatLonLat(_FPOINT(Rect.x1, Rect.y1, 0), 5, a);
    QyFormatLonLat(_FPOINT(Rect.x2, Rect.y2, 0), 5, b);
    writer->WriteLine(level + 1, u"<MeshCoord Rect=\"%s,%s\"  CoordType=\"%d\" JGD=\"%d\" PROJECTION=\"%d\"/>", a, b,
                      CoordType, JGD, PROJECTION);
  } else {
    // Here y comes before x in each pair. ReadXml assigns the four numbers by position, so the two
    // orders have to change together.
    writer->WriteLine(level + 1, u"<MeshCoord Rect=\"%s,%s,%s,%s\"  CoordType=\"%d\" KEI=\"%d\" JGD=\"%d\" />",
                      QyFormatDoubleCompact(Rect.y1).c_str(), QyFormatDoubleCompact(Rect.x1).c_str(),
                      QyFormatDoubleCompact(Rect.y2).c_str(), QyFormatDoubleCompact(Rect.x2).c_str(), CoordType, KEI,
                      JGD);
  }
  writer->WriteLine(level + 1, u"<DataInfo Width=\"%d\" Height=\"%d\" HeightFactor=\"%s\" UPP=\"%s\" />",
                    static_cast<int>(Width), static_cast<int>(Height), QyFormatDoubleCompact(HeightFactor).c_str(),
                    QyFormatDoubleCompact(UPP).c_str());
  writer->WriteLine(level + 1, u"<HeightData Min=\"%d\" Max=\"%d\">", Min, Max);
  if (!noData && !Cells.empty()) {
    // The markers go out as -9998 and -9999 and come back as markers, so a
    // stored -9998 or -9999 ends as the marker it is written as.
    std::vector<int> row(static_cast<size_t>(Width));
    for (int64_t r = 0; r < Height; ++r) {
      int32_t* cells = Cells.data() + r * Width;
      bool any = false;
      for (int64_t c = 0; c < Width; ++c) {
        // Sea counts as content, so a row of nothing but sea is still written; leaving it out
        // would bring it back as no data.
        if (cells[c] != kHMeshNoData) any = true;
        row[static_cast<size_t>(c)] =
            cells[c] == kHMeshNoData ? kHMeshTextNoData : cells[c] == kHMeshSea ? kHMeshTextSea : cells[c];
        // This has to follow the test and the copy above: a row holding only such a value is still
        // written this time, although its cell is a marker afterwards.
        if (cells[c] == kHMeshTextNoData) cells[c] = kHMeshNoData;
        else if (cells[c] == kHMeshTextSea) cells[c] = kHMeshSea;
      }
      if (!any) continue;
      // N carries the row's index, since rows may be missing before it and the position among the
      // LD elements says nothing.
      writer->WriteLine(level + 2, u"<LD N=\"%d\">", static_cast<int>(r));
      writer->WriteIntList(level + 3, row.data(), static_cast<int>(Width));
      writer->WriteLine(level + 2, u"</LD>");
    }
  }
  writer->WriteLine(level + 1, u"</HeightData>");
  writer->WriteLine(level, u"</OrvHMesh>\r\n");
  return 1;
}

// Children are handled in document order and names match in either case. HeightData uses Width and
// Height as they stand at that moment, so DataInfo must come first. A return of 0 may leave some
// fields already set; the manager below then deletes the mesh.
int OrvHMesh::ReadXml(const COXParserElement* element) {
  // The element is named by the mesh's class: <OrvHMesh>, or a GSI reader's.
  if (element == nullptr || OrvFindHMeshClass(element->GetName()) == nullptr) return 0;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (object == nullptr || !object->IsElement()) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const char16_t* name = child->GetName();
    if (SameNoCase(name, u"Title")) {
      Title = QyXmlElementText(child);
    } else if (SameNoCase(name, u"MeshCoord")) {
      // Kept as text until all attributes are seen, because its form depends on CoordType, which
      // WriteXml puts after Rect.
      std::u16string rect;
      for (int a = 0; a < child->NumAttributes(); ++a) {
        const COXAttribute* at = child->GetAttribute(a);
        const std::u16string value = AttributeText(*at);
        const int number = qy_text::ToInt(value.c_str());
        if (SameNoCase(at->GetName(), u"CoordType")) CoordType = number;
        else if (SameNoCase(at->GetName(), u"KEI")) KEI = number;
        else if (SameNoCase(at->GetName(), u"JGD")) JGD = number;
        else if (SameNoCase(at->GetName(), u"PROJECTION")) PROJECTION = number;
        else if (SameNoCase(at->GetName(), u"Rect")) rect = value;
      }
      if (CoordType == kHMeshDegrees) {
        const std::vector<std::u16string> parts = SplitAt(rect, u",");
        // With fewer than two points Rect keeps its former value and reading goes on.
        if (parts.size() >= 2) {
          const _FPOINT a = QyParseLonLat(parts[0].c_str()), b = QyParseLonLat(parts[1].c_str());
          Rect = QyDRect(a.x, a.y, b.x, b.y);
        }
      } else {
        const std::vector<std::u16string> parts = SplitAt(rect, u" ,");
        // The order WriteXml uses: "10,20,30,40" gives y1 = 10, x1 = 20, y2 = 30 and x2 = 40.
        // Unlike the degree form, a missing number fails the whole mesh.
        double* order[4] = {&Rect.y1, &Rect.x1, &Rect.y2, &Rect.x2};
        for (int k = 0; k < 4; ++k) {
          if (static_cast<size_t>(k) >= parts.size()) return 0;
          *order[k] = qy_text::ToDouble(parts[static_cast<size_t>(k)].c_str());
        }
      }
    } else if (SameNoCase(name, u"DataInfo")) {
      for (int a = 0; a < child->NumAttributes(); ++a) {
        const COXAttribute* at = child->GetAttribute(a);
        const std::u16string value = AttributeText(*at);
        if (SameNoCase(at->GetName(), u"Width")) Width = qy_text::ToInt(value.c_str());
        else if (SameNoCase(at->GetName(), u"Height")) Height = qy_text::ToInt(value.c_str());
        else if (SameNoCase(at->GetName(), u"HeightFactor")) HeightFactor = qy_text::ToDouble(value.c_str());
        else if (SameNoCase(at->GetName(), u"UPP")) UPP = qy_text::ToDouble(value.c_str());
      }
    } else if (SameNoCase(name, u"HeightData")) {
      // Min and Max are taken as declared; the loops over the rows don't work them out again.
      for (int a = 0; a < child->NumAttributes(); ++a) {
        const COXAttribute* at = child->GetAttribute(a);
        if (SameNoCase(at->GetName(), u"Min")) Min = qy_text::ToInt(AttributeText(*at).c_str());
        else if (SameNoCase(at->GetName(), u"Max")) Max = qy_text::ToInt(AttributeText(*at).c_str());
      }
      const int64_t width = Width, height = Height;
      // Rows left out are no data, so a mesh of few values may still be
      // large: up to kXmlBlankCells cells whatever its rows hold, and more
      // as the rule for a file that ends early allows for the values in
      // their text.
      uint64_t characters = 0;
      // A first pass that only adds up the length of the row texts, so that the declared size can
      // be checked against it before any cells are allocated.
      for (int k = 0; k < child->NumObjects(); ++k) {
        const COXParserObject* rowObject = child->GetObject(k);
        if (rowObject != nullptr && rowObject->IsElement() &&
            SameNoCase(static_cast<const COXParserElement*>(rowObject)->GetName(), u"LD"))
          characters += QyXmlElementText(static_cast<const COXParserElement*>(rowObject)).size();
      }
      // A refused grid makes no mesh.
      const uint64_t held = std::max(kXmlBlankCells / kHMeshShortFileShare, HMeshTextValuesHeld(characters));
      if (width > 0 && height > 0 && !HMeshDeclaredGridFits("ReadXml", width, height, held)) return 0;
      // A size of zero or less, or a failed Allocate, skips the rows but doesn't fail the mesh.
      // The fill is the text marker, which the closing loop turns into no data along with the
      // markers read from rows.
      if (width <= 0 || height <= 0 || !Allocate(width, height, kHMeshTextNoData)) continue;
      for (int k = 0; k < child->NumObjects(); ++k) {
        const COXParserObject* rowObject = child->GetObject(k);
        if (rowObject == nullptr || !rowObject->IsElement()) continue;
        const auto* ld = static_cast<const COXParserElement*>(rowObject);
        if (!SameNoCase(ld->GetName(), u"LD")) continue;
        const COXAttribute* n = ld->FindAttributeNoCase(u"N");
        const int row = n != nullptr ? qy_text::ToInt(AttributeText(*n).c_str()) : -1;
        // A row without N gets -1 and is skipped here, like one beyond the grid.
        if (row < 0 || row >= height) continue;
        const std::vector<std::u16string> values = SplitAt(QyXmlElementText(ld), u" ,\r\n\t");
        // Values beyond the width are ignored and a short row keeps the fill at its end. With a
        // width of 4, row 2 starts at cell 8; three values set cells 8 to 10, and cell 11 ends as
        // no data.
        for (size_t c = 0; c < values.size() && static_cast<int64_t>(c) < width; ++c)
          Cells[static_cast<size_t>(row * width) + c] = qy_text::ToInt(values[c].c_str());
      }
      for (int32_t& v : Cells) {
        if (v == kHMeshTextNoData) v = kHMeshNoData;
        else if (v == kHMeshTextSea) v = kHMeshSea;
      }
    }
  }
  return 1;
}

// ---- The manager's element <OrvHMeshProject>: title, system and meshes ----

int OrvHMeshMgr::WriteXml(OrvXmlWrite* writer, int level, int) {
  writer->WriteLine(level, u"<OrvHMeshProject>");
  writer->WriteOrvVersion(level + 1);
  writer->WriteLine(level + 1, u"<Title>%s</Title>", QyXmlEscape(GetTitle(), 1).c_str());
  CoordInfo::WriteXml(writer, level + 1);
  // Each mesh writes a complete element of its own, one level deeper.
  for (OrvHMesh* mesh : m_meshes) mesh->WriteXml(writer, level + 1);
  writer->WriteLine(level, u"</OrvHMeshProject>\r\n");
  return 1;
}

void OrvHMeshMgr::OnXmlReadEnd(OrvBaseParser*) {
  SetModified(0);
  Rebuild(0);
}

// Takes one element per call and returns 1 if it was recognised, 0 if not. The project element
// doesn't walk through its children; it finishes the read, while title, coordinate system and
// meshes come in through calls of their own.
int OrvHMeshMgr::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr || element->GetName() == nullptr || *element->GetName() == 0) return 0;
  const char16_t* name = element->GetName();
  if (SameNoCase(name, u"OrvHMeshProject")) {
    OnXmlReadEnd(parser);
    return 1;
  }
  // Without a parser there is no nesting to check, and the element is accepted by name alone.
  if (parser != nullptr && !parser->IsInside(u"OrvHMeshProject", 1)) return 0;
  if (SameNoCase(name, u"Title")) {
    SetTitle(QyXmlElementText(element).c_str());
    return 1;
  }
  if (SameNoCase(name, u"CoordInfo")) {
    CoordInfo::ReadXml(element);
    Recompute();
    return 1;
  }
  if (const OrvHMeshClass* kind = OrvFindHMeshClass(name)) {
    // The element's name picks the class to create. The mesh belongs to this method until
    // AddMeshChecked accepts it, so a failed read or a refused add deletes it. The answer is 1
    // either way, as the element was recognised.
    OrvHMesh* mesh = kind->create();
    if (!mesh->ReadXml(element) || !AddMeshChecked(mesh)) delete mesh;
    return 1;
  }
  return 0;
}
