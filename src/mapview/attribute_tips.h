// The attribute tips' texts and window settings: the HTML of a sketch
// element, the block of one object in a tip of several objects, the default
// templates of a table, the scale limits and the tip window's look read
// from the parameters of the object's table (or the project). The view's
// hover handling (map_view_tips.cpp) puts them together and hands the result
// to its tip window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mapview/tip_template.h"

class OrvBase;
class OrvDb;
class OrvLayer;

// The tip window as the view drives it (the HTML tooltip of the window).
class MapTipWindow {
 public:
  // The look of the window, in screen pixels and colour references.
  struct Look {
    int roundedX = 16, roundedY = 16;
    int marginX = 12, marginY = 12;
    int anchorW = 12, anchorH = 16, anchorM = 16;
    int anchorX = 0, anchorY = 0;
    uint32_t background = 0;
    uint32_t border = 0;
    int effect = 0;
    int fadeIn = 0, fadeOut = 0;
    int transparency = 0;
  };
  virtual ~MapTipWindow() = default;
  // Shows the text at a screen point; false when the point lies on no screen.
  virtual bool ShowAt(int x, int y, const std::u16string& html) = 0;
  // Hides the tip, deletes its temporary files and clears its text.
  virtual void HideTip() = 0;
  virtual bool IsShowing() const = 0;
  virtual void SetLook(const Look& look) = 0;
  // An empty style sheet also resets the base font.
  virtual void SetStyleSheet(const std::u16string& css) = 0;
  virtual void SetBaseFont(const std::u16string& face, int points, int flags, uint32_t colour) = 0;
  virtual void SetDpi(int dpi) = 0;
  // The files of the tip, deleted when it hides or gets new ones.
  virtual void SetTempFiles(const std::vector<std::u16string>& files) = 0;
  virtual void SetAutoHide(bool on) = 0;
  virtual bool AutoHide() const = 0;
  virtual void SetItem(const TipHitItem& item) = 0;
  virtual TipHitItem Item() const = 0;
  // Whether a screen point lies inside the tip window.
  virtual bool Contains(int x, int y) const = 0;
};

// The text of a sketch element: the name and "</br>", then the description,
// or else a table of its properties; empty when all three are empty.
std::u16string SketchElementTipHtml(const std::u16string& name, const std::u16string& description,
                                    const std::vector<std::pair<std::u16string, std::u16string>>& properties);

// True when the text holds "<html", "<table" or "<font" (case as written).
bool IsHtmlTipText(const std::u16string& text);

// -1 when the owner's "AttrTipMinScaleDenomi" or "AttrTipMaxScaleDenomi"
// forbids a tip at the scale denominator, else 0.
int TipScaleLimit(const OrvBase* owner, double scaleDenominator);

// The default template of a table: the table form (name and value cells,
// border 1) or the HTML form (value cells only, border 0).
std::u16string DefaultTipTemplate(OrvDb* table, bool tableForm);

// The window's look from the owner's parameters at the screen DPI.
MapTipWindow::Look ReadTipLook(const OrvBase* owner, int dpi, bool tableForm, uint32_t tooltipBack,
                               uint32_t tooltipText);

// The size an image of width x height gets in a tip whose longest side is
// at most the limit: the width becomes the limit and the height follows,
// and when that height still exceeds the limit the height becomes it and
// the width follows (integer arithmetic). Unchanged when neither side
// exceeds the limit or the limit is not above 0.
void TipImageReducedSize(int limit, int* width, int* height);
// Scales every image file that exceeds the owner's "AttrTipMaxImageSize"
// (48 px at 96 DPI) down to that size (smooth resampling) and saves it over
// itself; the number of files scaled.
int ReduceTipImages(const OrvBase* owner, int dpi, const std::vector<std::u16string>& files);

// The link kind of a value cell: 0 plain text, 1 a file, 2 a web address, 3
// a BLOB's stored link.
int TipLinkKind(bool relation, const std::u16string& raw, const std::u16string& link);

// Extracts a BLOB cell's first file for a tip image; empty when none.
using TipBlobImageFn = std::function<std::u16string(OrvDb* table, int field, int32_t record)>;

// The block of one object in a tip of several objects: the layer's title,
// then a table of the fields marked for tips.
std::u16string MultiObjectTipBlock(const std::u16string& layerTitle, OrvDb* table, int32_t record,
                                   TipBlobImageFn blobImage);

// Joins the pieces of a tip of several objects.
std::u16string JoinTipPieces(const std::vector<std::u16string>& pieces);
