#include "app/gui/app_record_search.h"

#include "survey/gui/record_search_windows.h"

void InstallRecordSearchWindows() {
  static RecordSearchWindows windows;
  SetRecordSearchUi(&windows);
}
