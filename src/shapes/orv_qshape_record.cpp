// The binary element record of the quick shapes, kept by the undo buffer:
// little-endian, no padding, no header. One visitor per class describes both
// directions. After the fields every reader expects comes a tag "QH" and
// the Hide and Mark bytes, so that an element put back by an undo keeps
// them; records without the tag read with both at 0.
#include <cstring>

#include "platform/plat_file.h"
#include "shapes/orv_qshape.h"
#include "shapes/shape_byte_form.h"

namespace {

using Sink = shape_bytes::ShapeByteSink;
using Source = shape_bytes::ShapeByteSource;

constexpr uint8_t kTrailerTag[2] = {'Q', 'H'};

// A memo or text: a count of UTF-16 units and the units. Read back only when
// 1 .. 7999 units long, else left empty; the units are consumed either way,
// so the fields after them stay in step.
void RecordText(Sink& io, const std::u16string& text) {
  io.Int(static_cast<int>(text.size()));
  io.Units(text);
}
void RecordText(Source& io, std::u16string& text) {
  int count = 0;
  io.Int(count);
  if (count < 0) return io.Fail();
  std::u16string read;
  io.Units(read, count);
  text = (count >= 1 && count < QShapeElm::kMaxRecordText) ? read : std::u16string();
}

template <class IO, class E>
void BaseFields(IO& io, E& e) {
  io.Int(e.Type), io.UInt64(e.uID), io.Int64(e.uTm), io.Byte(e.Fix);
  io.Int(e.Memo.Type);
  RecordText(io, e.Memo.Text);
}

template <class IO, class E>
void LineFields(IO& io, E& e) {
  io.Int(e.LineType), io.Float(e.Width), io.UInt(e.Color), io.Float(e.Arrow), io.UInt(e.ArrowFlag);
  io.Int(e.FillType), io.UInt(e.FillColor), io.Float(e.Alpha);
  io.Points(e.Points);
}
template <class IO, class E>
void SymbolFields(IO& io, E& e) {
  io.Float(e.Size), io.UInt(e.Color), io.Position(e.Position), io.Int(e.Open);
}
template <class IO, class E>
void TextFields(IO& io, E& e) {
  io.Position(e.Position), io.Float(e.Height), io.UInt(e.Color), io.Byte(e.BkMode), io.UInt(e.ColorBk);
  io.Int(e.Align);
  RecordText(io, e.Text);
}
template <class IO, class E>
void PatternFields(IO& io, E& e) {
  io.Int(e.RenderID), io.Double(e.Size), io.Position(e.Position);
}

template <class E, class Fields>
int SaveRecord(CFile& file, const E& e, Fields fields) {
  std::vector<uint8_t> bytes;
  Sink sink(&bytes);
  BaseFields(sink, e);
  fields(sink, e);
  sink.Raw(kTrailerTag, sizeof kTrailerTag), sink.Byte(e.Hide), sink.Byte(e.Mark);
  try {
    file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  } catch (const CFileException&) {
    return 0;
  }
  return 1;
}

template <class E, class Fields>
int LoadRecord(CFile& file, E& e, Fields fields) {
  Source source(file);
  BaseFields(source, e);
  fields(source, e);
  if (!source.Ok()) return 0;
  e.Hide = 0, e.Mark = 0;
  if (source.Remaining() >= 4) {
    const uint64_t at = file.GetPosition();
    uint8_t trailer[4] = {};
    if (file.Read(trailer, 4) == 4 && std::memcmp(trailer, kTrailerTag, 2) == 0) {
      e.Hide = trailer[2], e.Mark = trailer[3];
    } else {
      file.Seek(static_cast<int64_t>(at), CFile::begin);
    }
  }
  return 1;
}

}  // namespace

int QShapeElm::Save(CFile& file) const {
  return SaveRecord(file, *this, [](Sink&, const QShapeElm&) {});
}
int QShapeElm::Load(CFile& file) {
  return LoadRecord(file, *this, [](Source&, QShapeElm&) {});
}

int QShapeV::Save(CFile& file) const {
  return SaveRecord(file, *this, [](Sink& io, const QShapeV& e) { LineFields(io, e); });
}
int QShapeV::Load(CFile& file) {
  return LoadRecord(file, *this, [](Source& io, QShapeV& e) { LineFields(io, e); });
}
int QShapeS::Save(CFile& file) const {
  return SaveRecord(file, *this, [](Sink& io, const QShapeS& e) { SymbolFields(io, e); });
}
int QShapeS::Load(CFile& file) {
  return LoadRecord(file, *this, [](Source& io, QShapeS& e) { SymbolFields(io, e); });
}
int QShapeT::Save(CFile& file) const {
  return SaveRecord(file, *this, [](Sink& io, const QShapeT& e) { TextFields(io, e); });
}
int QShapeT::Load(CFile& file) {
  return LoadRecord(file, *this, [](Source& io, QShapeT& e) { TextFields(io, e); });
}
int QShapePat::Save(CFile& file) const {
  return SaveRecord(file, *this, [](Sink& io, const QShapePat& e) { PatternFields(io, e); });
}
int QShapePat::Load(CFile& file) {
  return LoadRecord(file, *this, [](Source& io, QShapePat& e) { PatternFields(io, e); });
}

std::unique_ptr<QShapeElm> QShapeCreateFromRecord(CFile& file) {
  const uint64_t start = file.GetPosition();
  uint8_t raw[4] = {};
  if (start + 4 > file.GetLength() || file.Read(raw, 4) != 4) return nullptr;
  file.Seek(static_cast<int64_t>(start), CFile::begin);
  const int32_t type = static_cast<int32_t>(raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<uint32_t>(raw[3]) << 24));
  std::unique_ptr<QShapeElm> element;
  if (type <= 10) element = std::make_unique<QShapeV>();
  else if (type <= 20) element = std::make_unique<QShapeS>();
  else if (type > 90) element = std::make_unique<QShapeT>();
  else element = std::make_unique<QShapePat>();
  if (!element->Load(file)) return nullptr;
  return element;
}
