#include "ui/gui/qy_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_profile_values.h"
#include "ui/gui/qy_file_dialog2.h"

namespace {

std::u16string DefaultPicker(QWidget* owner, const QyPickRequest& request) {
  const QString title = QString::fromStdU16String(request.title);
  QString start = QString::fromStdU16String(request.startFolder);
  if (!request.proposedName.empty()) {
    const QString name = QString::fromStdU16String(request.proposedName);
    start = start.isEmpty() ? name : start + QLatin1Char('/') + QFileInfo(name).fileName();
  }
  if (request.kind == QyPickKind::kFolder)
    return QFileDialog::getExistingDirectory(owner, title, start).toStdU16String();
  // Files: the program's own dialog, which keeps a save box's name and type in step.
  const bool open = request.kind != QyPickKind::kSaveFile;
  QyFileDialog2 dialog(open, request.defaultExtension, request.proposedName, request.filter, owner,
                       request.startFolder, request.title, request.classic);
  if (request.kind == QyPickKind::kOpenFiles) {
    if (dialog.RunMultiSelect() != 1) return {};
    std::vector<std::u16string> paths;
    dialog.GetPathNames(paths);
    std::u16string lines;
    for (const auto& path : paths) lines += (lines.empty() ? u"" : u"\n") + path;
    return lines;
  }
  if (dialog.DoModal() != 1) return {};
  const QString chosen = QString::fromStdU16String(dialog.GetPathName());
  return chosen.toStdU16String();
}

QyPickerHook& Picker() {
  static QyPickerHook hook = DefaultPicker;
  return hook;
}

bool RememberFolders() { return QyGetProfileInt(u"FileDialog", u"UIFolder", 1) != 0; }

// The folder kept under (section, key), the current folder when none is
// kept or the section is empty.
std::u16string KeptFolder(const std::u16string& section, const std::u16string& key) {
  const std::u16string current = QDir::currentPath().toStdU16String();
  if (section.empty()) return current;
  return QyGetProfileString(section.c_str(), key.c_str(), current.c_str());
}

// A folder picker's start: the caller's folder when it exists, else the
// kept one (when folders are remembered).
std::u16string FolderStart(const std::u16string& startFolder, const std::u16string& section,
                           const std::u16string& key) {
  if (!startFolder.empty() && QyIsDirectory(startFolder)) return startFolder;
  if (RememberFolders()) return KeptFolder(section, key);
  return std::u16string();
}

// A file picker's start without a folder of the caller's: the kept one
// (when folders are remembered), a kept file giving its folder; none when
// that is no existing folder.
std::u16string FileStart(const std::u16string& section, const std::u16string& key) {
  if (!RememberFolders()) return std::u16string();
  std::u16string kept = KeptFolder(section, key);
  if (!kept.empty() && !QyIsDirectory(kept) && QyFileExists(kept)) kept = QySplitPath(kept).GetFolder();
  return !kept.empty() && QyIsDirectory(kept) ? kept : std::u16string();
}

// A proposed name in an existing folder starts the dialog there, with the
// bare name; a name in a missing folder leaves both alone.
void StartInProposedFolder(QyPickRequest& request) {
  const QySplitPath proposed(request.proposedName);
  const std::u16string folder = proposed.GetFolder();
  if (folder.empty() || !QyIsDirectory(folder)) return;
  request.startFolder = folder;
  request.proposedName = proposed.GetFileName();
}

}  // namespace

QyPickerHook QySetPickerHook(QyPickerHook hook) {
  QyPickerHook previous = Picker();
  Picker() = hook ? std::move(hook) : QyPickerHook(DefaultPicker);
  return previous;
}

int QyFileDialogMode() { return QyGetProfileInt(u"FileDialog", u"Mode", 1); }

std::u16string QyPick(QWidget* owner, const QyPickRequest& request) {
  QyPickRequest asked = request;
  asked.classic = request.kind != QyPickKind::kFolder && QyFileDialogMode() == 0;
  if (request.kind != QyPickKind::kFolder && !asked.classic) StartInProposedFolder(asked);
  return Picker()(owner, asked);
}

std::vector<std::u16string> QyPickFiles(QWidget* owner, const QyPickRequest& request) {
  QyPickRequest several = request;
  several.kind = QyPickKind::kOpenFiles;
  several.classic = QyFileDialogMode() == 0;
  // A start folder that is no existing folder gives way to the current one.
  if (several.startFolder.empty() || !QyIsDirectory(several.startFolder))
    several.startFolder = QDir::currentPath().toStdU16String();
  const std::u16string lines = Picker()(owner, several);
  std::vector<std::u16string> paths;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find(u'\n', start);
    if (end == std::u16string::npos) end = lines.size();
    if (end > start) paths.push_back(lines.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

QString QyQtFilterEntry(const QString& description, const QString& patterns) {
  QString spaced = patterns;
  spaced.replace(QLatin1Char(';'), QLatin1Char(' '));
  const qsizetype open = description.lastIndexOf(QLatin1Char('('));
  if (open >= 0 && description.endsWith(QLatin1Char(')'))) {
    if (description.indexOf(QLatin1Char('*'), open) >= 0) return description;
    return description + QLatin1Char('(') + spaced + QLatin1Char(')');
  }
  return description + QStringLiteral(" (") + spaced + QLatin1Char(')');
}

QString QyQtFileFilter(const std::u16string& filter) {
  const QStringList parts = QString::fromStdU16String(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    filters << QyQtFilterEntry(parts[i], parts[i + 1]);
  }
  return filters.join(QStringLiteral(";;"));
}

std::u16string QyBrowseForFolder(const std::u16string& startFolder, const std::u16string& title, int /*flags*/,
                                 QWidget* owner) {
  QyPickRequest request;
  request.kind = QyPickKind::kFolder;
  request.startFolder = startFolder;
  request.title = title;
  // A chosen folder ends with a separator.
  std::u16string chosen = Picker()(owner, request);
  QyAddBackslash(chosen);
  return chosen;
}

std::u16string QyBrowseForFolderRemembered(const std::u16string& startFolder, const std::u16string& title,
                                           const std::u16string& section, const std::u16string& key, int flags,
                                           QWidget* owner) {
  const std::u16string chosen = QyBrowseForFolder(FolderStart(startFolder, section, key), title, flags, owner);
  if (!chosen.empty()) QyWriteProfileString(section.c_str(), key.c_str(), chosen.c_str());
  return chosen;
}

std::u16string QyFileDialogRemembered(int openFlag, const std::u16string& defaultExtension,
                                      const std::u16string& fileName, const std::u16string& filter,
                                      const std::u16string& title, const std::u16string& startFolder,
                                      const std::u16string& section, const std::u16string& key, int /*flags*/,
                                      QWidget* owner) {
  QyPickRequest request;
  request.kind = openFlag ? QyPickKind::kOpenFile : QyPickKind::kSaveFile;
  // Without a remembered folder "Mode" 0 asks for the classic form, which
  // takes the caller's start folder and proposed name as they are.
  request.classic = section.empty() && QyFileDialogMode() == 0;
  request.proposedName = fileName;
  if (request.classic) {
    request.startFolder = startFolder;
  } else {
    request.startFolder = startFolder.empty() ? FileStart(section, key) : startFolder;
    StartInProposedFolder(request);
  }
  request.filter = filter;
  request.title = title;
  request.defaultExtension = defaultExtension;
  const std::u16string chosen = Picker()(owner, request);
  if (!chosen.empty() && !section.empty()) {
    // The chosen file's folder, with its separator.
    std::u16string folder = QFileInfo(QString::fromStdU16String(chosen)).absolutePath().toStdU16String();
    QyAddBackslash(folder);
    QyWriteProfileString(section.c_str(), key.c_str(), folder.c_str());
  }
  return chosen;
}
