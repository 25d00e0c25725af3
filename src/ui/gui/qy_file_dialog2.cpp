/*
 * Wraps Qt's own file dialog for opening one or several files or saving one, and keeps a save
 * box's file name and type in step. The constructor splits the filter into types, may move the
 * proposed name's type to the front, and connects two signals: choosing a type rewrites the name's
 * extension, and a new current file selects its type. The changing_ flag stops one from setting
 * off the other. typeIndex_ is 1-based over types_, whose order must match the dialog's name
 * filters. Run the dialog first, then ask for the paths.
 */
#include "ui/gui/qy_file_dialog2.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "ui/gui/qy_file_dialogs.h"

namespace {

std::vector<std::pair<std::u16string, std::u16string>> FilterPairs(const std::u16string& filter) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  const QStringList parts = QString::fromStdU16String(filter).split(QLatin1Char('|'));
  // "Text|*.txt|All|*.*||" gives two pairs: the empty name after the second ends the list. A last
  // name without a pattern is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    pairs.emplace_back(parts[i].toStdU16String(), parts[i + 1].toStdU16String());
  }
  return pairs;
}

QString QtFilter(const std::pair<std::u16string, std::u16string>& type) {
  return QyQtFilterEntry(QString::fromStdU16String(type.first), QString::fromStdU16String(type.second));
}

// The extension of a pattern: from its first "." up to ";" (the rest when none).
QString PatternExtension(const std::u16string& pattern) {
  const QString p = QString::fromStdU16String(pattern);
  // "*.jpg;*.jpeg" gives ".jpg", "*.tar.gz" gives ".tar.gz", and "*.*" gives ".*", which
  // ApplyTypeExtension recognises by its star.
  const qsizetype dot = p.indexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  const qsizetype end = p.indexOf(QLatin1Char(';'), dot);
  return p.mid(dot, end < 0 ? -1 : end - dot);
}

// The classic form's cleaning of a proposed name: a doubled separator in
// the folder part becomes one.
std::u16string CleanProposedName(const std::u16string& name) {
  const size_t cut = name.find_last_of(u"/\\");
  if (cut == std::u16string::npos) return name;
  std::u16string folder = name.substr(0, cut + 1);
  // Running from the end down to index 1 keeps folder[i - 1] in range, and an erase does not shift
  // characters still to be visited. "a//b///c.txt" becomes "a/b/c.txt"; a slash next to a
  // backslash stays.
  for (size_t i = folder.size(); i-- > 1;)
    if ((folder[i] == u'/' || folder[i] == u'\\') && folder[i - 1] == folder[i]) folder.erase(i, 1);
  return folder + name.substr(cut + 1);
}

// Whether one of the pattern's extensions (each piece from a "." up to the
// next ";") equals the extension, ignoring case.
bool PatternHoldsExtension(const std::u16string& pattern, const QString& extension) {
  const QString p = QString::fromStdU16String(pattern);
  // Whole extensions are compared, so ".htm" does not match "*.html". Later dots of a piece count
  // too: "*.tar.gz" holds both ".tar.gz" and ".gz".
  for (qsizetype dot = p.indexOf(QLatin1Char('.')); dot >= 0; dot = p.indexOf(QLatin1Char('.'), dot + 1)) {
    const qsizetype end = p.indexOf(QLatin1Char(';'), dot);
    if (p.mid(dot, end < 0 ? -1 : end - dot).compare(extension, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

QyFileDialog2::QyFileDialog2(bool open, const std::u16string& defaultExtension, const std::u16string& proposedName,
                             const std::u16string& filter, QWidget* parent, const std::u16string& startFolder,
                             const std::u16string& title, bool classic)
    : open_(open), defaultExtension_(defaultExtension), types_(FilterPairs(filter)), dialog_(new QFileDialog(parent)) {
  dialog_->setObjectName("QyFileDialog2");
  // The name box is found by its object name among the dialog's child widgets, which works only
  // with the dialog that Qt draws itself.
  dialog_->setOption(QFileDialog::DontUseNativeDialog);
  dialog_->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog_->setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!title.empty()) dialog_->setWindowTitle(QString::fromStdU16String(title));
  const std::u16string name = classic ? CleanProposedName(proposedName) : proposedName;
  const QFileInfo proposed(QString::fromStdU16String(name));
  // Save boxes list the proposed name's type first (the classic form open
  // boxes too, by an equal extension).
  const QString extension = proposed.suffix().isEmpty() ? QString() : "." + proposed.suffix();
  if ((classic || !open) && !extension.isEmpty()) {
    // The move has to happen before the filters are built from types_, or the indexes of the two
    // lists would differ. The classic form compares whole extensions; the other accepts part of
    // one, so "a.htm" also finds "*.html".
    for (size_t i = 0; i < types_.size(); ++i)
      if (classic ? PatternHoldsExtension(types_[i].second, extension)
                  : QString::fromStdU16String(types_[i].second).contains(extension, Qt::CaseInsensitive)) {
        if (i == 0) break;
        auto type = types_[i];
        types_.erase(types_.begin() + static_cast<long>(i));
        types_.insert(types_.begin(), type);
        break;
      }
  }
  QStringList filters;
  for (const auto& type : types_) filters << QtFilter(type);
  if (!filters.isEmpty()) dialog_->setNameFilters(filters);
  QString folder = QString::fromStdU16String(startFolder);
  // The classic form starts in the proposed name's folder when given none.
  if (classic && folder.isEmpty() && name.find_first_of(u"/\\") != std::u16string::npos)
    folder = proposed.absolutePath();
  // The folder is set first because selectFile gets only the bare name. An open box preselects it
  // only if the proposed file exists.
  if (!folder.isEmpty()) dialog_->setDirectory(folder);
  if (!proposed.fileName().isEmpty() && (!open || proposed.isFile())) dialog_->selectFile(proposed.fileName());
  if (!open) {
    QObject::connect(dialog_, &QFileDialog::filterSelected, dialog_, [this](const QString&) {
      if (changing_) return;
      const qsizetype index = dialog_->nameFilters().indexOf(dialog_->selectedNameFilter());
      if (index >= 0) typeIndex_ = static_cast<int>(index) + 1;
      ApplyTypeExtension();
    });
    QObject::connect(dialog_, &QFileDialog::currentChanged, dialog_, [this](const QString& path) {
      // Moving onto a folder must not change the type, even when the folder's name contains a dot.
      if (changing_ || QFileInfo(path).isDir()) return;
      SelectTypeForName(QFileInfo(path).fileName().toStdU16String());
    });
  }
}

QyFileDialog2::~QyFileDialog2() { delete dialog_; }

QString QyFileDialog2::NameInBox() const {
  // An absent edit reads as an empty name, which makes ApplyTypeExtension stop early.
  auto* edit = dialog_->findChild<QLineEdit*>("fileNameEdit");
  return edit != nullptr ? edit->text() : QString();
}

void QyFileDialog2::SetNameInBox(const QString& name) {
  if (auto* edit = dialog_->findChild<QLineEdit*>("fileNameEdit")) edit->setText(name);
}

// Gives the name in a save box the extension of the chosen type: with "*.csv;*.tsv" chosen,
// "plan.txt" and "plan" both become "plan.csv". Returns 0 when there is no name or no valid type,
// and 1 otherwise, even if a wildcard type leaves the name alone.
int QyFileDialog2::ApplyTypeExtension() {
  if (open_) return 0;
  QString name = NameInBox();
  if (name.isEmpty() || typeIndex_ < 1 || typeIndex_ > static_cast<int>(types_.size())) return 0;
  const QString extension = PatternExtension(types_[typeIndex_ - 1].second);
  if (extension.isEmpty() || extension.contains(QLatin1Char('*'))) return 1;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  name = (dot < 0 ? name : name.left(dot)) + extension;
  // Setting the text may make the dialog report a new current file; the flag keeps that from
  // selecting a type again.
  changing_ = true;
  SetNameInBox(name);
  changing_ = false;
  return 1;
}

// Returns -1 for an open box or an empty name, 0 when the name has no suffix or no type holds it,
// and otherwise the 1-based index of the first type that does.
int QyFileDialog2::SelectTypeForName(const std::u16string& given) {
  if (open_) return -1;
  const QString name = given.empty() ? NameInBox() : QString::fromStdU16String(given);
  if (name.isEmpty()) return -1;
  const QString suffix = QFileInfo(name).suffix();
  if (suffix.isEmpty()) return 0;
  for (size_t i = 0; i < types_.size(); ++i) {
    if (!QString::fromStdU16String(types_[i].second).contains("." + suffix, Qt::CaseInsensitive)) continue;
    const int index = static_cast<int>(i) + 1;
    // The dialog is touched only when the type really changes.
    if (index != typeIndex_) {
      typeIndex_ = index;
      changing_ = true;
      dialog_->selectNameFilter(dialog_->nameFilters().value(static_cast<qsizetype>(i)));
      changing_ = false;
    }
    return index;
  }
  return 0;
}

int QyFileDialog2::DoModal() {
  // 1 and 2 are the values of IDOK and IDCANCEL.
  const int result = dialog_->exec() == QDialog::Accepted ? 1 : 2;
  const QStringList chosen = dialog_->selectedFiles();
  folder_ = chosen.isEmpty() ? std::u16string() : QFileInfo(chosen.first()).absolutePath().toStdU16String();
  return result;
}

int QyFileDialog2::RunMultiSelect() {
  // A save box returns 0 without being shown.
  if (!open_) return 0;
  dialog_->setFileMode(QFileDialog::ExistingFiles);
  return DoModal();
}

int QyFileDialog2::GetPathNames(std::vector<std::u16string>& paths) const {
  if (!open_) return 0;
  // Paths are appended to what the vector already holds, and the result is its total size.
  // Separators are the platform's here, while GetPathName keeps Qt's forward slashes.
  for (const QString& path : dialog_->selectedFiles())
    if (!path.isEmpty()) paths.push_back(QDir::toNativeSeparators(path).toStdU16String());
  return static_cast<int>(paths.size());
}

std::u16string QyFileDialog2::GetPathName() const {
  const QStringList chosen = dialog_->selectedFiles();
  if (chosen.isEmpty()) return {};
  QString path = chosen.first();
  // The default extension is given without its dot: "report" with "txt" becomes "report.txt". A
  // name that has a suffix is left as it is.
  if (!open_ && QFileInfo(path).suffix().isEmpty() && !defaultExtension_.empty())
    path += "." + QString::fromStdU16String(defaultExtension_);
  return path.toStdU16String();
}
