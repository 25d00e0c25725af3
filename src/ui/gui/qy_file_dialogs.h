// The file and folder pickers the browse fields open. Each answers the chosen
// path or an empty text when cancelled; a chosen folder ends with a
// separator. The remembered forms start in the folder kept under (section,
// key), the current folder when none is kept, when no start folder is given
// (setting "FileDialog"/"UIFolder", default 1, switches that on; a file
// picker takes a kept file's folder and starts where the dialog chooses
// when the kept place is no folder) and keep the chosen folder there, with
// its separator. A proposed name whose folder exists starts a file picker
// in that folder, before any other start, with the bare name. A file picker
// with an empty section is classic under "Mode" 0 and then takes its start
// folder and name as given.
#pragma once
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

enum class QyPickKind { kFolder, kOpenFile, kSaveFile, kOpenFiles };

struct QyPickRequest {
  QyPickKind kind = QyPickKind::kOpenFile;
  std::u16string startFolder;
  std::u16string proposedName;
  std::u16string filter;  // "Text (*.txt)|*.txt|All (*.*)|*.*||"
  std::u16string title;
  std::u16string defaultExtension;
  // The classic form of the dialog (QyFileDialog2).
  bool classic = false;
};

// The setting "FileDialog"/"Mode" (default 1), read anew on each call: 0
// gives the pickers without a remembered folder the classic dialog.
int QyFileDialogMode();

// Runs the modal picker; the default uses QFileDialog, tests replace it.
// Setting returns the previous. A picker of several files answers their
// paths, one per line.
using QyPickerHook = std::function<std::u16string(QWidget*, const QyPickRequest&)>;
QyPickerHook QySetPickerHook(QyPickerHook hook);

// The picker as asked, with no remembered folder: the chosen path, or for
// kOpenFiles the chosen paths (empty when cancelled); a file picker is
// classic when QyFileDialogMode() is 0. Otherwise a proposed name whose
// folder exists starts the dialog in that folder with the bare name. The
// picker of several files starts in the current folder when its start
// folder is none or no existing folder.
std::u16string QyPick(QWidget* owner, const QyPickRequest& request);
std::vector<std::u16string> QyPickFiles(QWidget* owner, const QyPickRequest& request);

std::u16string QyBrowseForFolder(const std::u16string& startFolder, const std::u16string& title, int flags,
                                 QWidget* owner);
std::u16string QyBrowseForFolderRemembered(const std::u16string& startFolder, const std::u16string& title,
                                           const std::u16string& section, const std::u16string& key, int flags,
                                           QWidget* owner);
std::u16string QyFileDialogRemembered(int openFlag, const std::u16string& defaultExtension,
                                      const std::u16string& fileName, const std::u16string& filter,
                                      const std::u16string& title, const std::u16string& startFolder,
                                      const std::u16string& section, const std::u16string& key, int flags,
                                      QWidget* owner);
// The filter's "description|patterns|" pairs as Qt's "description (patterns);;..".
QString QyQtFileFilter(const std::u16string& filter);
// One pair in Qt's form: a description that ends in its own patterns in
// brackets is kept; one that ends in other brackets, such as
// "CADファイル(DXF/SXF)", gets its patterns in brackets directly after them
// (Qt reads the last brackets as the patterns); any other gets " (patterns)".
QString QyQtFilterEntry(const QString& description, const QString& patterns);
