// OrvDbErrorInfo: the outcome of an operation on an outside database (DAO or
// ADO through COM): which interface failed, its code and its texts.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_com_error.h"

class OrvDbErrorInfo {
 public:
  OrvDbErrorInfo() { Clear(); }
  void Clear();
  void FromComError(const plat::ComError& error);
  void FromDaoException(const plat::DaoException& exception);

  int32_t code = 0;  // DAO error number or COM result; 0 when clear
  std::u16string description;
  std::u16string source;
  std::u16string message;
  std::u16string helpFile;
  int32_t helpContext = 0;
  int32_t kind = 0;  // 0 none, 1 DAO exception, 3 COM error
  // The link was refused before any connection (its connection text, its
  // query, or the user's no): nothing else may try it.
  bool refused = false;
};

// The DAO error number of a refused database password.
constexpr int32_t kOrvDaoErrorBadPassword = 3031;
