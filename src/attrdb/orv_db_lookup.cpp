#include "attrdb/orv_db_lookup.h"

#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_base.h"
#include "foundation/qy_text_search.h"

namespace {

OrvDbNameContext* g_context = nullptr;

struct Matcher {
  bool exact;
  bool Equal(const std::u16string& a, const std::u16string& b) const {
    return QyCompareText(a.c_str(), b.c_str(), kQyComparePlain | (exact ? 0 : 1)) == 0;
  }
  bool Contains(const std::u16string& text, const std::u16string& part) const {
    if (exact) return text.find(part) != std::u16string::npos;
    return QyStrStrI(text.c_str(), part.c_str()) != nullptr;
  }
};

bool MatchesLayerTable(int kind, const Matcher& m, const std::u16string& name,
                       const std::u16string& last, const std::u16string& title, const OrvBase* layer) {
  const bool leading = !name.empty() && name[0] == u'\\';
  switch (kind) {
    case 2: {
      if (!leading) return false;
      const std::u16string full = g_context ? g_context->LayerFullName(layer) : std::u16string();
      if (!full.empty() && m.Equal(name, full + u"\\" + title)) return true;
      return m.Equal(name, u"\\" + OrvTitleOf(layer) + u"\\" + title);
    }
    case 4:
      return !leading && m.Equal(title, name);
    case 6:
      return !leading && name.find(u'\\') != std::u16string::npos && m.Equal(title, last);
    default:
      return false;
  }
}

bool MatchesFreeTable(int kind, const Matcher& m, const std::u16string& name,
                      const std::u16string& last, const std::u16string& title, const OrvDb* table) {
  const bool leading = !name.empty() && name[0] == u'\\';
  switch (kind) {
    case 1: {
      if (!leading || !table->GetOwnerProject() || !g_context) return false;
      const std::u16string full = g_context->TableFullName(table);
      return !full.empty() && m.Equal(full, name);
    }
    case 3:
      return m.Equal(title, leading ? name.substr(1) : name);
    case 5:
      return name.find(u'\\') != std::u16string::npos && m.Equal(title, last);
    default:
      return false;
  }
}

}  // namespace

OrvDbNameContext* OrvGetDbNameContext() { return g_context; }

OrvDbNameContext* OrvSetDbNameContext(OrvDbNameContext* context) {
  OrvDbNameContext* previous = g_context;
  g_context = context;
  return previous;
}

OrvDb* OrvFindDbByNameKind(int kind, const char16_t* nameText, int excludeId) {
  if (nameText == nullptr || kind < 1 || kind > 6) return nullptr;
  const std::u16string name = nameText;
  const size_t slash = name.rfind(u'\\');
  const std::u16string last = slash == std::u16string::npos ? name : name.substr(slash + 1);
  const int mode = OrvDbLinkSearchEx();
  const Matcher m{mode > 0 && (mode & 2) != 0};
  std::vector<OrvDb*> tables;
  OrvDbRegistryForEach(&tables);
  for (OrvDb* table : tables) {
    if (table->GetObjectId() == excludeId) continue;
    const std::u16string title = table->GetTitle();
    if (!m.Contains(title, last)) continue;
    if (const OrvBase* layer = table->GetOwnerLayer()) {
      if (kind != 2 && kind != 4 && kind != 6) continue;
      if (g_context && !g_context->IsLayerRegistered(layer)) continue;
      if (!OrvOwnerProjectOf(layer)) continue;
      if (MatchesLayerTable(kind, m, name, last, title, layer)) return table;
    } else {
      if (kind != 1 && kind != 3 && kind != 5) continue;
      if (MatchesFreeTable(kind, m, name, last, title, table)) return table;
    }
  }
  return nullptr;
}

OrvDb* OrvFindDbByName(const char16_t* name, int excludeId, int flags) {
  const int last = (flags & 1) ? 6 : 4;
  for (int kind = 1; kind <= last; ++kind)
    if (OrvDb* table = OrvFindDbByNameKind(kind, name, excludeId)) return table;
  return nullptr;
}
