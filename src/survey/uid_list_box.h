// UIDListBox: the plain state of the record list (control 1001 of the record
// pane). Rows carry no text: each row holds a record number of the survey
// layer; the row's colours follow the record's survey status and its text is
// the record's display text, both asked of the pane the list belongs to.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/plat_logfont_value.h"

class DbListWnd;

class UIDListBox {
 public:
  static constexpr int kColorSlots = 10;
  static constexpr int kDefaultItemHeight = 32;

  explicit UIDListBox(const DbListWnd* pane = nullptr);

  const DbListWnd* GetPane() const { return pane_; }

  // Colour slots 0 to 9 (colour references 0x00BBGGRR); other slots are
  // ignored (Get answers 0).
  void SetColor(int slot, uint32_t color);
  uint32_t GetColor(int slot) const;

  // The font the list draws with; the copy is kept to derive smaller fonts.
  void SetListFont(const plat::LOGFONTW& font);
  const plat::LOGFONTW& GetLogFont() const { return font_; }
  bool HasListFont() const { return hasFont_; }

  // The row height given to rows added from now on.
  void SetItemHeight(int height) { itemHeight_ = height; }
  int GetItemHeight() const { return itemHeight_; }
  int GetRowHeight(int row) const;

  // Rows.
  int AddRow(int record);
  void ResetContent();
  int GetCount() const { return static_cast<int>(rows_.size()); }
  // The record of the row, 0 outside the rows.
  int GetItemData(int row) const;
  // The selected row, -1 when none; a row outside the rows selects none.
  // As in a list box, a selected row out of view is scrolled into it.
  int GetCurSel() const { return selected_; }
  void SetCurSel(int row);
  // Tells how many rows the window shows at once (the widget installs it;
  // without it nothing scrolls).
  void SetVisibleRowCount(std::function<int()> rows) { visibleRows_ = std::move(rows); }
  int GetTopIndex() const { return top_; }
  void SetTopIndex(int row);

  // While redraw is off, changes do not ask the window to repaint.
  void SetRedraw(bool on);
  // Asks the window to repaint (the widget installs the request).
  void Invalidate() const;
  void SetRepaintRequest(std::function<void()> request) { repaint_ = std::move(request); }

  // What one row shows: its background, its text colour and its text.
  struct RowLook {
    uint32_t background = 0;
    uint32_t textColor = 0;
    std::u16string text;
  };
  // False without a survey layer in the pane or for a row outside the rows.
  bool DescribeRow(int row, bool selected, RowLook* look) const;

 private:
  const DbListWnd* pane_;
  uint32_t colors_[kColorSlots];
  plat::LogFontValue font_{};
  bool hasFont_ = false;
  int itemHeight_ = kDefaultItemHeight;
  std::vector<int> rows_;
  std::vector<int> heights_;
  int selected_ = -1;
  int top_ = 0;
  bool redraw_ = true;
  std::function<void()> repaint_;
  std::function<int()> visibleRows_;
};
