// The byte form of sketch elements: little-endian numbers, texts as a 32-bit
// count of UTF-16 units and the units, point lists as a count and x, y, z
// doubles. One visitor per class describes both directions. The undo
// histories and Clone keep elements in this form; it never reaches a file.
#include <cstring>
#include <limits>

#include "foundation/qy_mem_file.h"
#include "shapes/zq_shape.h"

namespace {

constexpr unsigned kPositionBytes = 24;

class ByteSink {
 public:
  explicit ByteSink(std::vector<uint8_t>* out) : out_(out) {}
  static constexpr bool kReading = false;
  void Raw(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out_->insert(out_->end(), bytes, bytes + count);
  }
  void Int(const int& value) { Le(static_cast<uint32_t>(value)); }
  void UInt(const uint32_t& value) { Le(value); }
  void Double(const double& value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) out_->push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void Text(const std::u16string& text) {
    Int(static_cast<int>(text.size()));
    for (char16_t unit : text) {
      out_->push_back(static_cast<uint8_t>(unit & 0xff));
      out_->push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  void Position(const _FPOINT& p) { Double(p.x), Double(p.y), Double(p.z); }
  void Points(const std::vector<_FPOINT>& points) {
    Int(static_cast<int>(points.size()));
    for (const _FPOINT& p : points) Position(p);
  }
  void PartList(const std::vector<std::vector<_FPOINT>>& parts) {
    Int(static_cast<int>(parts.size()));
    for (const auto& part : parts) Points(part);
  }
  void Pairs(const std::vector<ZQShape::Attribute>& pairs) {
    Int(static_cast<int>(pairs.size()));
    for (const auto& pair : pairs) Text(pair.first), Text(pair.second);
  }
  // A field written after the ones every reader expects.
  void Trailing(const int& value) { Int(value); }
  bool Ok() const { return true; }

 private:
  void Le(uint32_t value) {
    for (int i = 0; i < 4; ++i) out_->push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  std::vector<uint8_t>* out_;
};

// Reads from a file's position, never past its end: a length or count that
// the rest of the file cannot hold stops the reading (Ok answers false), a
// negative one counts as 0.
class ByteSource {
 public:
  explicit ByteSource(CFile& file) : file_(file) {}
  static constexpr bool kReading = true;
  void Int(int& value) {
    uint32_t raw = 0;
    if (Take(&raw, 4)) value = static_cast<int>(Le(raw));
  }
  void UInt(uint32_t& value) {
    uint32_t raw = 0;
    if (Take(&raw, 4)) value = Le(raw);
  }
  void Double(double& value) {
    uint8_t raw[8];
    if (!Take(raw, 8)) return;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | raw[i];
    std::memcpy(&value, &bits, sizeof value);
  }
  void Text(std::u16string& text) {
    const int count = Count(2);
    std::u16string read(static_cast<size_t>(count), u'\0');
    for (int i = 0; i < count && ok_; ++i) {
      uint8_t raw[2];
      if (Take(raw, 2)) read[static_cast<size_t>(i)] = static_cast<char16_t>(raw[0] | (raw[1] << 8));
    }
    if (ok_) text = std::move(read);
  }
  void Position(_FPOINT& p) { Double(p.x), Double(p.y), Double(p.z); }
  void Points(std::vector<_FPOINT>& points) {
    const int count = Count(kPositionBytes);
    std::vector<_FPOINT> read(static_cast<size_t>(count));
    for (_FPOINT& p : read) Position(p);
    if (ok_) points = std::move(read);
  }
  void PartList(std::vector<std::vector<_FPOINT>>& parts) {
    const int count = Count(4);
    std::vector<std::vector<_FPOINT>> read(static_cast<size_t>(count));
    for (auto& part : read) Points(part);
    if (ok_) parts = std::move(read);
  }
  void Pairs(std::vector<ZQShape::Attribute>& pairs) {
    const int count = Count(8);
    for (int i = 0; i < count && ok_; ++i) {
      ZQShape::Attribute pair;
      Text(pair.first), Text(pair.second);
      if (ok_) pairs.push_back(std::move(pair));
    }
  }
  // Forms made before the field was kept end without it: it keeps its value.
  void Trailing(int& value) {
    if (ok_ && Remaining() >= 4) Int(value);
  }
  bool Ok() const { return ok_; }

 private:
  static uint32_t Le(uint32_t raw) {
    const auto* b = reinterpret_cast<const uint8_t*>(&raw);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  }
  uint64_t Remaining() const {
    const uint64_t length = file_.GetLength(), at = file_.GetPosition();
    return at < length ? length - at : 0;
  }
  bool Take(void* into, unsigned count) {
    if (!ok_) return false;
    if (Remaining() < count || file_.Read(into, count) != count) ok_ = false;
    return ok_;
  }
  // A count of items of at least itemBytes each.
  int Count(unsigned itemBytes) {
    int count = 0;
    Int(count);
    if (!ok_ || count <= 0) return 0;
    if (static_cast<uint64_t>(count) * itemBytes > Remaining()) ok_ = false;
    return ok_ ? count : 0;
  }
  CFile& file_;
  bool ok_ = true;
};

template <class A, class E>
void CommonFields(A& a, E& e) {
  a.Int(e.Live);
  a.Int(e.HideState);
  a.Int(e.DisplayFlags);
  a.Text(e.Name);
  a.Text(e.Description);
  a.Pairs(e.Attributes);
}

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
  if (bytes.size() < 4 || bytes.size() > std::numeric_limits<unsigned>::max()) return 0;
  QyMemFile file(false);
  file.Attach(const_cast<uint8_t*>(bytes.data()), bytes.size());
  int ok = element.ReadCommon(file);
  if (ok) {
    ByteSource source(file);
    fields(source, element);
    ok = source.Ok() ? 1 : 0;
  }
  file.Detach();
  return ok ? static_cast<int>(bytes.size()) : 0;
}

}  // namespace

int ZQShape::ZQElm::ReadCommon(CFile& file) {
  ByteSource source(file);
  int kind = 0;
  source.Int(kind);
  // The element's class is fixed; a form of another kind is not its own.
  if (!source.Ok() || kind != Kind) return 0;
  struct Common {
    int Live = 0, HideState = 0, DisplayFlags = 0;
    std::u16string Name, Description;
    std::vector<Attribute> Attributes;
  } read;
  CommonFields(source, read);
  if (!source.Ok()) return 0;
  Live = read.Live, HideState = read.HideState, DisplayFlags = read.DisplayFlags;
  Name = std::move(read.Name), Description = std::move(read.Description);
  Attributes.insert(Attributes.end(), read.Attributes.begin(), read.Attributes.end());
  return 1;
}

int ZQShape::ZQElm::SaveToBytes(std::vector<uint8_t>* bytes) const { return SaveWith(*this, bytes, nullptr); }
int ZQShape::ZQElm::LoadFromBytes(const std::vector<uint8_t>&) { return 0; }

namespace {

// Saves and loads one class through its visitor; a load changes the element
// only when the whole form was read.
template <class E, void (*SaveFields)(ByteSink&, const E&), void (*LoadFields)(ByteSource&, E&)>
struct Form {
  static int Save(const E& element, std::vector<uint8_t>* bytes) {
    return SaveWith(element, bytes, [](ByteSink& sink, const void* e) { SaveFields(sink, *static_cast<const E*>(e)); });
  }
  static int Load(E& element, const std::vector<uint8_t>& bytes) {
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

std::unique_ptr<ZQShape::ZQElm> ZQElementFromBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) return nullptr;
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
  if (!element->LoadFromBytes(bytes)) return nullptr;
  return element;
}

std::unique_ptr<ZQShape::ZQElm> ZQShape::ZQElm::Clone() const {
  std::vector<uint8_t> bytes;
  SaveToBytes(&bytes);
  return ZQElementFromBytes(bytes);
}
