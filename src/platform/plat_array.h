// CArray<TYPE, ARG_TYPE>: the platform's growable array. Elements sit in one
// contiguous block; the grow step says how many slots are added when the block
// is full (0 or -1: a step that rises with the size, 4 to 1,024 elements).
// Indices are 0-based; out-of-range access is the caller's fault, as on the
// platform (checked only by assertions in debug builds).
#pragma once
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;
  virtual ~CArray() = default;

  ptrdiff_t GetSize() const { return static_cast<ptrdiff_t>(m_items.size()); }
  ptrdiff_t GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_items.empty(); }
  ptrdiff_t GetUpperBound() const { return GetSize() - 1; }

  // Sets the size; new elements are value-initialised (zero for plain records).
  void SetSize(ptrdiff_t newSize, ptrdiff_t growBy = -1) {
    assert(newSize >= 0);
    if (growBy >= 0) m_nGrowBy = growBy;
    Reserve(static_cast<size_t>(newSize));
    m_items.resize(static_cast<size_t>(newSize));
  }
  void FreeExtra() { m_items.shrink_to_fit(); }
  void RemoveAll() {
    m_items.clear();
    m_items.shrink_to_fit();
  }

  const TYPE& GetAt(ptrdiff_t index) const { return At(index); }
  void SetAt(ptrdiff_t index, ARG_TYPE element) { At(index) = element; }
  TYPE& ElementAt(ptrdiff_t index) { return At(index); }
  const TYPE& ElementAt(ptrdiff_t index) const { return At(index); }
  const TYPE* GetData() const { return m_items.data(); }
  TYPE* GetData() { return m_items.data(); }
  const TYPE& operator[](ptrdiff_t index) const { return At(index); }
  TYPE& operator[](ptrdiff_t index) { return At(index); }

  void SetAtGrow(ptrdiff_t index, ARG_TYPE element) {
    assert(index >= 0);
    if (index >= GetSize()) {
      const TYPE copy = element;  // the element may live inside this array
      SetSize(index + 1);
      m_items[static_cast<size_t>(index)] = copy;
    } else {
      At(index) = element;
    }
  }
  ptrdiff_t Add(ARG_TYPE element) {
    const ptrdiff_t index = GetSize();
    SetAtGrow(index, element);
    return index;
  }
  ptrdiff_t Append(const CArray& source) {
    const ptrdiff_t old = GetSize();
    if (&source == this) {
      const std::vector<TYPE> copy = m_items;
      Reserve(m_items.size() + copy.size());
      m_items.insert(m_items.end(), copy.begin(), copy.end());
    } else {
      Reserve(m_items.size() + source.m_items.size());
      m_items.insert(m_items.end(), source.m_items.begin(), source.m_items.end());
    }
    return old;
  }
  void Copy(const CArray& source) {
    if (&source != this) m_items = source.m_items;
  }

  // Inserts count copies of the element at the index (past the end grows the
  // array, the gap value-initialised).
  void InsertAt(ptrdiff_t index, ARG_TYPE element, ptrdiff_t count = 1) {
    assert(index >= 0 && count > 0);
    const TYPE copy = element;
    if (index >= GetSize()) {
      SetSize(index + count);
      std::fill(m_items.begin() + index, m_items.end(), copy);
    } else {
      Reserve(m_items.size() + static_cast<size_t>(count));
      m_items.insert(m_items.begin() + index, static_cast<size_t>(count), copy);
    }
  }
  void InsertAt(ptrdiff_t startIndex, const CArray* newArray) {
    assert(newArray && startIndex >= 0);
    if (newArray->IsEmpty()) return;
    const std::vector<TYPE> copy = newArray->m_items;
    if (startIndex > GetSize()) SetSize(startIndex);
    Reserve(m_items.size() + copy.size());
    m_items.insert(m_items.begin() + startIndex, copy.begin(), copy.end());
  }
  void RemoveAt(ptrdiff_t index, ptrdiff_t count = 1) {
    assert(index >= 0 && count >= 0 && index + count <= GetSize());
    m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
  }

  ptrdiff_t GetGrowBy() const { return m_nGrowBy; }
  size_t GetAllocSize() const { return m_items.capacity(); }

 private:
  TYPE& At(ptrdiff_t index) {
    assert(index >= 0 && index < GetSize());
    return m_items[static_cast<size_t>(index)];
  }
  const TYPE& At(ptrdiff_t index) const {
    assert(index >= 0 && index < GetSize());
    return m_items[static_cast<size_t>(index)];
  }
  void Reserve(size_t wanted) {
    if (wanted <= m_items.capacity()) return;
    size_t step = m_nGrowBy > 0 ? static_cast<size_t>(m_nGrowBy)
                                : std::clamp<size_t>(m_items.size() / 8, 4, 1024);
    m_items.reserve(std::max(wanted, m_items.capacity() + step));
  }

  std::vector<TYPE> m_items;
  ptrdiff_t m_nGrowBy = 0;
};
