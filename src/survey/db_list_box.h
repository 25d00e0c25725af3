// DBListBox: the plain state of the field list (control 1002 of the record
// pane) and of the pinned-field list (control 1003). Rows carry row codes
// (field_groups.h) instead of texts; what a row shows is worked out from the
// pane's field groups and the edit row of the survey layer's point table.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/plat_logfont_value.h"

class DbListWnd;
class OrvDb;
struct FieldGroup;

class DBListBox {
 public:
  static constexpr int kColorSlots = 20;
  static constexpr int kDefaultLabelWidth = 25;
  static constexpr int kDefaultRowHeight = 28;

  explicit DBListBox(const DbListWnd* pane = nullptr, int pinnedList = 0);

  const DbListWnd* GetPane() const { return pane_; }

  // Settings of the list: minimum label width in percent of the row, row
  // height at 96 dpi, the sticky group header (always off in the pinned list).
  void SetLabelWidth(int percent) { labelWidth_ = percent; }
  int GetLabelWidth() const { return labelWidth_; }
  void SetRowHeightSetting(int height) { rowHeight_ = height; }
  int GetRowHeightSetting() const { return rowHeight_; }
  void SetStickyHeader(int on) { stickyHeader_ = pinned_ ? 0 : on; }
  int GetStickyHeader() const { return stickyHeader_; }
  void SetPinnedList(int on);
  int IsPinnedList() const { return pinned_; }

  // Colour slots 0 to 19; other slots are ignored (Get answers 0).
  void SetColor(int slot, uint32_t color);
  uint32_t GetColor(int slot) const;

  // The list font; the widget derives the underlined font from it.
  void SetListFont(const plat::LOGFONTW& font);
  const plat::LOGFONTW& GetLogFont() const { return font_; }
  bool HasListFont() const { return hasFont_; }

  // What the field check script decided: 0 disabled, 1 enabled; a mark
  // colour, -1 for none.
  void SetFieldEnabled(int field, int enabled) { fieldStates_[field] = enabled; }
  void SetFieldMark(int field, int32_t color) { fieldMarks_[field] = color; }
  void ClearFieldStates();
  // 1 unless the field states hold 0 or less for the field.
  int IsFieldEnabled(int field) const;
  // The field's mark colour, -1 for none.
  int32_t GetFieldMark(int field) const;

  // Rows. A code divisible by 100 is also recorded as a header row.
  int AddRow(int code);
  void ResetContent();
  int GetCount() const { return static_cast<int>(codes_.size()); }
  // The row's code, 0 outside the rows.
  int GetRowCode(int row) const;
  const std::vector<int>& GetHeaderRows() const { return headerRows_; }
  int GetCurSel() const { return selected_; }
  void SetCurSel(int row);
  int GetTopIndex() const { return top_; }
  void SetTopIndex(int row);
  // The row's height in pixels at the screen DPI (0 for a row of a closed
  // group and outside the rows).
  int GetRowHeight(int row) const;
  // The sum of all row heights.
  int GetTotalHeight() const;

  // While redraw is off, changes do not ask the window to repaint.
  void SetRedraw(bool on);
  void Invalidate() const;
  void SetRepaintRequest(std::function<void()> request) { repaint_ = std::move(request); }

  // The text last drawn in each row, shown as the row's tooltip.
  void SetRowTooltip(int row, const std::u16string& text) const { tooltips_[row] = text; }
  std::u16string GetRowTooltip(int row) const;

  enum Align { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };

  // What one row shows.
  struct RowLook {
    bool header = false;
    uint32_t background = 0;
    uint32_t valueColor = 0;
    std::u16string label;
    std::u16string value;
    int align = kAlignLeft;
    bool endEllipsis = true;
    bool underlined = false;    // the label of a member, the value of a header, with the required mark
    bool hasSwatch = false;
    uint32_t swatch = 0;
    bool inputBox = false;      // the value box of an input field
    bool check = false;
    // The companion field: its own text, swatch and check mark.
    bool hasCompanion = false;
    bool vdiv = false;          // companion above the field (else left of it)
    std::u16string companionValue;
    bool companionHasSwatch = false;
    uint32_t companionSwatch = 0;
    bool companionCheck = false;
    std::u16string marker;      // ">>" closed, "<<" open and collapsible (header rows)
  };
  // asHeader draws a member row as its group's header (the sticky header).
  // False without a survey layer in the pane or for a row outside the rows.
  bool DescribeRow(int row, bool asHeader, RowLook* look) const;
  // The tooltip text of a row as drawn: label and value joined by a blank.
  static std::u16string TooltipOf(const RowLook& look);

 private:
  int HeightOfCode(int code) const;

  const DbListWnd* pane_;
  int pinned_ = 0;
  int labelWidth_ = kDefaultLabelWidth;
  int rowHeight_ = kDefaultRowHeight;
  int stickyHeader_ = 0;
  uint32_t colors_[kColorSlots];
  plat::LogFontValue font_{};
  bool hasFont_ = false;
  std::map<int, int> fieldStates_;
  std::map<int, int32_t> fieldMarks_;
  std::vector<int> codes_;
  std::vector<int> headerRows_;
  mutable std::map<int, std::u16string> tooltips_;
  int selected_ = -1;
  int top_ = 0;
  bool redraw_ = true;
  std::function<void()> repaint_;
};
