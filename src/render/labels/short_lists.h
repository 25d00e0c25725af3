// ShortLists: one unordered list of ints per index, for many lists that are
// mostly short (the cells of a grid, the neighbours of each rectangle). The
// first kInline items of a list are kept in place in one array, so that
// neighbouring lists share cache lines; longer lists go on in a vector of
// their own. Each list owns all of its storage, so that lists far apart may
// be changed by different threads at the same time.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

template <int kInline>
class ShortLists {
 public:
  // `count` empty lists.
  void Reset(size_t count) {
    slots_.assign(count, Slot{});
    spill_.assign(count, {});
  }

  void Prefetch(size_t i) const { __builtin_prefetch(&slots_[i]); }

  size_t Size(size_t i) const { return static_cast<size_t>(slots_[i].count); }

  template <class Visit>
  void ForEach(size_t i, Visit visit) const {
    const Slot& s = slots_[i];
    const int inlineCount = std::min(s.count, kInline);
    for (int k = 0; k < inlineCount; ++k) visit(s.items[k]);
    if (s.count > kInline)
      for (int v : spill_[i]) visit(v);
  }

  void Add(size_t i, int value) {
    Slot& s = slots_[i];
    if (s.count < kInline) {
      s.items[s.count++] = value;
      return;
    }
    spill_[i].push_back(value);
    ++s.count;
  }

  // Removes one occurrence of `value`, if any; the last item takes its place.
  void Remove(size_t i, int value) {
    Slot& s = slots_[i];
    const int inlineCount = std::min(s.count, kInline);
    int* at = std::find(s.items, s.items + inlineCount, value);
    if (s.count > kInline) {
      std::vector<int>& more = spill_[i];
      if (at == s.items + inlineCount) {
        auto it = std::find(more.begin(), more.end(), value);
        if (it == more.end()) return;
        at = &*it;
      }
      *at = more.back();
      more.pop_back();
    } else {
      if (at == s.items + inlineCount) return;
      *at = s.items[s.count - 1];
    }
    --s.count;
  }

  void Clear(size_t i) {
    Slot& s = slots_[i];
    if (s.count > kInline) spill_[i].clear();
    s.count = 0;
  }

 private:
  struct Slot {
    int count = 0;
    int items[kInline] = {};
  };
  std::vector<Slot> slots_;
  std::vector<std::vector<int>> spill_;  // by list: its items past kInline
};
