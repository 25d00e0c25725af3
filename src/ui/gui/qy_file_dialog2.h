// QyFileDialog2: the file dialog of the program's open and save boxes (Qt's
// own dialog, not the desktop's, so that it behaves alike everywhere). In
// save boxes a new file type changes the name's extension and a selected
// file picks its type; the type of the proposed name comes first in the
// list. Open boxes can take several files. The classic form (the setting
// "FileDialog"/"Mode" 0) cleans the proposed name (a doubled separator in
// its folder made one) and lists the type whose pattern extension equals
// the name's first in open boxes too.
#pragma once
#include <QString>

#include <string>
#include <vector>

class QFileDialog;
class QWidget;

class QyFileDialog2 {
 public:
  // filter: "Text (*.txt)|*.txt|All (*.*)|*.*||"; proposedName may hold a folder.
  QyFileDialog2(bool open, const std::u16string& defaultExtension, const std::u16string& proposedName,
                const std::u16string& filter, QWidget* parent, const std::u16string& startFolder = {},
                const std::u16string& title = {}, bool classic = false);
  ~QyFileDialog2();
  QyFileDialog2(const QyFileDialog2&) = delete;
  QyFileDialog2& operator=(const QyFileDialog2&) = delete;

  // 1 for OK, 2 for Cancel.
  int DoModal();
  // Open boxes only (0 for save boxes, nothing shown): several files.
  int RunMultiSelect();
  // Open boxes: appends the chosen paths and answers their count (0 for save).
  int GetPathNames(std::vector<std::u16string>& paths) const;
  // The chosen path (the first of several).
  std::u16string GetPathName() const;
  const std::u16string& Folder() const { return folder_; }

  // Save boxes: the name takes the extension of the selected type (the
  // pattern's text from its first "." up to ";"); 1 when a name was there.
  int ApplyTypeExtension();
  // Save boxes: selects the first type whose patterns hold the name's
  // extension; its 1-based index, 0 when none (or no extension), -1 for open
  // boxes or without a name. Empty: the name in the name box.
  int SelectTypeForName(const std::u16string& name = {});

  // The filter pairs as the dialog lists them (the proposed name's type first).
  const std::vector<std::pair<std::u16string, std::u16string>>& Types() const { return types_; }
  int TypeIndex() const { return typeIndex_; }
  QFileDialog* Dialog() const { return dialog_; }

 private:
  QString NameInBox() const;
  void SetNameInBox(const QString& name);

  bool open_;
  std::u16string defaultExtension_;
  std::vector<std::pair<std::u16string, std::u16string>> types_;
  int typeIndex_ = 1;
  bool changing_ = false;
  QFileDialog* dialog_;
  std::u16string folder_;
};
