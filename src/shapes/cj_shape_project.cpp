// The project's web-map drawing layers as CJShape objects: each stored item
// is the layer's KML document.
#include "foundation/qy_mem_file.h"
#include "project/orv_sketch_codec.h"
#include "shapes/cj_shape.h"

namespace {

OrvBase* MakeDrawing() { return new CJShape(); }

// A block cut short is no drawing: the project then keeps the section as
// it was stored rather than a part of the layer.
int ReadDrawing(OrvBase* object, int32_t /*kind*/, const std::vector<uint8_t>& bytes) {
  auto* drawing = dynamic_cast<CJShape*>(object);
  if (drawing == nullptr) return 0;
  QyMemFile item(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
  return drawing->CJCopyToTempFile(&item, bytes.size(), nullptr, nullptr) && !drawing->ReadEndedEarly() ? 1 : 0;
}

int WriteDrawing(const OrvBase* object, std::vector<uint8_t>* bytes) {
  auto* drawing = dynamic_cast<CJShape*>(const_cast<OrvBase*>(object));
  if (drawing == nullptr) return 0;
  QyMemFile memory;
  if (!drawing->SaveBinary(&memory, nullptr, nullptr)) return 0;
  const uint64_t length = memory.GetLength();
  bytes->resize(static_cast<size_t>(length));
  memory.SeekToBegin();
  return length == 0 || memory.Read(bytes->data(), static_cast<unsigned>(length)) == length ? 1 : 0;
}

}  // namespace

OrvSketchCodec CJProjectDrawingCodec() { return {&MakeDrawing, &ReadDrawing, &WriteDrawing}; }
