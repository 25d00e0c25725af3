// OrvWLayer: a tiled vector file (".wnav") holding a large background data
// set as many small layers, each with its own extent. Only the directory is
// kept in memory; a part is read as an OrvLayer when asked for, and the 64
// most recently used parts stay loaded.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "foundation/qy_rect.h"
#include "layers/layer_disp.h"

class OrvLayer;

// One sub-layer of the directory (a 256-byte record in the file).
struct WLayerEntry {
  static constexpr uint32_t kSignature = 0x0219A350;
  static constexpr int kSize = 256;
  int32_t storedSize = 0;
  int64_t offset = 0;
  QyDRect extent;
  int32_t counts[4] = {};
  // A short record or one without the signature stays empty.
  void Read(const uint8_t* bytes, unsigned available);
};

class OrvWLayer : public OrvBase, public CoordInfo {
 public:
  static constexpr int32_t kKind = 101;
  static constexpr int32_t kMinVersion = 1792;
  static constexpr int32_t kHeaderRecordSize = 1808;
  static constexpr int kDirectoryEntries = 64;
  static constexpr size_t kLoadedCapacity = 64;

  OrvWLayer();
  ~OrvWLayer() override;

  int Open(const std::u16string& path, int reserved);
  int ReadFile(CFile* file);
  // Appends the parts whose extents meet the rectangle (edges touching
  // count); answers the list's length.
  int FindSubLayers(const QyDRect& rect, std::vector<int>* indices) const;
  // The part's layer, owned by this object; null for a bad index or a part
  // that does not read.
  OrvLayer* GetSubLayer(int index);

  int GetSubLayerCount() const { return static_cast<int>(m_parts.size()); }
  const WLayerEntry& GetEntry(int index) const { return m_parts[static_cast<size_t>(index)]; }
  int IsCompressed() const { return m_compressed; }
  const int32_t* GetTotals() const { return m_totals; }
  int GetLoadedCount() const { return static_cast<int>(m_loaded.size()); }
  LayerDisp* GetDisp() { return m_disp; }

 private:
  OrvLayer* LoadPart(int index);

  int32_t m_compressed = 0;
  std::vector<WLayerEntry> m_parts;
  int32_t m_totals[4] = {};
  LayerDisp m_disp[5];
  // Most recently used last.
  std::vector<std::pair<std::unique_ptr<OrvLayer>, int>> m_loaded;
};
