// The project's quick-shape object (section 28) and drawing-element object
// (section 38) through the project's codecs. Section 28 is a 64-byte record,
// then inlineLength bytes of the quick shapes' XML document and two zero
// bytes; section 38 is a 64-byte record, then compressedLength bytes of a
// zlib stream of the drawing elements' XML text. A record that names a file
// of its own is left to the project, which keeps the section as stored.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/orv_key_pair.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_zlib_stream.h"
#include "project/orv_sketch_codec.h"
#include "project/project_file_layout.h"
#include "shapes/orv_eshape.h"
#include "shapes/orv_qshape.h"
#include "shapes/shape_project_members.h"

namespace {

// The largest XML text a drawing-element section may inflate to.
constexpr size_t kMaxInflated = size_t{1} << 30;

struct InflateTarget : QyStreamContext {
  std::vector<uint8_t>* out = nullptr;
};

unsigned ReadInput(std::uint8_t* buffer, unsigned* size, QyStreamContext* context) {
  const auto rest = static_cast<std::int64_t>(context->total - context->consumed);
  const unsigned n = static_cast<unsigned>(std::min<std::int64_t>(*size, rest > 0 ? rest : 0));
  if (n) std::memcpy(buffer, context->sourceBuffer + context->consumed, n);
  context->consumed += n;
  return n;
}

void WriteOutput(std::uint8_t* buffer, unsigned* size, QyStreamContext* context) {
  auto* target = static_cast<InflateTarget*>(context);
  if (target->out->size() + *size > kMaxInflated) {
    context->writeFailed = true;
    return;
  }
  target->out->insert(target->out->end(), buffer, buffer + *size);
  context->produced += *size;
}

// The object's stored form (its XML document) as bytes; 0 when it failed.
int StoredBytes(OrvBase* object, std::vector<uint8_t>* bytes) {
  QyMemFile memory;
  if (!object->SaveBinary(&memory, nullptr, nullptr)) return 0;
  bytes->resize(static_cast<size_t>(memory.GetLength()));
  memory.SeekToBegin();
  return bytes->empty() || memory.Read(bytes->data(), static_cast<unsigned>(bytes->size())) == bytes->size() ? 1 : 0;
}

int LoadStored(OrvBase* object, const uint8_t* data, size_t length) {
  QyMemFile memory;
  if (length) memory.Write(data, static_cast<unsigned>(length));
  memory.SeekToBegin();
  return object->LoadBinary(&memory, nullptr, nullptr);
}

OrvBase* MakeQShape() { return new OrvQShape(); }
void MarkQShapeFetched(OrvBase* object) {
  if (auto* shapes = dynamic_cast<OrvQShape*>(object)) shapes->fetchedFromServer = 1;
}
OrvBase* MakeEShape() { return new OrvEShape(); }

int ReadQShape(OrvBase* object, int32_t, const std::vector<uint8_t>& section) {
  OrvQShapeRecord record;
  if (!dynamic_cast<OrvQShape*>(object) || section.size() < OrvQShapeRecord::kSize ||
      !record.LoadFrom(section.data()) || record.pathLength != 0 || record.inlineLength < 0 ||
      static_cast<size_t>(record.inlineLength) > section.size() - OrvQShapeRecord::kSize)
    return 0;
  return LoadStored(object, section.data() + OrvQShapeRecord::kSize, static_cast<size_t>(record.inlineLength));
}

int WriteQShape(const OrvBase* object, std::vector<uint8_t>* section) {
  auto* shape = dynamic_cast<OrvQShape*>(const_cast<OrvBase*>(object));
  section->clear();
  if (!shape) return 0;
  bool any = false;
  for (int n = 1; n <= shape->GetCount() && !any; ++n) any = shape->GetValidElement(n) != nullptr;
  if (!any) return 1;
  std::vector<uint8_t> text;
  if (!StoredBytes(shape, &text)) return 0;
  OrvQShapeRecord record;
  record.inlineLength = static_cast<int32_t>(text.size());
  section->resize(OrvQShapeRecord::kSize);
  record.StoreTo(section->data());
  section->insert(section->end(), text.begin(), text.end());
  section->insert(section->end(), 2, 0);
  return 1;
}

int ReadEShape(OrvBase* object, int32_t, const std::vector<uint8_t>& section) {
  OrvEShapeRecord record;
  if (!dynamic_cast<OrvEShape*>(object) || section.size() < OrvEShapeRecord::kSize ||
      !record.LoadFrom(section.data()) || record.pathLength != 0 || record.compressedLength < 0 ||
      static_cast<size_t>(record.compressedLength) > section.size() - OrvEShapeRecord::kSize)
    return 0;
  std::vector<uint8_t> text;
  if (!ShapeInflate(section.data() + OrvEShapeRecord::kSize, static_cast<size_t>(record.compressedLength), &text))
    return 0;
  return LoadStored(object, text.data(), text.size());
}

int WriteEShape(const OrvBase* object, std::vector<uint8_t>* section) {
  auto* shape = dynamic_cast<OrvEShape*>(const_cast<OrvBase*>(object));
  section->clear();
  if (!shape) return 0;
  bool any = shape->GetLayerCount() > 1 || !shape->GetKeyPairs().empty();
  for (int n = 1; n <= shape->GetElementCount() && !any; ++n) any = shape->GetElement(n) != nullptr;
  if (!any) return 1;
  std::vector<uint8_t> text, packed;
  if (!StoredBytes(shape, &text) || !ShapeDeflate(text, &packed)) return 0;
  OrvEShapeRecord record;
  record.compressedLength = static_cast<int32_t>(packed.size());
  section->resize(OrvEShapeRecord::kSize);
  record.StoreTo(section->data());
  section->insert(section->end(), packed.begin(), packed.end());
  return 1;
}

}  // namespace

int ShapeInflate(const uint8_t* data, size_t length, std::vector<uint8_t>* out) {
  out->clear();
  InflateTarget context;
  context.sourceBuffer = data;
  context.total = static_cast<std::int64_t>(length);
  context.out = out;
  return QyInflateStream(&ReadInput, &WriteOutput, &context) == 0 ? 1 : 0;
}

int ShapeDeflate(const std::vector<uint8_t>& data, std::vector<uint8_t>* out) {
  out->assign(data.size() + 256, 0);
  const std::int64_t n = QyDeflateBytes(out->data(), data.data(), static_cast<std::int64_t>(data.size()), nullptr);
  if (n <= 0) return 0;
  out->resize(static_cast<size_t>(n));
  return 1;
}

OrvSketchCodec ShapeQuickShapeCodec() { return {&MakeQShape, &ReadQShape, &WriteQShape, &MarkQShapeFetched}; }

OrvSketchCodec ShapeDrawingElementCodec() { return {&MakeEShape, &ReadEShape, &WriteEShape}; }
