// QyArray<TYPE, ARG_TYPE>: the program's growable array, the platform array
// under a type of its own with nothing added.
#pragma once
#include "platform/plat_array.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class QyArray : public CArray<TYPE, ARG_TYPE> {
 public:
  QyArray() = default;
  ~QyArray() override = default;
};
