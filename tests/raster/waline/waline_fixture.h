// Helpers of the wide-area line set tests: small layers saved as files,
// entries filled by hand, the bytes of a memory file, little-endian writers.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../support/plane_blocks.h"
#include "../../support/test_scratch.h"
#include "core/orv_base.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "raster/waline/orv_layer_info.h"
#include "raster/waline/orv_wvec_slot.h"

// A plane layer with two arcs and a point, titled and given a path.
inline std::unique_ptr<OrvLayer> SmallLayer(const std::u16string& title, double at = 0) {
  auto layer = std::make_unique<OrvLayer>();
  layer->SetBlock(TestPlaneBlock(at - 100, at - 100, at + 100, at + 100));
  layer->Recompute();
  layer->SetTitle(title.c_str());
  const _FPOINT a[2] = {_FPOINT(at - 50, at, 0), _FPOINT(at + 50, at, 0)};
  const _FPOINT b[2] = {_FPOINT(at, at - 50, 0), _FPOINT(at, at + 50, 0)};
  layer->AddArc(a, 2, 0, 0);
  layer->AddArc(b, 2, 0, 0);
  const _FPOINT p(at + 10, at + 10, 0);
  layer->AddPoint(1, &p, -999);
  return layer;
}

// An entry whose path and title are interned into the slot.
inline _OrvLayerInfoSt Entry(OrvWvecSlot& slot, const std::u16string& path, const std::u16string& title, int status = 1) {
  _OrvLayerInfoSt entry;
  std::memset(&entry, 0, sizeof entry);
  entry.Status = status;
  entry.Path = path.empty() ? 0 : static_cast<int32_t>(slot.InternText(path.c_str()));
  entry.title = title.empty() ? 0 : static_cast<int32_t>(slot.InternText(title.c_str()));
  return entry;
}

inline std::vector<uint8_t> MemoryBytes(QyMemFile& memory) {
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  memory.SeekToBegin();
  if (!bytes.empty()) memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

inline void LoadBytes(QyMemFile& memory, const std::vector<uint8_t>& bytes) {
  memory.SetLength(0);
  if (!bytes.empty()) memory.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  memory.SeekToBegin();
}

// Little-endian writing into a growing byte array.
struct Bytes {
  std::vector<uint8_t> data;
  size_t Size() const { return data.size(); }
  void Zeros(size_t count) { data.insert(data.end(), count, 0); }
  void I32(int32_t v) { Raw(&v, 4); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void I64(int64_t v) { Raw(&v, 8); }
  void F32(float v) { Raw(&v, 4); }
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    data.insert(data.end(), b, b + n);
  }
  void PutI32(size_t at, int32_t v) { std::memcpy(data.data() + at, &v, 4); }
  void PutI64(size_t at, int64_t v) { std::memcpy(data.data() + at, &v, 8); }
  void Text(const std::u16string& text) { Raw(text.data(), text.size() * 2); }
};

inline OrvBase* g_project = nullptr;
inline OrvBase* FindProject(int id) { return g_project != nullptr && g_project->GetObjectId() == id ? g_project : nullptr; }

// A project object of its own, found by id while the scope lives.
class ProjectScope {
 public:
  explicit ProjectScope(const std::u16string& path) {
    project_.SetObjectId(4711);
    project_.SetPathName(path.c_str());
    g_project = &project_;
    previous_ = OrvSetProjectFinder(&FindProject);
  }
  ~ProjectScope() {
    OrvSetProjectFinder(previous_);
    g_project = nullptr;
  }
  OrvBase* Get() { return &project_; }

 private:
  OrvBase project_;
  OrvProjectFinder previous_ = nullptr;
};
