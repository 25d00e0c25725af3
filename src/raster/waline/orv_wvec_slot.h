// OrvWvecSlot: one numbered slot of the wide-area line set. It keeps a list
// of layer entries (_OrvLayerInfoSt) with their texts in one pool, the
// slot's flags and scale range, four default display records and a
// vector-tile source. Layers are opened only when asked for
// (orv_wvec_slot_open.cpp) and then live in the container's layer cache.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_scale_disp_control.h"
#include "core/orv_value_pools.h"
#include "layers/layer_disp.h"
#include "raster/waline/orv_layer_info.h"
#include "raster/waline/orv_wvec_tile_info.h"

class OrvLayer;
class OrvWaLine;
class OrvWLayer;

// The object that receives the error text of a spatial-database load.
class OrvLoadErrorSink {
 public:
  virtual ~OrvLoadErrorSink() = default;
  virtual void AddText(const std::u16string& text) = 0;
};

// The folder of the slot's owner project, empty without one.
std::u16string OrvWvecSlotProjectFolder(const OrvBase* slot);

class OrvWvecSlot : public OrvBase {
 public:
  static constexpr int32_t kVersion = 700;

  OrvWvecSlot();
  ~OrvWvecSlot() override;

  OrvWaLine* GetContainer() const { return m_container; }
  void SetContainer(OrvWaLine* container) { m_container = container; }

  // Entries (0-based; a bad index answers null, 0 or an empty text).
  int GetLayerCount() const { return static_cast<int>(m_entries.size()); }
  _OrvLayerInfoSt* GetLayerInfo(int n);
  const _OrvLayerInfoSt* GetLayerInfo(int n) const;
  const char16_t* GetText(uint32_t offset) const;
  uint32_t InternText(const char16_t* text);
  int GetLayerPath(int n, std::u16string* out) const;
  std::u16string GetLayerTitle(const _OrvLayerInfoSt* entry) const;
  // The entry summarising the layer; answers 1.
  int FillLayerInfo(OrvLayer* layer, _OrvLayerInfoSt* out);
  // Replaces the entry whose path equals the new one's ignoring case, else
  // appends it (marking the slot modified); answers the entry's index.
  int AddOrReplaceLayerInfo(const _OrvLayerInfoSt& entry);
  // The last entry titled exactly so, or -1; the copy carries
  // kLayerInfoCached in its status when its layer is cached.
  int FindLayerInfoByTitle(const std::u16string& title, _OrvLayerInfoSt* copy);
  int IsLayerVisibleAtScale(int n, double denominator) const;
  // Empties the container's cache, the entries and the pool (slots with
  // entries only).
  void ClearLayerInfos();
  // After an XML read: the summaries again from the layer files, then the
  // pool compacted.
  void RefreshLayerInfos();

  int GetOrderKey() const { return m_orderKey; }
  void SetOrderKey(int key) { m_orderKey = key; }
  int GetNoAttrInq() const { return m_noAttrInq; }
  int GetNoTextAlign() const { return m_noTextAlign; }
  int GetTextInScreen() const { return m_textInScreen; }
  int GetLayerSlave() const { return m_layerSlave; }
  void SetLayerSlave(int value) { m_layerSlave = value; }
  void SetNoTextAlign(int value) { m_noTextAlign = value; }
  void SetTextInScreen(int value) { m_textInScreen = value; }
  void SetNoAttrInq(int value) { m_noAttrInq = value; }
  int GetScaleCtrl() const { return m_scale.Ctrl; }
  const ScaleDispControl& GetScaleDispControl() const { return m_scale; }
  void SetScaleDispControl(const ScaleDispControl& control) { m_scale = control; }
  int GetDispOption() const { return m_dispOption; }
  void SetDispOption(int value) { m_dispOption = value; }
  LayerDisp* GetDefaultDisp() { return m_defaultDisp; }
  OrvWvecTileInfo& GetTileInfo() { return m_tileInfo; }
  const OrvWvecTileInfo& GetTileInfo() const { return m_tileInfo; }
  int IsTileSourceReady() const { return m_tileInfo.IsReady(); }

  // Opening the entries' layers (orv_wvec_slot_open.cpp). The rectangle is
  // x0, y0, x1, y1 in the entry's coordinates, or null.
  OrvLayer* OpenVectorFile(int n, const double* rect, OrvLoadErrorSink* sink);
  int IsWnavEntry(int n) const;
  int QueryWnavParts(int n, const double* rect, std::vector<int>* parts);
  OrvLayer* GetWnavPart(int n, int part);
  // Registers an opened layer as an entry (flags bit 0: the cache takes it).
  int AddLayer(OrvLayer* layer, int flags);

  // The block forms (orv_waline_block.cpp, orv_waline_block_old.cpp).
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinaryV600(CFile* file);
  int LoadBinaryV500(CFile* file);
  // The XML form (orv_waline_xml.cpp).
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildBegin(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlReadEnd(OrvBaseParser* parser) override;

  // The entries and pool as they stand, for the block forms.
  std::vector<_OrvLayerInfoSt>& Entries() { return m_entries; }
  OrvRecordBuffer& Pool() { return m_pool; }

 private:
  OrvWLayer* WnavLayer(int n);
  void CompactPool();

  OrvWaLine* m_container = nullptr;
  ScaleDispControl m_scale;
  int32_t m_noAttrInq = 0;
  int32_t m_noTextAlign = 0;
  int32_t m_textInScreen = 0;
  int32_t m_layerSlave = 0;
  int32_t m_dispOption = 0;
  LayerDisp m_defaultDisp[kLayerInfoDispCount];
  std::vector<_OrvLayerInfoSt> m_entries;
  OrvRecordBuffer m_pool;
  OrvWvecTileInfo m_tileInfo;
  int32_t m_orderKey = 0;
};
