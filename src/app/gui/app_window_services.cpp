#include "app/gui/app_window_services.h"

#include "app/app_message_box.h"
#include "app/app_survey_services.h"
#include "app/cancel_button.h"
#include "app/command_string.h"
#include "app/gui/active_main_dialog.h"
#include "app/gui/app_excel_report.h"
#include "app/gui/app_geocoding_windows.h"
#include "app/gui/app_gps_window.h"
#include "app/gui/app_record_search.h"
#include "app/gui/app_sketch_dialogs.h"
#include "app/gui/app_video_capture.h"
#include "app/gui/app_wait_cursor.h"
#include "app/gui/one_button_dlg.h"
#include "app/gui/qt_message_box.h"
#include "app/status_panes.h"
#include "gps/gps_ctrl.h"
#include "gps/gui/gps_log_play_dlg.h"
#include "gps/gui/gps_monitor_dlg.h"
#include "mapview/gui/map_gps_window.h"
#include "mapview/gui/search_all_dlg.h"
#include "mapview/map_view_host.h"
#include "mapview/sketch_dialogs.h"
#include "attrdb/orv_db_clipboard.h"
#include "foundation/qy_wait_cursor.h"
#include "survey/capture_dialog_hooks.h"
#include "survey/gui/attr_db_dlg.h"
#include "survey/gui/db_load_excel_dlg.h"
#include "survey/record_search_ui.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "ui/gui/qy_dialog_base.h"
#include "ui/gui/qy_html_tags.h"
#include "ui/gui/qy_screen_fit.h"
#include "app/velunor_app.h"
#include "ui/gui/qy_track_qt_host.h"
#include "ui/qy_track.h"

namespace {

// A tip's picture through the program's image reader, by its extension.
QImage ReadTipPicture(const std::u16string& path) {
  OrvImage image;
  int code = 0;
  if (!image.OpenFile(path, &code, nullptr)) return QImage();
  return QImageFromOrvImage(image);
}

}  // namespace

void VelunorInstallWindowServices() {
  // The tips read their pictures through the program's image reader.
  QySetTipPictureReader(&ReadTipPicture);
  // Photos taken for a record get the position, height and direction of the
  // map window's GPS fix.
  SetPhotoGpsFixSource(&PhotoFixOfMainDialog);
  // The map window makes its hidden GPS window when its GPS starts.
  SetMapGpsWindowFactory(&MakeMainGpsWindow);
  // The GPS monitor and the log playback open over the main dialog.
  SetMapGpsDialogs(MainDialogGpsDialogs());
  // Log playback feeds the GPS window of the main dialog's map window.
  SetGpsLogPlayTarget(&MainGpsWindow);
  // The GPS logic hands its text to the monitor while the monitor is shown.
  SetGpsMonitorSink(&GpsMonitorAppend);
  // The record pane's camera button runs the video capture dialog.
  SetVideoCaptureRunner(&RunVideoCapture);
  // The record pane's voice memo runs the recorder.
  SetVoiceMemoRunner(&RunVoiceMemo);
  // The record pane's camera launcher sends its key string through the X
  // server's keyboard (nothing without one).
  SetCameraKeySender(&SendCameraKeys);
  // The record pane's filter and search wait in the main dialog's progress.
  SetRecordSearchUi(&AppRecordSearchWindows());
  // The attribute table dialog geocodes its addresses with the batch dialog.
  SetAttrDbGeocoder(&GeocodeTable);
  // The attribute table dialog saves its table through the spreadsheet driver.
  SetAttrDbTableWriter(&WriteAttrDbTable);
  // Its load button reads workbooks and Access tables.
  SetAttrDbTableReader({&ListOutsideTables, &ReadOutsideTable, &BeginOutsideTableProgress});
  // The attribute table's clipboard and drag formats have their numbers
  // from the start.
  RegisterAttrTableClipboardFormats();
  // The tool stack waits in the Qt event loop (the map command "TrackWait"),
  // and function keys, Shift+F5 and clicks on the caption bar reach the
  // current tool there.
  static QyTrackQtHost trackHost;
  QySetTrackHost(&trackHost);
  // The view tool's search mode opens the search over all layers' window.
  SetMapSearchWindowOpener(&OpenSearchAllDialog);
  // The sketch tool opens its element menu and its palette over the map.
  SetSketchDialogs(&AppSketchDialogs());
  // Every dialog and window shown lies on its screen (a portrait tablet's
  // too).
  QyInstallScreenFit();

  // Downloads of documents by address show the wait cursor while they run.
  QySetWaitCursorService(AppWaitCursorService());

  // The main dialog that stands now answers these:
  // the %...% tokens of commands read its current record and map project;
  SetCommandTokenSource(&ActiveMainDialogTokens());
  // status texts and progress go into its status bar;
  SetStatusPaneSink(&ActiveMainDialogPanes());
  // message boxes and popup notices are owned by it.
  SetMessageBoxMainWindow(&ActiveMainDialogOwnsBoxes);
}

void VelunorInstallShellServices() {
  // Message boxes are Qt's, or lines of the file VELUNOR_MESSAGE_LOG names.
  SetMessageBoxPresenter(QtMessageBoxPresenter());
  // Popup notices are labels over the main dialog that close themselves.
  SetPopupNoticePresenter(QtPopupNoticePresenter());
  // Long work shows its cancel button in a small window of its own.
  SetCancelButtonFactory(&MakeCancelButtonWindow);
  // A dialog's help (F1, its Help button) opens the program's manual.
  QySetDialogHelp(+[](unsigned) { return GetVelunorApp().OpenHelpDocument(); });
}
