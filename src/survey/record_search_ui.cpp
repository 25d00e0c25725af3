/*
 * Holds the one installed set of windows as a bare pointer, neither owned nor locked, and supplies
 * the default of no wait window.
 */
#include "survey/record_search_ui.h"

#include "foundation/qy_progress.h"

namespace {
RecordSearchUi* installed = nullptr;
}  // namespace

RecordSearchUi* SetRecordSearchUi(RecordSearchUi* ui) {
  RecordSearchUi* previous = installed;
  installed = ui;
  return previous;
}

RecordSearchUi* GetRecordSearchUi() { return installed; }

std::unique_ptr<QyProgress> RecordSearchUi::BeginWait(DbListWnd&, const std::u16string&, const std::u16string&) {
  return nullptr;
}
