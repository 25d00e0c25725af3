// The byte form of sketch elements: little-endian numbers, texts as a 32-bit
// count of UTF-16 units and the units, point lists as a count and x, y, z
// doubles. One visitor per class describes both directions. The undo
// histories and Clone keep elements in this form; it never reaches a file.

#include "foundation/qy_mem_file.h"
#include "shapes/shape_byte_form.h"
#include "shapes/zq_shape.h"

namespace {

using ByteSink = shape_bytes::ShapeByteSink;
using ByteSource = shape_bytes::ShapeByteSource;

// The order of the calls is the layout, and in a form it follows the kind that SaveWith writes and
// ReadCommon checks. E need not be an element: ReadCommon passes a plain struct with the same
// member names, so a field added here has to be added to that struct and to the assignments after
// it.
template <class A, class E>
void CommonFields(A& a, E& e) {
  a.Int(e.Live);
  a.Int(e.HideState);
  a.Int(e.DisplayFlags);
  a.Text(e.Name);
  a.Text(e.Description);
  a.Pairs(e.Attributes);
}

// E is deduced as a const element with the sink and as a changeable one with the source. The comma
// operator runs its parts from left to right, so the order within a line is layout just as the
// order of the lines is.
template <class A, class E>
void PointFields(A& a, E& e) {
  a.Text(e.Url), a.Text(e.Label), a.Double(e.Factor), a.Int(e.Alpha), a.Double(e.TextFactor), a.UInt(e.TextColor);
  a.Position(e.Position);
}
template <class A, class E>
void LineFields(A& a, E& e) {
  a.Double(e.Width), a.UInt(e.Color), a.Points(e.Points);
  a.Trailing(e.DashType);
}
template <class A, class E>
void MLineFields(A& a, E& e) {
  a.Double(e.WidthF), a.UInt(e.ColorF), a.Double(e.WidthB), a.UInt(e.ColorB), a.PartList(e.Parts);
  a.Trailing(e.DashType);
}
template <class A, class E>
void PolygonFields(A& a, E& e) {
  a.Double(e.Width), a.UInt(e.LineColor), a.UInt(e.FillColor), a.Points(e.Ring);
  a.Trailing(e.DashType), a.Trailing(e.FromCircle);
}
template <class A, class E>
void CircleFields(A& a, E& e) {
  a.Position(e.Center), a.Double(e.Radial), a.Double(e.Width), a.UInt(e.LineColor), a.UInt(e.FillColor);
  a.Trailing(e.DashType);
}

// Clearing first lets a caller reuse one vector for several elements without joining their forms.
// The kind goes in front because ZQElementFromBytes picks the class from the first four bytes. A
// null fields function writes the kind and the common fields alone.
int SaveWith(const ZQShape::ZQElm& element, std::vector<uint8_t>* bytes, void (*fields)(ByteSink&, const void*)) {
  bytes->clear();
  ByteSink sink(bytes);
  sink.Int(element.Kind);
  CommonFields(sink, element);
  if (fields) fields(sink, &element);
  return static_cast<int>(bytes->size());
}

// Reads the whole form over a memory file that borrows the vector's bytes.
template <class E>
int LoadWith(E& element, const std::vector<uint8_t>& bytes, void (*fields)(ByteSource&, E&)) {
  // Fewer than four bytes cannot hold even the kind.
  if (bytes.size() < 4) return 0;
  const int ok = shape_bytes::ReadOverBytes(bytes, [&](CFile& file) {
    // ReadCommon reads through a source of its own, and the source made after it goes on from
    // where the file then stands. The common fields must therefore be consumed before the class's
    // own.
    if (!element.ReadCommon(file)) return 0;
    ByteSource source(file);
    fields(source, element);
    return source.Ok() ? 1 : 0;
  });
  // The answer is the size of the whole vector, not a count of the bytes consumed; 0 means
  // failure.
  return ok ? static_cast<int>(bytes.size()) : 0;
}

}  // namespace

// Everything is read into a local struct and assigned only once the source is still good at the
// end, so a form cut short or of another kind leaves the element as it was.
int ZQShape::ZQElm::ReadCommon(CFile& file) {
  ByteSource source(file);
  int kind = 0;
  source.Int(kind);
  // The element's class is fixed; a form of another kind is not its own.
  if (!source.Ok() || kind != Kind) return 0;
  // The member names must match those CommonFields visits, as the template binds to them by name.
  struct Common {
    int Live = 0, HideState = 0, DisplayFlags = 0;
    std::u16string Name, Description;
    std::vector<Attribute> Attributes;
  } read;
  CommonFields(source, read);
  if (!source.Ok()) return 0;
  Live = read.Live, HideState = read.HideState, DisplayFlags = read.DisplayFlags;
  Name = std::move(read.Name), Description = std::move(read.Description);
  // The attributes read are added to those the element has, unlike the other fields, which are
  // replaced. An element with two attributes that reads a form with three ends with five.
  Attributes.insert(Attributes.end(), read.Attributes.begin(), read.Attributes.end());
  return 1;
}

int ZQShape::ZQElm::SaveToBytes(std::vector<uint8_t>* bytes) const { return SaveWith(*this, bytes, nullptr); }
// The base class ignores the bytes and answers 0, so a class without its own override can be saved
// in its common part but not restored.
int ZQShape::ZQElm::LoadFromBytes(const std::vector<uint8_t>&) { return 0; }

namespace {

// Saves and loads one class through its visitor; a load changes the element
// only when the whole form was read.
template <class E, void (*SaveFields)(ByteSink&, const E&), void (*LoadFields)(ByteSource&, E&)>
struct Form {
  static int Save(const E& element, std::vector<uint8_t>* bytes) {
    // SaveFields is a template argument, so the lambda captures nothing and converts to the plain
    // function pointer SaveWith takes. The cast restores the type that was dropped on the way.
    return SaveWith(element, bytes, [](ByteSink& sink, const void* e) { SaveFields(sink, *static_cast<const E*>(e)); });
  }
  static int Load(E& element, const std::vector<uint8_t>& bytes) {
    // The class's visitor writes straight into its target, so it works on a copy, which is moved
    // back only on success. Copying also brings Kind along, which ReadCommon compares with the
    // form's kind.
    E read(element);
    const int size = LoadWith<E>(read, bytes, LoadFields);
    if (size) element = std::move(read);
    return size;
  }
};

using PointForm = Form<ZQShape::ZQPoint, PointFields<ByteSink, const ZQShape::ZQPoint>,
                       PointFields<ByteSource, ZQShape::ZQPoint>>;
using LineForm = Form<ZQShape::ZQLine, LineFields<ByteSink, const ZQShape::ZQLine>,
                      LineFields<ByteSource, ZQShape::ZQLine>>;
using MLineForm = Form<ZQShape::ZQMLine, MLineFields<ByteSink, const ZQShape::ZQMLine>,
                       MLineFields<ByteSource, ZQShape::ZQMLine>>;
using PolygonForm = Form<ZQShape::ZQPolygon, PolygonFields<ByteSink, const ZQShape::ZQPolygon>,
                         PolygonFields<ByteSource, ZQShape::ZQPolygon>>;
using CircleForm = Form<ZQShape::ZQCircle, CircleFields<ByteSink, const ZQShape::ZQCircle>,
                        CircleFields<ByteSource, ZQShape::ZQCircle>>;

}  // namespace

int ZQShape::ZQPoint::SaveToBytes(std::vector<uint8_t>* bytes) const { return PointForm::Save(*this, bytes); }
int ZQShape::ZQPoint::LoadFromBytes(const std::vector<uint8_t>& bytes) { return PointForm::Load(*this, bytes); }
int ZQShape::ZQLine::SaveToBytes(std::vector<uint8_t>* bytes) const { return LineForm::Save(*this, bytes); }
int ZQShape::ZQLine::LoadFromBytes(const std::vector<uint8_t>& bytes) { return LineForm::Load(*this, bytes); }
int ZQShape::ZQMLine::SaveToBytes(std::vector<uint8_t>* bytes) const { return MLineForm::Save(*this, bytes); }
int ZQShape::ZQMLine::LoadFromBytes(const std::vector<uint8_t>& bytes) { return MLineForm::Load(*this, bytes); }
int ZQShape::ZQPolygon::SaveToBytes(std::vector<uint8_t>* bytes) const { return PolygonForm::Save(*this, bytes); }
int ZQShape::ZQPolygon::LoadFromBytes(const std::vector<uint8_t>& bytes) { return PolygonForm::Load(*this, bytes); }
// The circle marker shares the circle's form; ReadCommon keeps the kinds apart.
int ZQShape::ZQCircle::SaveToBytes(std::vector<uint8_t>* bytes) const { return CircleForm::Save(*this, bytes); }
int ZQShape::ZQCircle::LoadFromBytes(const std::vector<uint8_t>& bytes) { return CircleForm::Load(*this, bytes); }

// Answers null for a vector too short for a kind, a kind without a case below, or a form its class
// fails to load.
std::unique_ptr<ZQShape::ZQElm> ZQElementFromBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) return nullptr;
  // Lowest byte first: 05 01 00 00 gives 5 + 256 = 261. The top byte is widened to unsigned before
  // the shift, since a value from 0x80 up would not fit a signed int after moving 24 bits.
  const int kind = static_cast<int>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
  std::unique_ptr<ZQShape::ZQElm> element;
  switch (kind) {
    case ZQShape::kPoint: element = std::make_unique<ZQShape::ZQPoint>(); break;
    case ZQShape::kLine: element = std::make_unique<ZQShape::ZQLine>(); break;
    case ZQShape::kMultiLine: element = std::make_unique<ZQShape::ZQMLine>(); break;
    case ZQShape::kPolygon: element = std::make_unique<ZQShape::ZQPolygon>(); break;
    case ZQShape::kCircle: element = std::make_unique<ZQShape::ZQCircle>(); break;
    case ZQShape::kCircleMarker: element = std::make_unique<ZQShape::ZQCircleMarker>(); break;
    default: return nullptr;
  }
  // The load starts again at the first byte and checks the kind a second time, now against the new
  // element's own Kind.
  if (!element->LoadFromBytes(bytes)) return nullptr;
  return element;
}

// The copy carries just what the visitors list: a member added to an element but not to its
// visitor comes back with its constructor's value. A kind that ZQElementFromBytes does not build
// gives null.
std::unique_ptr<ZQShape::ZQElm> ZQShape::ZQElm::Clone() const {
  std::vector<uint8_t> bytes;
  SaveToBytes(&bytes);
  return ZQElementFromBytes(bytes);
}
