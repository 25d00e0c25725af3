// Copies of a whole sketch: a duplicate through the GeoJSON form, appended
// copies of another sketch's live elements, and dropping deleted elements.
#include <algorithm>
#include <vector>

#include "platform/plat_file.h"
#include "shapes/shape_temp_file.h"
#include "shapes/zq_shape.h"
#include "shapes/zq_shape_history.h"

ZQShape* ZQShape::Duplicate() const {
  // The copy holds exactly what the stored form holds, so the text goes
  // through memory rather than through a temporary file.
  std::vector<uint8_t> bytes;
  SaveToBytes(&bytes);
  auto* copy = new ZQShape();
  copy->ReadGeoJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nullptr);
  return copy;
}

int ZQShape::AppendLiveCopies(const ZQShape& other) {
  // The other sketch's count is taken once, so appending a sketch to itself
  // copies each of its elements once.
  const int count = other.GetCount();
  int appended = 0;
  for (int n = 1; n <= count; ++n)
    if (const ZQElm* element = other.GetLiveElement(n)) appended += AddElement(element->Copy()) ? 1 : 0;
  if (appended) SetModified(1);
  return appended;
}

void ZQShape::PurgeDeleted() {
  // Records name elements by position, which the purge changes.
  ZQClearHistories();
  m_elements.erase(std::remove_if(m_elements.begin(), m_elements.end(),
                                  [](const std::unique_ptr<ZQElm>& e) { return !e || e->Live != 1; }),
                   m_elements.end());
}

// The block goes through a temporary file of its own ("zq"), removed on
// every way out; a block cut short by the end of the file is not read.
int ZQShape::LoadBlockViaTempFile(CFile* file, uint64_t count, int* code, QyProgress* progress) {
  return ShapeWithTempCopy("zq", file, count, [&](const std::u16string& path) { return OpenFile(path, code, progress); });
}
