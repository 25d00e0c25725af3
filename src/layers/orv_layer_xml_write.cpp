// The layer's XML form, writing: the <OrvLayer> element with the title,
// status, memo and coordinate system, every valid record of each kind (the
// record elements as orv_layer_xml_fields.h describes them), the attribute
// tables, the display records, the background image, the render texts and
// the scale display control, and the layer's parameters.
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_key_pair.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_date_format.h"
#include "layers/layer_disp_xml.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_image.h"
#include "layers/orv_layer_xml_fields.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "platform/plat_wformat.h"

namespace {

using orv_layer_xml::ElementForm;
using orv_layer_xml::PointRule;

// Text that can hold markup characters, such as the title, the image path and the render texts,
// passes through here before it is put between tags.
std::u16string Escaped(const std::u16string& text) { return QyXmlEscape(text, 1); }

// Collects one record's start tag and its children, then writes them.
class RecordWriter {
 public:
  // The writer is borrowed and the coordinate system kept by reference, so both must outlive this
  // object. One object serves one record: the collected tag and children are never cleared.
  RecordWriter(OrvXmlWrite* writer, const CoordInfo& coords, int level)
      : m_writer(writer), m_coords(coords), m_level(level) {}

  // Eight upper-case hex digits, padded with zeros: 0x1A becomes Flag="0000001A".
  void Flag(uint32_t flag) { Attr(u"Flag", plat::Format(u"%08X", flag)); }
  void Time(int32_t tm) {
    std::u16string text;
    Attr(u"TM", QyFormatDateTime(text, static_cast<uint32_t>(tm)));
  }
  void Int(const char16_t* name, int32_t value) { Attr(name, plat::Format(u"%d", value)); }
  void Byte(const char16_t* name, uint8_t value) { Attr(name, plat::Format(u"%d", value)); }
  void Point(const char16_t* name, const double* xyz, PointRule rule) {
    if (rule == PointRule::kArcAnchor) {
      // The anchor's text, written only with a presence value, follows one
      // blank more; without it the tag keeps the blank before its end.
      m_tag += u' ';
      // The presence test looks at the stored third number itself, before ViewText turns the
      // position into view coordinates.
      if (xyz[2] == 0) return;
    }
    Attr(name, ViewText(xyz));
  }
  // The values are joined by commas without blanks. A count of 0 still writes the attribute, with
  // an empty value.
  void Doubles(const char16_t* name, const double* values, int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) text += (i ? u"," : u"") + QyFormatDoubleCompact(values[i]);
    Attr(name, text);
  }
  // A null list gives an empty attribute whatever the count says; {4, -7, 9} gives "4,-7,9".
  void AttrList(const char16_t* name, const int32_t* list, int count) {
    std::u16string text;
    for (int i = 0; list && i < count; ++i) text += plat::Format(i ? u",%d" : u"%d", list[i]);
    Attr(name, text);
  }
  // Child lists: an arc's vertex element is written even when empty; a
  // number list only when it holds numbers.
  void Vertices(const char16_t* name, const double* xyz, int count) {
    // Only the pointers are kept, not the numbers, so the record's lists must stay in place until
    // Write has run. The same holds for the other child lists.
    m_children.push_back({name, nullptr, xyz, count});
  }
  void TextList(const char16_t* name, const int32_t* list, int count) {
    if (list && count > 0) m_children.push_back({name, list, nullptr, count});
  }
  // A union's members: one <UnionMember> of the member kind's type word.
  void UnionMembers(const char16_t* type, const int32_t* list, int count) {
    m_children.push_back({u"UnionMember", list, nullptr, count, type});
  }

  // The ID comes first, then the attributes in the order they were collected, then the tag end
  // that belongs to the record's form.
  void Write(const ElementForm& form, int id) {
    m_writer->WriteLineAt(m_level, plat::Format(u"<%s ID=\"%d\"", form.name, id) + m_tag + form.tagEnd);
    for (const Child& child : m_children) {
      if (child.type)
        m_writer->WriteLine(m_level + 1, u"<%s Type=\"%s\">", child.name, child.type);
      else
        m_writer->WriteLine(m_level + 1, u"<%s>", child.name);
      // A child with points is a vertex list and is converted to view coordinates; otherwise its
      // integers are written as they are.
      if (child.points) {
        std::vector<std::u16string> items;
        items.reserve(static_cast<size_t>(child.count));
        // Three doubles make a vertex, so vertex 2 starts at double 6.
        for (int i = 0; i < child.count; ++i) items.push_back(ViewText(child.points + 3 * i));
        m_writer->WriteItems(m_level + 2, items);
      } else {
        m_writer->WriteIntList(m_level + 2, child.numbers, child.count);
      }
      m_writer->WriteLine(m_level + 1, u"</%s>", child.name);
    }
    // The form decides on the end tag, not the children collected: a record whose form has
    // children is closed even when it collected none.
    if (form.hasChildren) m_writer->WriteLine(m_level, u"</%s>", form.name);
  }

 private:
  // A child holds either numbers or points, with the other pointer null. A type is set just for
  // union members and adds the Type attribute.
  struct Child {
    const char16_t* name;
    const int32_t* numbers;
    const double* points;
    int count;
    const char16_t* type = nullptr;
  };
  // The value goes in unescaped. That holds as long as callers pass only the numbers, dates and
  // number lists formatted in this class.
  void Attr(const char16_t* name, const std::u16string& value) {
    m_tag += u' ';
    m_tag += name;
    m_tag += u"=\"";
    m_tag += value;
    m_tag += u'"';
  }
  // Positions are written in view coordinates, rounded to whole units: a view position of 1234.6,
  // 7.2, 0 becomes "1235,7,0".
  std::u16string ViewText(const double* xyz) const {
    _FPOINT view;
    m_coords.CoordToView(_FPOINT(xyz[0], xyz[1], xyz[2]), view);
    return plat::Format(u"%.0f,%.0f,%.0f", view.x, view.y, view.z);
  }

  OrvXmlWrite* m_writer;
  const CoordInfo& m_coords;
  int m_level;
  std::u16string m_tag;
  std::vector<Child> m_children;
};

}  // namespace

int OrvLayer::WriteXml(OrvXmlWrite* writer, int level, int options) {
  // A missing writer gives the same answer as a finished write, so the result does not tell a
  // caller whether anything was written.
  if (writer == nullptr) return 1;
  namespace fields = orv_layer_xml;
  // With NoData the containers still appear, but without records, and an embedded image is left
  // out. The attribute tables are called all the same and get the options.
  const bool noData = writer->GetOption(u"NoData") != 0;
  const int L = level;
  const CoordInfo& coords = *this;
  writer->WriteLine(L, u"<OrvLayer>");
  writer->WriteOrvVersion(L + 1);
  writer->WriteLine(L + 1, u"<Title>%s</Title>", Escaped(GetTitle()).c_str());
  writer->WriteLine(L + 1, u"<Status>%d</Status>", GetStatus());
  writer->WriteMemo(L + 1, GetMemo());
  CoordInfo::WriteXml(writer, L + 1);
  std::u16string flags = u"<Flags";
  // The table pairs each attribute name with a member pointer, so a new layer flag is written once
  // it has an entry there.
  for (const fields::LayerFlagField& field : fields::kLayerFlags)
    flags += plat::Format(u" %s=\"%d\"", field.name, this->*field.member);
  writer->WriteLineAt(L + 1, flags + u"/>");

  // One container of record elements: the valid records first to last.
  auto records = [&](const char16_t* container, auto* array, int first, int last, const fields::ElementForm& form,
                     auto visit) {
    // The container's tags are written even when no record follows, so the element is present for
    // an empty layer too.
    writer->WriteLine(L + 1, u"<%s>", container);
    for (int n = first; !noData && n <= last; ++n) {
      // Record 0 passes without a look at Valid; only the polygons start there. The ID is the
      // record's own number, so with records 1 and 3 valid the IDs are 1 and 3, and references
      // between records still fit.
      if (n > 0 && array[n].Valid != 1) continue;
      RecordWriter record(writer, coords, L + 2);
      visit(record, array[n], n);
      record.Write(form, n);
    }
    writer->WriteLine(L + 1, u"</%s>", container);
  };
  records(u"Nodes", m_nodes, 1, m_nodeCount, fields::kNodeForm,
          [](RecordWriter& v, OrvNodeRecord& r, int) { fields::VisitNode(v, r); });
  records(u"Arcs", m_arcs, 1, m_arcCount, fields::kArcForm,
          [](RecordWriter& v, OrvArcRecord& r, int) { fields::VisitArc(v, r); });
  // Polygon 0, the universe, comes first whenever there are polygons.
  records(u"Pols", m_polygons, 0, m_polygonCount > 0 ? m_polygonCount : -1, fields::kPolygonForm,
          [](RecordWriter& v, OrvPolygonRecord& r, int n) { fields::VisitPolygon(v, r, n == 0); });
  records(u"Pnts", m_points, 1, m_pointCount, fields::kPointForm,
          [](RecordWriter& v, OrvPointRecord& r, int) { fields::VisitPoint(v, r); });
  records(u"NrmPnts", m_normalPoints, 1, m_normalCount, fields::kNormalPointForm,
          [](RecordWriter& v, OrvNormalPointRecord& r, int) { fields::VisitNormalPoint(v, r); });
  writer->WriteLine(L + 1, u"<Unions>");
  for (const fields::UnionKindName& kind : fields::kUnionKinds) {
    // Unions are numbered separately for each member kind, so one ID may occur several times under
    // Unions. The Type of the UnionMember child tells them apart.
    const int slot = OrvLayerKindSlot(kind.memberKind);
    for (int n = 1; !noData && n <= m_unionCount[slot]; ++n) {
      OrvUnionRecord& onion = m_unions[slot][n];
      // A union without members is passed over even when valid, so the member child always has
      // numbers to write.
      if (onion.Valid != 1 || onion.MemberCount <= 0 || onion.Members == nullptr) continue;
      RecordWriter record(writer, coords, L + 2);
      fields::VisitUnion(record, onion);
      record.UnionMembers(kind.type, onion.Members, onion.MemberCount);
      record.Write(fields::kUnionForm, n);
    }
  }
  writer->WriteLine(L + 1, u"</Unions>");

  for (const fields::KindElement& wrapper : fields::kTableWrappers) {
    writer->WriteLine(L + 1, u"<%s>", wrapper.element);
    // A kind without a table leaves its wrapper element empty.
    if (OrvDb* table = GetKindDb(wrapper.kind)) table->WriteXml(writer, L + 2, options);
    writer->WriteLine(L + 1, u"</%s>", wrapper.element);
  }
  writer->WriteLine(L + 1, u"<LayerDisps>");
  WriteLayerDisps(writer, L + 2, m_disp);
  writer->WriteLine(L + 1, u"</LayerDisps>");

  LayerBkImage& image = m_bkImage;
  writer->WriteLine(L + 1, u"<LayerImage>");
  // Colours hold red in the lowest byte: 0xFF8040 is written as "64,128,255".
  writer->WriteLine(L + 2, u"<Flags Disp=\"%d\" Level=\"%d\" Preview=\"%d\" Color=\"%d,%d,%d\" BitMask=\"%02X\"/>",
                    image.Disp, image.Level, image.Preview, image.Color & 0xFF, (image.Color >> 8) & 0xFF,
                    (image.Color >> 16) & 0xFF, image.DispParams.BitMask);
  // Alpha and the transparent colour are written only while switched on; a missing element means
  // the switch was off.
  if (image.AlphaOn) writer->WriteLine(L + 2, u"<Alpha>%d</Alpha>", image.Alpha);
  if (image.TransparentOn)
    writer->WriteLine(L + 2, u"<ColorTP>%d,%d,%d</ColorTP>", image.ColorTP & 0xFF, (image.ColorTP >> 8) & 0xFF,
                      (image.ColorTP >> 16) & 0xFF);
  // An image kept outside the layer is written as its path alone. One without a path falls through
  // to the embedded form, if the layer has an image with pixels.
  if (image.ImageInLayer == 0 && !image.ImagePath.empty()) {
    writer->WriteLine(L + 2, u"<ImagePath>%s</ImagePath>", Escaped(image.ImagePath).c_str());
  } else if (OrvBase* embedded = OrvLayerImageWithPixels(m_image)) {
    // An embedded image that knows no path of its own takes the layer's path before it is written.
    // This changes the live image object, and it happens under NoData as well.
    if (embedded->GetPathName().empty() && embedded->GetStoredPathName().empty() && !image.ImagePath.empty()) {
      embedded->SetPathName(image.ImagePath.c_str());
      embedded->SetUntitled(1);
    }
    if (!noData) embedded->WriteXml(writer, L + 2, 0);
  }
  writer->WriteLine(L + 1, u"</LayerImage>");

  for (const fields::KindElement& render : fields::kRenderTexts) {
    // A kind without a title still gets its element, with empty text.
    const std::u16string* text = GetKindTitle(render.kind);
    writer->WriteLine(L + 1, u"<%s>%s</%s>", render.element, Escaped(text ? *text : u"").c_str(), render.element);
  }
  writer->WriteScaleDispControl(L + 1, m_scaleControl);
  // The layer's parameters travel too: the program tells its survey layers
  // and their options by them.
  if (!GetKeyPairs().empty()) WriteKeyListXml(writer, L + 1);
  writer->WriteLine(L, u"</OrvLayer>\r\n");
  return 1;
}
