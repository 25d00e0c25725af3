// CHusenKanriDlg: "付箋紙の管理", the sticky-note manager. It lists the notes
// of the open project as thumbnails with their creation time; from it the
// user jumps to a note, deletes notes (one undo step), selects all or none,
// writes the chosen notes to a ".husen" exchange file and reads notes from
// one.
#pragma once
#include <QListWidget>

#include <string>
#include <vector>

#include "ui/gui/command_button.h"
#include "ui/gui/qy_dialog_base.h"

class MapCommandShell;
class MapCtrlView;
class OrvMgr;

class CHusenKanriDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1041;
  static constexpr int kList = 3501;
  static constexpr int kJump = 3301;
  static constexpr int kDelete = 3302;
  static constexpr int kSelectAll = 3303;
  static constexpr int kSelectNone = 3304;
  static constexpr int kExport = 3305;
  static constexpr int kImport = 3306;

  // The list of notes: one row per note, each row's value the note's
  // picture index; rows drawn with the thumbnail and the creation time.
  class HusenListBox {
   public:
    void Attach(QListWidget* list, OrvMgr* project);
    // Rebuilds the rows from the project.
    void Fill();
    const std::vector<int>& Rows() const { return rows_; }
    std::vector<int> SelectedRows() const;
    QListWidget* Widget() const { return list_; }

   private:
    QListWidget* list_ = nullptr;
    OrvMgr* project_ = nullptr;
    std::vector<int> rows_;
  };

  // The view is the one the jump moves and the changes redraw; the shell
  // asks, notices and marks the project changed.
  CHusenKanriDlg(OrvMgr* project, MapCtrlView* view, MapCommandShell* shell, QWidget* parent = nullptr);
  static void RegisterTemplate();

  // Finds the close button's picture ("cancel.png"); none: text only.
  CommandImageFinder findImage;

  HusenListBox& List() { return list_; }
  void UpdateButtons();
  void OnJump();
  void OnDelete();
  void OnSelectAll();
  void OnSelectNone();
  // The file dialogs, then the exchange with the path chosen.
  void OnExport();
  void OnImport();
  // The exchange with a path, as after its file dialog.
  void ExportTo(const std::u16string& path);
  void ImportFrom(const std::u16string& path);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;

 private:
  void AfterChange();

  OrvMgr* project_;
  MapCtrlView* view_;
  MapCommandShell* shell_;
  HusenListBox list_;
};
