#include "survey/record_search_ui.h"

namespace {
RecordSearchUi* installed = nullptr;
}  // namespace

RecordSearchUi* SetRecordSearchUi(RecordSearchUi* ui) {
  RecordSearchUi* previous = installed;
  installed = ui;
  return previous;
}

RecordSearchUi* GetRecordSearchUi() { return installed; }
