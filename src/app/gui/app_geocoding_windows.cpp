/*
 * Runs the batch geocoding dialog on a table, giving it hooks for message boxes, notices of 7
 * seconds and the dictionary, fetched only when the hook is called.
 */
#include "app/gui/app_geocoding_windows.h"

#include "app/app_geocoding_db.h"
#include "app/app_message_box.h"
#include "gps/gui/gcoord_dlg.h"
#include "survey/gui/attr_db_dlg.h"

bool GeocodeTable(OrvDb& table, QWidget* parent) {
  GCoordHooks hooks;
  hooks.dictionary = [] { return GetGeocodingDb(); };
  hooks.message = [](const std::u16string& text, unsigned flags) { return VelunorMessageBox(text, flags); };
  hooks.notice = [](const std::u16string& text) { ShowPopupNotice(text, mb::kIconInformation, 7); };
  return RunGCoordDlg(table, parent, std::move(hooks));
}
