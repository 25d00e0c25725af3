// A symbol record of rendering parameters (an arc pen, polygon brush or
// point pattern) for a range of class codes, with its caption and every
// other member zero.
#pragma once
#include <string_view>

template <typename Record>
Record SymbolRecord(int first, int last, std::u16string_view caption) {
  Record record{};
  record.Range0 = first;
  record.Range1 = last;
  caption.copy(record.Caption, caption.size());
  return record;
}
