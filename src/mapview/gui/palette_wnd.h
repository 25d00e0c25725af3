// CPaletteWnd: the legend of the survey points, a small floating tool
// window over the main dialog listing the point patterns of a symbol set,
// each row its symbol in an 80-pixel box and its caption beside it. The
// window draws from its own copy of the set, taken when it was shown, keeps
// its placement in "PaletteWindow" and deletes itself when closed. Open
// windows are registered by the set's title.
#pragma once
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>
#include <string>

class RenderParams;

class CPaletteWnd : public QWidget {
 public:
  // The list filling the window: one row per point pattern, row i standing
  // for the pattern of index i; a press anywhere drags the window.
  class PalListBox : public QListWidget {
   public:
    static constexpr int kId = 1001;
    PalListBox(CPaletteWnd* owner, int rowHeight);
    int RowHeight() const { return rowHeight_; }

   protected:
    void mousePressEvent(QMouseEvent* event) override;

   private:
    CPaletteWnd* owner_;
    int rowHeight_;
  };

  explicit CPaletteWnd(QWidget* mainDialog);
  ~CPaletteWnd() override;

  // Shows the window for the set (closing an open one of the same title
  // first); false when it cannot be made.
  bool Show(RenderParams& symbols);
  RenderParams* Symbols() const { return symbols_.get(); }
  PalListBox* List() const { return list_; }
  // The row's picture: background, symbol and caption, as the list paints it.
  QImage RowImage(int row, int width) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Fill();
  void StorePlacement();

  std::unique_ptr<RenderParams> symbols_;
  QWidget* mainDialog_;
  PalListBox* list_ = nullptr;
  bool stored_ = false;
};

// True when the first window registered for the title is still open.
bool IsPaletteWindowOpen(const std::u16string& title);
// Closes the first window registered for the title, then forgets the title.
void ClosePaletteWindow(const std::u16string& title);
// The first window registered for the title when still open, else null.
CPaletteWnd* FindPaletteWindow(const std::u16string& title);
