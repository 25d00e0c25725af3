// The two panes of the main dialog as the shell builds them: the
// survey-record pane with the application's services, and the map window
// (MapCtrlWnd, of the map module) wired to the application and joined to
// the record pane both ways.
#pragma once
#include <QWidget>

#include "mapview/gui/map_ctrl_wnd.h"
#include "survey/gui/db_list_wnd_widget.h"

class CommandDefs;

// The record pane (control 2000 of the main dialog).
DbListWndWidget* CreateDbListWnd(const CommandDefs& defs, int screenDpi, QWidget* parent);

// The map window of the main dialog, joined to the record pane both ways and
// to the application's services.
MapCtrlWnd* CreateMapCtrlWnd(const CommandDefs& defs, int screenDpi, DbListWndWidget* records, QWidget* parent);
