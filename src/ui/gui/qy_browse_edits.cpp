#include "ui/gui/qy_browse_edits.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

#include "foundation/qy_folder.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_dialog_base_impl.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

bool QyBrowseEditAccepts(bool folderMode, const std::vector<std::u16string>& names) {
  if (names.empty()) return false;
  const bool folder = QyIsDirectory(names.front()) != 0;
  return folderMode ? folder : !folder;
}

int QyCollectDroppedFiles(const QMimeData* data, std::vector<std::u16string>& names) {
  if (!data || !data->hasUrls()) return 0;
  int appended = 0;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    names.push_back(url.toLocalFile().toStdU16String());
    ++appended;
  }
  return appended;
}

int QyGetDroppedFiles(QDropEvent* drop, std::vector<std::u16string>& list) {
  if (drop == nullptr) return 0;
  const int count = QyCollectDroppedFiles(drop->mimeData(), list);
  drop->acceptProposedAction();
  return count;
}

int QyBrowseEditDropTarget::IsAcceptable(const QMimeData* data) const {
  std::vector<std::u16string> names;
  QyCollectDroppedFiles(data, names);
  return QyBrowseEditAccepts(folderMode_, names) ? 1 : 0;
}

std::u16string QyBrowseProposedFileName(const std::u16string& text) {
  if (text.empty()) return text;
  // The file-name part: after the last separator of either kind, before the
  // last dot.
  const size_t slash = text.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? text : text.substr(slash + 1);
  const size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string::npos) name = name.substr(0, dot);
  size_t first = 0;
  while (first < name.size() && IsBlank(name[first])) ++first;
  return first == name.size() ? std::u16string() : text;
}

void QyRaiseBrowseEdit(QWidget* edit) {
  edit->raise();
  QWidget* parent = edit->parentWidget();
  for (int id : {1, 2, 57670, 3301, 3302, 3303}) {
    if (QWidget* item = plat::FindDlgItem(parent, id)) {
      item->raise();
      return;
    }
  }
}

QyBrowseEditBase::QyBrowseEditBase(QWidget* parent, bool folderMode)
    : QLineEdit(parent), folderMode_(folderMode), dropTarget_(folderMode) {
  setAcceptDrops(true);
}

bool QyBrowseEditBase::DropNames(const std::vector<std::u16string>& names) {
  if (!QyBrowseEditAccepts(folderMode_, names)) return false;
  plat::SetWindowText(this, QString::fromStdU16String(names.front()));
  return true;
}

bool QyBrowseEditBase::AttachCommon(int controlId, QWidget* parent) {
  if (!QyDialogBaseImpl::ReplaceItem(parent, controlId, this)) return false;
  QAction* browse = addAction(style()->standardIcon(folderMode_ ? QStyle::SP_DirOpenIcon : QStyle::SP_FileIcon),
                              QLineEdit::TrailingPosition);
  connect(browse, &QAction::triggered, this, [this] { OnBrowse(); });
  setAcceptDrops(true);
  QyRaiseBrowseEdit(this);
  return true;
}

void QyBrowseEditBase::dragEnterEvent(QDragEnterEvent* event) {
  if (dropTarget_.IsAcceptable(event->mimeData())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void QyBrowseEditBase::dragMoveEvent(QDragMoveEvent* event) {
  if (dropTarget_.IsAcceptable(event->mimeData())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void QyBrowseEditBase::dropEvent(QDropEvent* event) {
  std::vector<std::u16string> names;
  QyCollectDroppedFiles(event->mimeData(), names);
  if (dropTarget_.IsAcceptable(event->mimeData()) && DropNames(names)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

QyBrowseDirEdit::QyBrowseDirEdit(QWidget* parent) : QyBrowseEditBase(parent, true) {}

int QyBrowseDirEdit::Attach(int controlId, QWidget* parent, const char16_t* title, int option,
                            const char16_t* section, const char16_t* key) {
  option_ = option;
  if (!AttachCommon(controlId, parent)) return 0;
  section_ = section ? section : u"";
  key_ = key ? key : u"@FolderPath";
  title_ = title ? title : u"";
  return 1;
}

void QyBrowseDirEdit::OnBrowse() {
  const std::u16string text = this->text().toStdU16String();
  const std::u16string chosen = section_.empty() || key_.empty()
                                    ? QyBrowseForFolder(text, title_, 0, this)
                                    : QyBrowseForFolderRemembered(text, title_, section_, key_, 0, this);
  if (!chosen.empty()) plat::SetWindowText(this, QString::fromStdU16String(chosen));
}

QyBrowseFileEdit::QyBrowseFileEdit(QWidget* parent) : QyBrowseEditBase(parent, false) {}

int QyBrowseFileEdit::Attach(int controlId, QWidget* parent, const char16_t* filter, const char16_t* title,
                             const char16_t* defaultExtension, const char16_t* section, const char16_t* key) {
  if (!AttachCommon(controlId, parent)) return 0;
  section_ = section ? section : u"";
  key_ = key ? key : u"@FilePath";
  title_ = title ? title : u"";
  filter_ = filter ? filter : u"";
  defaultExtension_ = defaultExtension ? defaultExtension : u"";
  return 1;
}

void QyBrowseFileEdit::OnBrowse() {
  const std::u16string proposed = QyBrowseProposedFileName(text().toStdU16String());
  const std::u16string chosen = QyFileDialogRemembered(openFlag_, defaultExtension_, proposed, filter_, title_,
                                                       std::u16string(), section_, key_, 6, this);
  if (chosen.empty()) return;
  plat::SetWindowText(this, QString::fromStdU16String(chosen));
  setModified(true);
  Q_EMIT editingFinished();
}
