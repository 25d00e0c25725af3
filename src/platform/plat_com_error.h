// Stand-ins for the error objects of the outside-database interfaces: a COM
// error (its result, its error-information texts and the system text of the
// result) and a DAO exception (its error information and message).
#pragma once
#include <cstdint>
#include <string>

namespace plat {

struct ComError {
  int32_t result = 0;  // the HRESULT
  bool hasErrorInfo = false;
  std::u16string description;
  std::u16string source;
  std::u16string helpFile;
  int32_t helpContext = 0;
  std::u16string systemMessage;  // the system's text for the result
};

struct DaoException {
  int32_t errorCode = 0;
  std::u16string source;
  std::u16string description;
  std::u16string helpFile;
  int32_t helpContext = 0;
  std::u16string message;  // the exception's error message
};

}  // namespace plat
