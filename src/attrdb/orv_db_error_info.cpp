#include "attrdb/orv_db_error_info.h"

void OrvDbErrorInfo::Clear() {
  kind = 0;
  code = 0;
  description.clear();
  source.clear();
  message.clear();
  helpFile.clear();
  helpContext = 0;
  refused = false;
}

void OrvDbErrorInfo::FromComError(const plat::ComError& error) {
  kind = 3;
  code = error.result;
  if (error.hasErrorInfo) {
    if (!error.description.empty()) description = error.description;
    if (!error.source.empty()) source = error.source;
    if (!error.helpFile.empty()) helpFile = error.helpFile;
  }
  helpContext = error.helpContext;
  message = error.systemMessage;
}

void OrvDbErrorInfo::FromDaoException(const plat::DaoException& exception) {
  kind = 1;
  code = exception.errorCode;
  source = exception.source;
  description = exception.description;
  helpFile = exception.helpFile;
  helpContext = exception.helpContext;
  message = exception.message.substr(0, 4095);
}
