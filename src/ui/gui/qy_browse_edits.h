// The browse fields: a folder path (QyBrowseDirEdit) and a file path
// (QyBrowseFileEdit) with a browse button and dropping from the file
// manager. The folder field takes only a folder, the file field anything but
// a folder; the first dropped name decides.
#pragma once
#include <QLineEdit>

#include <string>
#include <vector>

class QDropEvent;
class QMimeData;

// Whether a drop of these names is taken: its first name is a folder in
// folder mode, anything but a folder otherwise.
bool QyBrowseEditAccepts(bool folderMode, const std::vector<std::u16string>& names);
// Appends the local file names a drag carries, in the file manager's order;
// answers how many were appended.
int QyCollectDroppedFiles(const QMimeData* data, std::vector<std::u16string>& names);
// Appends the full path of each local file dropped to the list, finishes
// the drop (taken as the proposed action) and answers the number appended.
int QyGetDroppedFiles(QDropEvent* drop, std::vector<std::u16string>& list);

// What a browse field asks of a drag from the file manager: 1 when its first
// file is of the kind the field takes, else 0 (no files at all included).
class QyBrowseEditDropTarget {
 public:
  explicit QyBrowseEditDropTarget(bool folderMode) : folderMode_(folderMode) {}
  int IsAcceptable(const QMimeData* data) const;

 private:
  bool folderMode_;
};
// The file name a file field proposes to its dialog for its text: the text,
// or empty when its file-name part is blank (a text naming only a folder).
std::u16string QyBrowseProposedFileName(const std::u16string& text);
// Puts the browse field at the top of its parent's stacking, then the first
// of the items 1, 2, 57670, 3301, 3302 and 3303 that exists.
void QyRaiseBrowseEdit(QWidget* edit);

class QyBrowseEditBase : public QLineEdit {
 public:
  QyBrowseEditBase(QWidget* parent, bool folderMode);
  bool FolderMode() const { return folderMode_; }
  // A drop of these names: the first becomes the text when it is of the kind
  // the field takes. True when taken.
  bool DropNames(const std::vector<std::u16string>& names);
  virtual void OnBrowse() = 0;

 protected:
  bool AttachCommon(int controlId, QWidget* parent);
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool folderMode_;
  QyBrowseEditDropTarget dropTarget_;
};

class QyBrowseDirEdit : public QyBrowseEditBase {
 public:
  explicit QyBrowseDirEdit(QWidget* parent = nullptr);
  // 1 on success, 0 without such an item. A null section means empty, a null
  // key "@FolderPath"; the option is kept and not read.
  int Attach(int controlId, QWidget* parent, const char16_t* title, int option, const char16_t* section,
             const char16_t* key);
  void OnBrowse() override;
  const std::u16string& Section() const { return section_; }
  const std::u16string& Key() const { return key_; }

 private:
  std::u16string title_, section_, key_ = u"@FolderPath";
  int option_ = 0;
};

class QyBrowseFileEdit : public QyBrowseEditBase {
 public:
  explicit QyBrowseFileEdit(QWidget* parent = nullptr);
  int Attach(int controlId, QWidget* parent, const char16_t* filter, const char16_t* title,
             const char16_t* defaultExtension, const char16_t* section, const char16_t* key);
  void OnBrowse() override;
  void SetOpenFlag(int openFlag) { openFlag_ = openFlag; }
  int OpenFlag() const { return openFlag_; }
  const std::u16string& Section() const { return section_; }
  const std::u16string& Key() const { return key_; }

 private:
  int openFlag_ = 1;
  std::u16string filter_, title_, defaultExtension_, section_, key_ = u"@FilePath";
};
