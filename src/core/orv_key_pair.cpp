#include "core/orv_key_pair.h"

namespace {

// The process-wide nesting depth of expansions (user-interface thread only).
int g_expansionDepth = 0;
constexpr int kMaxExpansionDepth = 10;

const OrvKeyPair* FindPair(const std::u16string& key, const OrvKeyList& list) {
  for (const OrvKeyPair& pair : list) {
    if (pair.key == key) return &pair;
  }
  return nullptr;
}

std::u16string Expand(const std::u16string& value, const OrvKeyList& list) {
  if (g_expansionDepth > kMaxExpansionDepth) return value;
  ++g_expansionDepth;
  std::u16string result;
  size_t position = 0;
  while (position < value.size()) {
    const size_t open = value.find(u"%%", position);
    if (open == std::u16string::npos) break;
    const size_t close = value.find(u"%%", open + 2);
    if (close == std::u16string::npos) break;
    result.append(value, position, open - position);
    const std::u16string name = value.substr(open + 2, close - open - 2);
    result += OrvGetKeyPairValue(name.c_str(), list, u"");
    position = close + 2;
  }
  result.append(value, position, std::u16string::npos);
  --g_expansionDepth;
  return result;
}

}  // namespace

int OrvSetKeyPairValue(const char16_t* key, const char16_t* value, OrvKeyList* list) {
  if (list == nullptr) return 0;
  if (key == nullptr || (*key == 0 && value == nullptr)) {
    list->clear();
    return 1;
  }
  if (*key == 0) return 0;
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it->key != key) continue;
    if (value) it->value = value;
    else list->erase(it);
    return 1;
  }
  if (value) list->push_back(OrvKeyPair{key, value});
  return 1;
}

std::u16string OrvGetKeyPairValue(const char16_t* key, const OrvKeyList& list,
                                  const char16_t* defaultValue) {
  if (key == nullptr || *key == 0) return std::u16string();
  const OrvKeyPair* pair = FindPair(key, list);
  if (pair == nullptr) return defaultValue ? std::u16string(defaultValue) : std::u16string();
  return Expand(pair->value, list);
}
