// CSymbolListDlg ("ストックシンボル"): picks one point symbol out of a symbol
// set shown as a list of icons. Codes below 10000 are sketch symbols, those
// from 10000 up stamps; the dialog lists one of the two groups. The size
// radios (小, 中, 大) choose once, twice or four times the base icon size.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/gui/command_button.h"
#include "ui/gui/qy_dialog_base.h"

class CImageList;
class QImage;
class QListWidget;
class RenderParams;

class CSymbolListDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1015;
  static constexpr int kListId = 3501;
  static constexpr int kSmallId = 3401;
  static constexpr int kMiddleId = 3402;
  static constexpr int kLargeId = 3403;
  static constexpr int kStampCodes = 10000;

  explicit CSymbolListDlg(QWidget* parent = nullptr);
  ~CSymbolListDlg() override;

  // Takes the set; with a filter of 0 or more, patterns of another pattern
  // kind and empty entries are removed from it.
  void SetSymbolList(RenderParams* symbols, int kindFilter);

  int kind = 0;
  int baseIconSize = 24;
  uint32_t listBackground = 0;
  std::u16string title;
  int selectedCode = 0;
  int selectedIndex = -1;
  int sizeRadio = 1;
  int showSizeRadios = 0;
  // Finds the pictures of OK and Cancel ("ok.png", "cancel.png"); none: text only.
  CommandImageFinder findImage;

  // The icon size the list shows now.
  int IconSize() const;
  QListWidget* List() const;
  RenderParams* Symbols() const { return symbols_.get(); }
  static void RegisterTemplate();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnOK() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnSizeRadio();
  void FillList();
  // Thumbnail index of the image list at the side; null when there is none.
  QImage Thumbnail(int index, int side) const;
  // The row of the pattern whose code range holds the code, -1 for none.
  int FindSymbolIndex(int code) const;
  bool InKindRange(int code) const { return kind <= 0 ? code < kStampCodes : code >= kStampCodes; }

  std::unique_ptr<RenderParams> symbols_;
  // The set's point-pattern thumbnails at the chosen size, one per pattern.
  std::unique_ptr<CImageList> images_;
  bool filled_ = false;
};

// A copy of the point patterns of a symbol set (the caller owns it).
RenderParams* CloneSymbolSet(RenderParams& symbols);

// The stamp chooser: the dialog titled "スタンプ" over a copy of the palette,
// listing its stamps (codes from 10000 up) as 64-pixel icons on light green,
// the size choice fixed at the first (radios hidden). True on OK, with the
// chosen class code (0 when none was selected) and size choice.
bool ChooseStampSymbol(QWidget* parent, RenderParams& palette, const CommandImageFinder& findImage, int* code,
                       int* sizeChoice);
