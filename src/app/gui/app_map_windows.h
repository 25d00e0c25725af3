// Small windows the map commands open from the main dialog: the QR code of a
// web address, the folder copy with its output, and the list-choice dialog.
#pragma once
#include <string>
#include <vector>

class QWidget;

// The text as a QR code (level Q, quiet zone of 2 modules) in a topmost
// 500 x 500 window titled with the text, centred on the parent; false when
// the text cannot be encoded.
bool ShowUrlQrWindow(QWidget* parent, const std::u16string& text);
// Copies the source folder into the destination through rsync in a window
// that shows its output; a failed copy is tried again after a wait, as often
// as the folder copy allows. False when rsync cannot be found.
bool StartFolderCopyWindow(QWidget* parent, const std::u16string& source, const std::u16string& destination);
// The list-choice dialog with the entries, the current one preselected: the
// position chosen, -1 when cancelled.
int ChooseFromListDialog(QWidget* parent, const std::u16string& title, const std::vector<std::u16string>& entries,
                         int current);
// A window without a parent that shows the message under the caption and
// stays open until the user closes it; a second call reuses it.
void ShowWaitMessageWindow(const std::u16string& caption, const std::u16string& text);
