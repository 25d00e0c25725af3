// The sketch's icons: names resolved through the icon store and the icon
// tables, numbered image addresses, files and bare numbers, each once.
#include <string>

#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"
#include "shapes/shape_icons.h"
#include "shapes/zq_shape.h"

namespace {

constexpr char16_t kSketchIconStore[] = u"@Velunor";

// The stem of an address ending in a numbered image file: the four
// characters after a '/' nine from the end, else the three after one eight
// from the end ("/1234.png" gives 1234, "/123.png" 123); empty otherwise.
std::u16string NumberedStem(const std::u16string& name) {
  const size_t n = name.size();
  if (n <= 8) return {};
  if (name[n - 9] == u'/') return name.substr(n - 8, 4);
  if (name[n - 8] == u'/') return name.substr(n - 7, 3);
  return {};
}

// The class code of a name of digits only (the empty name counts as 0);
// -1 for any other name. Codes beyond the 32-bit range match nothing.
long long DigitsCode(const std::u16string& name) {
  long long code = 0;
  for (char16_t c : name) {
    if (c < u'0' || c > u'9') return -1;
    if (code < (1LL << 40)) code = code * 10 + (c - u'0');
  }
  return code;
}

}  // namespace

RenderParams* ZQShape::GetIconStore() const {
  if (m_iconStore != 0)
    if (RenderParams* store = FindRenderParamsById(m_iconStore)) return store;
  OrvMgr* project = OrvGetActiveProject();
  return project ? project->FindRenderParamsInFolders(kSketchIconStore) : nullptr;
}

PackedDib* ZQShape::GetIconImage(const std::u16string& name, uint32_t* transparent) {
  auto known = m_iconCache.find(name);
  if (known == m_iconCache.end()) {
    ZQIconCacheEntry entry;
    entry.transparent = transparent ? *transparent : 0xffffffu;
    const auto take = [&entry](const PntPat* pattern) {
      PackedDib* picture = ZQCopyPatternPicture(pattern);
      if (!picture) return false;
      entry.image.reset(picture);
      entry.transparentFlag = pattern->tpMode;
      entry.transparent = pattern->ColorTP;
      return true;
    };
    RenderParams* store = GetIconStore();
    if (store) {
      if (const int code = ZQFindIconIndex(name)) take(store->FindPntPat(code, 1, nullptr));
      const std::u16string stem = entry.image ? std::u16string() : NumberedStem(name);
      for (int i = stem.empty() ? -1 : store->GetPntPatCount() - 1; i >= 0; --i) {
        const PntPat* pattern = store->FindPntPat(i, 0, nullptr);
        if (pattern && stem == pattern->Caption) {
          take(pattern);
          break;
        }
      }
    }
    if (!entry.image) entry.image.reset(ZQLoadIconFile(name, GetOwnerProject()));
    const long long code = DigitsCode(name);
    if (!entry.image && store && code >= 0 && code <= 0x7fffffff)
      take(store->FindPntPat(static_cast<int>(code), 1, nullptr));
    known = m_iconCache.emplace(name, std::move(entry)).first;
  }
  if (transparent && known->second.transparentFlag == 1) *transparent = known->second.transparent;
  return known->second.image.get();
}

int ZQShape::AddPointCopy(const ZQPoint& point) {
  const int count = AddElement(point.Copy());
  if (count) GetIconImage(point.Url);
  return count;
}
