// OrvWaLine: the project's wide-area line set, vector data drawn as a
// background under the project's own layers. It owns an ordered list of
// slots (OrvWvecSlot, numbered from 0) and one layer cache shared by them,
// keyed by entry path, with use-stamp eviction.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"

class OrvWvecSlot;

class OrvWaLine : public OrvBase {
 public:
  static constexpr int32_t kVersion = 700;

  // Reads "WalineSlotNum", "WalineCache" and "WalineRelativePath" of
  // section "SystemEnvMgr" and makes the slots SLOT-1, SLOT-2, ...
  OrvWaLine();
  ~OrvWaLine() override;

  int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
  OrvWvecSlot* GetSlot(int n) const;
  int FindSlotByTitle(const std::u16string& title) const;
  // A new slot at the end (titled "SLOT-n" when the title is empty); the
  // new slot count.
  int AddSlot(const std::u16string& title);
  // Appends a slot made elsewhere (a reader's); the set owns it.
  void AppendSlot(OrvWvecSlot* slot);
  int GetTotalLayerCount() const;
  // The slot numbers in drawing order: descending index, then stably by
  // ascending order key; answers the list's length.
  int GetSlotDrawOrder(int onlyNonEmpty, std::vector<int>* out) const;

  int GetCacheLimit() const { return m_cacheLimit; }
  void SetCacheLimit(int limit);
  int GetLayerOrder() const { return m_layerOrder; }
  void SetLayerOrder(int value);
  int IsRelativePaths() const { return m_relativePaths; }
  void SetRelativePaths(int value) { m_relativePaths = value; }

  // The layer cache: the object under the exact path (its use stamp
  // refreshed) or null; insertion evicts by stamp age when full.
  OrvBase* CacheFind(const std::u16string& path);
  void CacheInsert(OrvBase* object, const std::u16string& path);
  void CacheClear();
  int GetCacheCount() const { return static_cast<int>(m_cache.size()); }
  // The stamp of a cached path (tests), or -1.
  int64_t CacheStampOf(const std::u16string& path) const;
  // The process-wide use counter.
  static uint32_t GetUseCounter();
  static void SetUseCounter(uint32_t value);

  void Refresh() {}

  void SetOwnerProject(OrvBase* project) override;
  int IsModified() const override;
  void SetModified(int modified) override;

  // The block forms (orv_waline_block.cpp, orv_waline_block_old.cpp).
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinaryV600(CFile* file, int* code);
  int LoadBinaryV500(CFile* file, int* code);
  int LoadBinaryV400(CFile* file);
  // The XML form (orv_waline_xml.cpp).
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildBegin(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlReadEnd(OrvBaseParser* parser) override;

 private:
  struct CachedObject {
    std::unique_ptr<OrvBase> object;
    uint32_t stamp = 0;
  };
  OrvWvecSlot* MakeSlot();

  std::vector<std::unique_ptr<OrvWvecSlot>> m_slots;
  std::map<std::u16string, CachedObject> m_cache;
  int32_t m_cacheLimit = 128;
  int32_t m_relativePaths = 1;
  int32_t m_layerOrder = 0;
};
