// Installs the record pane's filter and search windows.
#pragma once

class RecordSearchUi;

// The record pane's filter and search windows, waiting in the main dialog's
// progress (the text in the message line, the bar in the status bar).
RecordSearchUi& AppRecordSearchWindows();
