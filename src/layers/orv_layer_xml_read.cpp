// The layer's XML form, reading. Elements arrive innermost first and in
// document order: the record elements at any depth, each placed at its ID
// (the fields as orv_layer_xml_fields.h describes them), the layer's own
// parts directly inside <OrvLayer>, the attribute tables through the
// wrappers that hand the parser to them, and the end of the layer's element
// rebuilding what is derived.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "attrdb/orv_db.h"
#include "core/orv_base_parser.h"
#include "core/orv_key_pair.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_array.h"
#include "foundation/qy_date_format.h"
#include "foundation/qy_file.h"
#include "layers/layer_disp_xml.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_image.h"
#include "layers/orv_layer_xml_fields.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"

namespace {

using orv_layer_xml::PointRule;

bool Is(const char16_t* name, const char16_t* wanted) { return name != nullptr && XmlEqualsNoCase(name, wanted); }

template <class Visit>
void ForEachChildElement(const COXParserElement* element, Visit visit) {
  const int count = element->NumObjects();
  for (int i = 0; i < count; ++i) {
    const COXParserObject* child = element->GetObject(i);
    if (child != nullptr && child->IsElement()) visit(static_cast<const COXParserElement*>(child));
  }
}

// Up to three numbers of a text into the values in turn: a missing third
// gives 0; without a second, the second and third keep what they held.
void ReadTriple(const char16_t* text, double* values) {
  QyArray<double> numbers;
  QyParseDoubleList(text, numbers);
  if (numbers.GetSize() >= 1) values[0] = numbers[0];
  if (numbers.GetSize() >= 2) {
    values[1] = numbers[1];
    values[2] = numbers.GetSize() >= 3 ? numbers[2] : 0;
  }
}

template <class T>
T* CopyList(const T* values, int count) {
  if (count <= 0) return nullptr;
  auto* list = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(count)));
  if (list != nullptr) std::memcpy(list, values, sizeof(T) * static_cast<size_t>(count));
  return list;
}

int32_t Now() { return static_cast<int32_t>(static_cast<uint32_t>(QyGetCurrentTime())); }

// Fills one record from its element. Lists are new allocations that the
// record owns once it is placed (or that the caller frees).
class RecordReader {
 public:
  RecordReader(const COXParserElement* element, const CoordInfo& coords) : m_element(element), m_coords(coords) {}

  void Flag(uint32_t& flag) {
    if (const COXAttribute* a = Find(u"Flag")) flag = static_cast<uint32_t>(QyXmlAttrHex(a));
  }
  void Time(int32_t& tm) {
    tm = Now();
    if (const COXAttribute* a = Find(u"TM"))
      tm = static_cast<int32_t>(static_cast<uint32_t>(QyParseDateTime(QyXmlAttrText(a).c_str())));
  }
  void Int(const char16_t* name, int32_t& value) {
    if (const COXAttribute* a = Find(name)) value = QyXmlAttrInt(a);
  }
  void Byte(const char16_t* name, uint8_t& value) {
    if (const COXAttribute* a = Find(name)) value = static_cast<uint8_t>(QyXmlAttrInt(a));
  }
  void Point(const char16_t* name, double* xyz, PointRule rule) {
    const COXAttribute* a = Find(name);
    if (rule == PointRule::kArcAnchor && a == nullptr) return;
    double view[3] = {0, 0, 0};
    if (a != nullptr) ReadTriple(QyXmlAttrText(a).c_str(), view);
    if (rule == PointRule::kPolygonLabel && !(view[2] > 0)) return;
    _FPOINT out;
    m_coords.ViewToCoord(_FPOINT(view[0], view[1], view[2]), out);
    xyz[0] = out.x;
    xyz[1] = out.y;
    xyz[2] = out.z;
  }
  void Doubles(const char16_t* name, double* values, int count) {
    const COXAttribute* a = Find(name);
    if (a == nullptr) return;
    if (count == 3)
      ReadTriple(QyXmlAttrText(a).c_str(), values);
    else
      values[0] = QyXmlAttrDouble(a);
  }
  void AttrList(const char16_t* name, int32_t*& list, int32_t& count) {
    QyArray<int> numbers;
    if (const COXAttribute* a = Find(name)) QyXmlAttrIntList(a, numbers);
    SetList(numbers, list, count);
  }
  // Every child of the name adds its triples (an incomplete one dropped).
  void Vertices(const char16_t* name, double*& xyz, int32_t& count) {
    QyArray<_FPOINT> points;
    ForEachChildElement(m_element, [&](const COXParserElement* child) {
      if (Is(child->GetName(), name)) QyXmlTextDPoint3List(child, points);
    });
    count = static_cast<int32_t>(points.GetSize());
    xyz = nullptr;
    if (count == 0) return;
    xyz = static_cast<double*>(std::malloc(sizeof(double) * 3 * static_cast<size_t>(count)));
    if (xyz == nullptr) {
      count = 0;
      return;
    }
    for (int i = 0; i < count; ++i) {
      _FPOINT out;
      m_coords.ViewToCoord(points[i], out);
      xyz[3 * i] = out.x;
      xyz[3 * i + 1] = out.y;
      xyz[3 * i + 2] = out.z;
    }
  }
  void TextList(const char16_t* name, int32_t*& list, int32_t& count) {
    QyArray<int> numbers;
    ForEachChildElement(m_element, [&](const COXParserElement* child) {
      if (Is(child->GetName(), name)) QyXmlTextIntList(child, numbers);
    });
    SetList(numbers, list, count);
  }

 private:
  const COXAttribute* Find(const char16_t* name) const { return m_element->FindAttributeNoCase(name); }
  static void SetList(const QyArray<int>& numbers, int32_t*& list, int32_t& count) {
    count = static_cast<int32_t>(numbers.GetSize());
    list = CopyList<int32_t>(numbers.GetData(), count);
    if (list == nullptr) count = 0;
  }

  const COXParserElement* m_element;
  const CoordInfo& m_coords;
};

int IdOf(const COXParserElement* element, int fallback) {
  const COXAttribute* a = element->FindAttributeNoCase(u"ID");
  return a ? QyXmlAttrInt(a) : fallback;
}

// Whether the reader takes a record numbered id of a kind whose highest
// number is count.
bool TakesId(int id, int count, int lowest) {
  return id >= lowest && id <= orv_layer_xml::kMaxRecordId &&
         static_cast<int64_t>(id) - count <= orv_layer_xml::kMaxIdGap;
}

}  // namespace

// Places the record elements at their numbers, growing the arrays as the
// IDs ask (within the bounds above).
class OrvLayerXmlRecords {
 public:
  static void Node(OrvLayer& layer, const COXParserElement* element) {
    Place(layer, element, layer.m_nodes, layer.m_nodeCount, &OrvLayer::ReserveNodes,
          [](RecordReader& fields, OrvNodeRecord& r) { orv_layer_xml::VisitNode(fields, r); }, &OrvNodeRecord::Arcs);
  }

  static void Arc(OrvLayer& layer, const COXParserElement* element) {
    Place(layer, element, layer.m_arcs, layer.m_arcCount, &OrvLayer::ReserveArcs,
          [](RecordReader& fields, OrvArcRecord& r) { orv_layer_xml::VisitArc(fields, r); }, &OrvArcRecord::AP);
  }

  static void Polygon(OrvLayer& layer, const COXParserElement* element) {
    OrvPolygonRecord r{};
    const int id = IdOf(element, layer.m_polygonCount + 1);
    RecordReader fields(element, layer);
    // The universe, polygon 0, carries its lists only, as it is written.
    orv_layer_xml::VisitPolygon(fields, r, id == 0);
    // Room for polygon id, polygon 0 included; the count becomes id.
    bool placed = TakesId(id, layer.m_polygonCount, 0);
    if (placed && id >= layer.m_polygonCount) {
      placed = layer.ReservePolygons(id - layer.m_polygonCount + 1) != 0;
      if (placed) layer.m_polygonCount = id;
    }
    if (!placed) {
      std::free(r.PBA);
      std::free(r.PCH);
      return;
    }
    OrvPolygonRecord& slot = layer.m_polygons[id];
    layer.FreeVertexBuffer(slot.PBA);
    layer.FreeVertexBuffer(slot.PCH);
    // The universe keeps the state the layer gives it, as the block form
    // holds it.
    const uint8_t state = id == 0 ? slot.Valid : 1;
    slot = r;
    slot.Valid = state;
  }

  static void Point(OrvLayer& layer, const COXParserElement* element) {
    Place(layer, element, layer.m_points, layer.m_pointCount, &OrvLayer::ReservePoints,
          [](RecordReader& fields, OrvPointRecord& r) { orv_layer_xml::VisitPoint(fields, r); });
  }

  static void NormalPoint(OrvLayer& layer, const COXParserElement* element) {
    Place(layer, element, layer.m_normalPoints, layer.m_normalCount, &OrvLayer::ReserveNormalPoints,
          [](RecordReader& fields, OrvNormalPointRecord& r) { orv_layer_xml::VisitNormalPoint(fields, r); });
  }

  // A union is added after the last of its member kind; its ID is not used.
  static void Union(OrvLayer& layer, const COXParserElement* element) {
    OrvUnionRecord r{};
    RecordReader fields(element, layer);
    orv_layer_xml::VisitUnion(fields, r);
    int memberKind = 0;
    QyArray<int> members;
    ForEachChildElement(element, [&](const COXParserElement* child) {
      if (!Is(child->GetName(), u"UnionMember")) return;
      if (const COXAttribute* type = child->FindAttributeNoCase(u"Type")) {
        for (const orv_layer_xml::UnionKindName& kind : orv_layer_xml::kUnionKinds)
          if (Is(QyXmlAttrText(type).c_str(), kind.type)) memberKind = kind.memberKind;
      }
      if (memberKind != 0) QyXmlTextIntList(child, members);
    });
    if (memberKind == 0 || members.GetSize() == 0) return;
    // Reading is not an edit: the new record is not entered in the undo
    // history.
    const int undo = layer.m_undoSwitch;
    layer.m_undoSwitch = 0;
    const int n = layer.AddUnionFromList(memberKind, members);
    layer.m_undoSwitch = undo;
    if (n <= 0) return;
    OrvUnionRecord& onion = layer.m_unions[OrvLayerKindSlot(memberKind)][n];
    onion.TM = r.TM;
    onion.Flag = r.Flag;
    onion.Pilot = r.Pilot;
  }

 private:
  // Reads a record numbered by its ID (the count + 1 without one) and puts
  // it in place, its lists replacing the ones the number held; a record
  // that cannot be placed frees its lists.
  template <class Record, class Visit, class... Lists>
  static void Place(OrvLayer& layer, const COXParserElement* element, Record*& array, int32_t& count,
                    int (OrvLayer::*reserve)(int), Visit visit, Lists Record::*... lists) {
    Record r{};
    const int id = IdOf(element, count + 1);
    RecordReader fields(element, layer);
    visit(fields, r);
    if (!Grow(layer, id, count, 1, reserve)) {
      (std::free(r.*lists), ...);
      return;
    }
    Record& slot = array[id];
    (layer.FreeVertexBuffer(slot.*lists), ...);
    slot = r;
    slot.Valid = 1;
  }
  // Makes room for record id of a kind counted by count (lowest the first
  // number a record may take); the count becomes id when it grows.
  static bool Grow(OrvLayer& layer, int id, int32_t& count, int lowest, int (OrvLayer::*reserve)(int)) {
    if (!TakesId(id, count, lowest)) return false;
    if (id <= count) return true;
    if (!(layer.*reserve)(id - count)) return false;
    count = id;
    return true;
  }
};

namespace {

// The table wrapper's kind, or 0.
int WrapperKind(const char16_t* name) {
  for (const orv_layer_xml::KindElement& wrapper : orv_layer_xml::kTableWrappers)
    if (Is(name, wrapper.element)) return wrapper.kind;
  return 0;
}

}  // namespace

void OrvLayer::OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr || parser == nullptr) return;
  // The table's cells are read through its setters; the objects keep the
  // times read with them until the table's element ends.
  if (const int kind = WrapperKind(element->GetName()))
    if (OrvDb* table = GetKindDb(kind)) {
      table->SuppressStamp = 1;
      parser->PushTarget(table);
    }
}

void OrvLayer::OnXmlChildBegin(COXParserElement* element, OrvBaseParser*) {
  if (element == nullptr) return;
  if (const int kind = WrapperKind(element->GetName()))
    if (OrvDb* table = GetKindDb(kind)) {
      table->SuppressStamp = 0;
      table->SetModified(0);
    }
}

int OrvLayer::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr || !element->IsElement()) return 0;
  const char16_t* name = element->GetName();
  if (Is(name, u"OrvLayer")) {
    OnXmlReadEnd(parser);
    return 1;
  }
  namespace fields = orv_layer_xml;
  // The layer's own parts, directly inside its element.
  struct LayerPart {
    const char16_t* name;
    void (*read)(OrvLayer& layer, COXParserElement* element, OrvBaseParser* parser);
  };
  static const LayerPart kLayerParts[] = {
      {u"Title", [](OrvLayer& l, COXParserElement* e, OrvBaseParser*) { l.SetTitle(QyXmlElementText(e).c_str()); }},
      {u"Status", [](OrvLayer& l, COXParserElement* e, OrvBaseParser*) { l.SetStatus(QyXmlElementInt(e)); }},
      {u"Memo",
       [](OrvLayer& l, COXParserElement* e, OrvBaseParser*) {
         std::u16string memo;
         OrvXmlReadMemo(e, &memo);
         l.SetMemo(memo);
       }},
      {u"CoordInfo",
       [](OrvLayer& l, COXParserElement* e, OrvBaseParser*) {
         l.CoordInfo::ReadXml(e);
         l.Recompute();
       }},
      {u"Flags",
       [](OrvLayer& l, COXParserElement* e, OrvBaseParser*) {
         for (const fields::LayerFlagField& field : fields::kLayerFlags)
           if (const COXAttribute* a = e->FindAttributeNoCase(field.name)) l.*field.member = QyXmlAttrInt(a);
       }},
      {u"LayerImage", [](OrvLayer& l, COXParserElement* e, OrvBaseParser* p) { l.ReadLayerImageXml(e, p); }},
      {u"ScaleDispControl",
       [](OrvLayer& l, COXParserElement* e, OrvBaseParser*) { ScaleDispControl::ReadXml(e, &l.m_scaleControl); }},
      {u"OrvKeyList",
       [](OrvLayer& l, COXParserElement* e, OrvBaseParser*) {
         // The file's parameters first (the first of a key wins), then the
         // ones the layer held under other keys.
         OrvKeyList held;
         held.swap(l.m_keyList);
         l.ReadKeyListXml(e);
         const OrvKeyList read = l.m_keyList;
         for (const OrvKeyPair& pair : held) {
           bool named = false;
           for (const OrvKeyPair& other : read) named = named || other.key == pair.key;
           if (!named) l.m_keyList.push_back(pair);
         }
       }},
  };
  if (parser != nullptr && parser->IsInside(u"OrvLayer", 1)) {
    for (const LayerPart& part : kLayerParts) {
      if (!Is(name, part.name)) continue;
      part.read(*this, element, parser);
      return 1;
    }
    for (const fields::KindElement& render : fields::kRenderTexts) {
      if (!Is(name, render.element)) continue;
      m_renderNames[OrvLayerKindSlot(render.kind)] = QyXmlElementText(element);
      return 1;
    }
  }
  if (Is(name, u"LayerDisp")) {
    ReadLayerDisp(element, m_disp);
    return 1;
  }
  struct RecordElement {
    const fields::ElementForm& form;
    void (*read)(OrvLayer&, const COXParserElement*);
  };
  static const RecordElement kRecords[] = {
      {fields::kNodeForm, &OrvLayerXmlRecords::Node},   {fields::kArcForm, &OrvLayerXmlRecords::Arc},
      {fields::kPolygonForm, &OrvLayerXmlRecords::Polygon}, {fields::kPointForm, &OrvLayerXmlRecords::Point},
      {fields::kNormalPointForm, &OrvLayerXmlRecords::NormalPoint}, {fields::kUnionForm, &OrvLayerXmlRecords::Union}};
  for (const RecordElement& record : kRecords) {
    if (!Is(name, record.form.name)) continue;
    record.read(*this, element);
    return 1;
  }
  return 0;
}

void OrvLayer::ReadLayerImageXml(const COXParserElement* element, OrvBaseParser* parser) {
  LayerBkImage& image = m_bkImage;
  // The parts of the layer's image, by the names of their elements.
  struct ImagePart {
    const char16_t* name;
    void (*read)(OrvLayer& layer, LayerBkImage& image, const COXParserElement* element, OrvBaseParser* parser);
  };
  static const ImagePart kImageParts[] = {
      {u"Flags",
       [](OrvLayer&, LayerBkImage& image, const COXParserElement* e, OrvBaseParser*) {
         struct ByteField {
           const char16_t* name;
           uint8_t LayerBkImage::*field;
         };
         static const ByteField kBytes[] = {
             {u"Disp", &LayerBkImage::Disp}, {u"Level", &LayerBkImage::Level}, {u"Preview", &LayerBkImage::Preview}};
         for (const ByteField& b : kBytes)
           if (const COXAttribute* a = e->FindAttributeNoCase(b.name)) image.*b.field = static_cast<uint8_t>(QyXmlAttrInt(a));
         if (const COXAttribute* a = e->FindAttributeNoCase(u"Color")) {
           int red = 0, green = 0, blue = 0;
           QyXmlAttrInt3(a, red, green, blue);
           image.Color =
               static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
         }
       }},
      {u"Alpha",
       [](OrvLayer&, LayerBkImage& image, const COXParserElement* e, OrvBaseParser*) {
         image.Alpha = QyXmlElementInt(e);
         image.AlphaOn = 1;
       }},
      {u"ColorTP",
       [](OrvLayer&, LayerBkImage& image, const COXParserElement* e, OrvBaseParser*) {
         int red = 0, green = 0, blue = 0;
         QyXmlTextInt3(e, red, green, blue);
         image.ColorTP = static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
         image.TransparentOn = 1;
       }},
      {u"ImagePath",
       [](OrvLayer&, LayerBkImage& image, const COXParserElement* e, OrvBaseParser*) {
         image.ImagePath = QyXmlElementText(e);
       }},
      {u"OrvImage",
       [](OrvLayer& layer, LayerBkImage& image, const COXParserElement* e, OrvBaseParser* parser) {
         OrvReleaseLayerImage(layer.m_image);
         layer.m_image = OrvMakeLayerImage();
         if (OrvBase* embedded = OrvLayerImageObject(layer.m_image))
           embedded->ReadXml(const_cast<COXParserElement*>(e), parser);
         image.ImageInLayer = 1;
       }},
  };
  ForEachChildElement(element, [&](const COXParserElement* child) {
    for (const ImagePart& part : kImageParts)
      if (Is(child->GetName(), part.name)) {
        part.read(*this, image, child, parser);
        return;
      }
  });
}

void OrvLayer::OnXmlReadEnd(OrvBaseParser*) {
  UpdateBounds();
  const int counts[4] = {m_nodeCount, m_arcCount, m_polygonCount, m_pointCount};
  for (int slot = 0; slot < 5; ++slot) {
    OrvDb* table = m_tables[slot];
    if (table == nullptr) continue;
    table->SuppressStamp = 0;
    table->SetModified(0);
    if (slot < 4) table->SetRecordCount(counts[slot]);
  }
  CheckArcsResult result;
  for (int pass = 0; pass < 5 && CheckArcs(255, &result, nullptr); ++pass) {
  }
  ClearModified();
}
