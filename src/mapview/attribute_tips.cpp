/*
 * Builds the HTML of attribute tips and reads the settings that govern them from the parameters of
 * an owner or table. MultiObjectTipBlock turns one record into a titled table, taking each cell
 * through its display text, the choice of a link and the escaping, and JoinTipPieces strings such
 * blocks together. DefaultTipTemplate writes @{name} placeholders where the block writes values.
 * The functions share no state between calls, but ReduceTipImages overwrites image files on disk.
 */
#include "mapview/attribute_tips.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "core/orv_base.h"
#include "platform/plat_fs.h"
#include "raster/orv_image.h"

namespace {

// Both lengths are counted in char16_t units.
constexpr size_t kRawCellLength = 256;
constexpr size_t kDisplayLength = 10000;
constexpr char16_t kTable1[] = u"<table border=\"1\" cellpadding=\"3\">";
constexpr char16_t kTable0[] = u"<table border=\"0\" cellpadding=\"3\">";

bool Contains(const std::u16string& text, std::u16string_view part) { return text.find(part) != std::u16string::npos; }

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  // The size test turns the prefix match into a match of the whole text.
  return a.size() == b.size() && MatchPrefixNoCase(a, b) == static_cast<int>(b.size());
}

bool IsNameField(const char16_t* name) {
  // The null test must come first, because a string view cannot be made from a null pointer.
  return name != nullptr && (EqualNoCase(name, u"Name") || EqualNoCase(name, u"名前") || EqualNoCase(name, u"名称"));
}

// Only the default is scaled: 12 pixels become 18 at 144 DPI, while a parameter set by the owner
// is used as it stands at every DPI.
int Scaled(const OrvBase* owner, const char16_t* key, int pixels96, int dpi) {
  const int fallback = static_cast<int>(std::lround(pixels96 * dpi / 96.0));
  return owner != nullptr ? owner->GetParamInt(key, fallback) : fallback;
}

// The second comma-separated field of a text, or the whole text.
std::u16string LinkOfRaw(const std::u16string& raw) {
  // The text Photo,"a.jpg",x gives a.jpg. A comma inside quotes still ends the field, and quotes
  // come off only as a pair. Text without a comma is returned unchanged, quotes included.
  const size_t comma = raw.find(u',');
  if (comma == std::u16string::npos) return raw;
  const size_t next = raw.find(u',', comma + 1);
  std::u16string link = raw.substr(comma + 1, next == std::u16string::npos ? std::u16string::npos : next - comma - 1);
  if (link.size() >= 2 && link.front() == u'"' && link.back() == u'"') link = link.substr(1, link.size() - 2);
  return link;
}

std::u16string Trim(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u" \t\r\n");
  if (first == std::u16string::npos) return {};
  const size_t last = text.find_last_not_of(u" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool FileExists(const std::u16string& path) { return !path.empty() && plat::PathExists(path); }

}  // namespace

std::u16string SketchElementTipHtml(const std::u16string& name, const std::u16string& description,
                                    const std::vector<std::pair<std::u16string, std::u16string>>& properties) {
  if (name.empty() && description.empty() && properties.empty()) return {};
  std::u16string html;
  // The description is HTML by its format; names and properties are text.
  if (!name.empty()) html += TipHtmlEscaped(name) + u"</br>";
  if (!description.empty()) {
    html += description;
  } else if (!properties.empty()) {
    html += kTable1;
    for (const auto& [key, value] : properties)
      html += u"<tr><td>" + TipHtmlEscaped(key) + u"</td><td>" + TipHtmlEscaped(value) + u"</td></tr>";
    html += u"</table>";
  }
  return html;
}

bool IsHtmlTipText(const std::u16string& text) {
  return Contains(text, u"<html") || Contains(text, u"<table") || Contains(text, u"<font");
}

int TipScaleLimit(const OrvBase* owner, double scale) {
  if (owner == nullptr) return 0;
  const double minimum = owner->GetParamDouble(u"AttrTipMinScaleDenomi", 0);
  const double maximum = owner->GetParamDouble(u"AttrTipMaxScaleDenomi", 0);
  // These are scale denominators, so the minimum scale bounds the number from above: a minimum of
  // 50000 refuses a tip at 100000, and a maximum of 1000 refuses one at 500. Equal values pass,
  // and 0 means no limit.
  if (minimum > 0 && minimum < scale) return -1;
  if (maximum > 0 && maximum > scale) return -1;
  return 0;
}

void TipImageReducedSize(int limit, int* width, int* height) {
  if (limit <= 0 || (*width <= limit && *height <= limit) || *width <= 0 || *height <= 0) return;
  // The wider type keeps the products below from overflowing int. With a limit of 48, 200 x 100
  // becomes 48 x 24. For 100 x 200 the first try gives a height of 96, so the height is set to 48
  // and the width to 24. A side that would round down to 0, as with 1000 x 5, is kept at 1.
  const long long w = *width, h = *height;
  long long newWidth = limit, newHeight = h * limit / w;
  if (newHeight > limit) {
    newHeight = limit;
    newWidth = w * limit / h;
  }
  *width = static_cast<int>(std::max(1LL, newWidth));
  *height = static_cast<int>(std::max(1LL, newHeight));
}

int ReduceTipImages(const OrvBase* owner, int dpi, const std::vector<std::u16string>& files) {
  constexpr int kSmoothResize = 1;
  const int limit = Scaled(owner, u"AttrTipMaxImageSize", 48, dpi);
  int reduced = 0;
  for (const std::u16string& file : files) {
    OrvImage image;
    int code = 0;
    // A file that cannot be opened as an image is passed over and not counted.
    if (image.OpenFile(file, &code, nullptr) <= 0) continue;
    int width = image.GetWidth(), height = image.GetHeight();
    TipImageReducedSize(limit, &width, &height);
    // An image that already fits is not written again.
    if (width == image.GetWidth() && height == image.GetHeight()) continue;
    // Owned here, and freed whether or not the save succeeds.
    std::unique_ptr<OrvImage> smaller(image.Resize(width, height, kSmoothResize, nullptr));
    if (smaller && smaller->SaveFile(file, &code, nullptr) > 0) ++reduced;
  }
  return reduced;
}

std::u16string DefaultTipTemplate(OrvDb* table, bool tableForm) {
  std::u16string html = tableForm ? kTable1 : kTable0;
  for (int f = 0; f < table->GetFieldCount(); ++f) {
    const OrvDbField* field = table->GetField(f);
    // Only fields marked for display that pass access level 0 get a row, and the names below are
    // placeholders to be filled in for each record.
    if (field == nullptr || !field->Qdisp || !field->MeetsAccessLevel(0)) continue;
    const std::u16string name = table->GetFieldName(f);
    html += u"<tr>";
    if (tableForm) html += u"<td>" + name + u"</td>";
    // Bit 1 of Align wins when both bits are set.
    html += (field->Align & 1) ? u"<td align=\"center\">" : (field->Align & 2) ? u"<td align=\"right\">" : u"<td>";
    if (field->DispFlags & kOrvDispRelation) html += u"<a rel=@{" + name + u"}>@{" + name + u"}</a></td>";
    else html += u"@{" + name + u"}</td>";
    html += u"</tr>";
  }
  return html + u"</table>";
}

MapTipWindow::Look ReadTipLook(const OrvBase* owner, int dpi, bool tableForm, uint32_t tooltipBack,
                               uint32_t tooltipText) {
  MapTipWindow::Look look;
  look.roundedX = Scaled(owner, u"AttrTipRoundedX", 16, dpi);
  look.roundedY = Scaled(owner, u"AttrTipRoundedY", 16, dpi);
  look.marginX = Scaled(owner, u"AttrTipMarginX", 12, dpi);
  look.marginY = Scaled(owner, u"AttrTipMarginY", 12, dpi);
  look.anchorW = Scaled(owner, u"AttrTipAnchorW", 12, dpi);
  look.anchorH = Scaled(owner, u"AttrTipAnchorH", 16, dpi);
  look.anchorM = Scaled(owner, u"AttrTipAnchorM", 16, dpi);
  // The anchor offsets are not scaled by the DPI, unlike the sizes above. A null owner gives the
  // defaults throughout.
  look.anchorX = owner ? owner->GetParamInt(u"AttrTipAnchorX", 0) : 0;
  look.anchorY = owner ? owner->GetParamInt(u"AttrTipAnchorY", 0) : 0;
  look.background = owner ? owner->GetParamColor(u"AttrTipColorBk", tooltipBack) : tooltipBack;
  // Without a parameter the table form gets a white border and the other form the tooltip's text
  // colour; the fade-out default differs between them in the same way.
  const uint32_t border = tableForm ? 0xFFFFFFu : tooltipText;
  look.border = owner ? owner->GetParamColor(u"AttrTipColorBorder", border) : border;
  look.effect = owner ? owner->GetParamInt(u"AttrTipEffectBk", 0) : 0;
  look.fadeIn = owner ? owner->GetParamInt(u"AttrTipFadeIn", 0) : 0;
  const int fadeOut = tableForm ? 0 : 50;
  look.fadeOut = owner ? owner->GetParamInt(u"AttrTipFadeOut", fadeOut) : fadeOut;
  // Kept to one byte: a parameter of 300 gives 44.
  look.transparency = (owner ? owner->GetParamInt(u"AttrTipTransparency", 0) : 0) & 0xFF;
  return look;
}

// A relation field counts as a file whatever its extension, while another field needs one of the
// listed extensions, in lower case, somewhere in its link. Raw text that starts with http: is a
// web address in both cases.
int TipLinkKind(bool relation, const std::u16string& raw, const std::u16string& link) {
  int kind = relation ? 1 : 0;
  const bool web = raw.compare(0, 5, u"http:") == 0;
  if (kind == 0) {
    if (web) return 2;
    static const char16_t* const kFiles[] = {u".png", u".jpg", u".tif", u".bmp", u".gif", u".pdf"};
    for (const char16_t* ext : kFiles)
      if (Contains(link, ext)) return 1;
    return 0;
  }
  return web ? 2 : kind;
}

// Goes over the fields twice: the first pass collects them and looks for a nested table, because
// the outer table tag, whose border depends on that, is written ahead of the rows. The table
// pointer must not be null.
std::u16string MultiObjectTipBlock(const std::u16string& layerTitle, OrvDb* table, int32_t record,
                                   TipBlobImageFn blobImage) {
  const int skipBlank = table->GetParamInt(u"@SkipBlank", 1);
  const bool noField = table->GetParamInt(u"AttrTipNoField", 0) == 1;
  std::vector<int> fields;
  bool nested = false;
  for (int f = 0; f < table->GetFieldCount(); ++f) {
    const OrvDbField* field = table->GetField(f);
    if (field == nullptr || !field->Qdisp) continue;
    fields.push_back(f);
    std::u16string shown = TipDisplayText(table, f, record);
    // The cut applies only to the search for a nested table; the second pass reads the display
    // text afresh.
    if (shown.size() > kDisplayLength) shown.resize(kDisplayLength);
    if (Contains(shown, u"<table")) nested = true;
  }
  std::u16string html = u"<center>" + TipHtmlEscaped(layerTitle) + u"</center>";
  html += nested ? kTable0 : kTable1;
  bool nameMarked = false;
  for (int f : fields) {
    const OrvDbField* field = table->GetField(f);
    const std::u16string display = TipDisplayText(table, f, record);
    // Blank cells lose their whole row unless @SkipBlank is set to 0.
    if (display.empty() && skipBlank != 0) continue;
    const char16_t* name = table->GetFieldName(f);
    std::u16string shown = TipValueHtml(display);
    std::u16string link;
    int kind = (field->DispFlags & kOrvDispRelation) ? 1 : 0;
    if (field->Type == kOrvFieldBlob) {
      // The search starts at index 1, so a leading colon does not count as the separator. From
      // "photo:a.jpg" the link is a.jpg.
      const size_t colon = display.find(u':', 1);
      if (colon != std::u16string::npos && !display.empty()) {
        kind = 3;
        link = Trim(display.substr(colon + 1));
        shown = TipHtmlEscaped(link);
      }
      // The callback may be empty. When it yields an image file, the picture replaces the shown
      // text, while a link found above stays in force.
      const std::u16string first = blobImage != nullptr ? blobImage(table, f, record) : std::u16string();
      for (const char16_t* ext : {u".png", u".jpg", u".gif", u".tif", u".bmp"})
        if (!first.empty() && EndsWithNoCase(first, ext)) shown = u"<img src=\"" + TipHtmlEscaped(first) + u"\" />";
    } else {
      std::u16string raw = table->CellText(f, record);
      if (raw.size() > kRawCellLength) raw.resize(kRawCellLength);
      link = LinkOfRaw(raw);
      kind = TipLinkKind(kind == 1, raw, link);
    }
    // The first name field is marked in bold when the column of field names is left out; later
    // name fields stay plain.
    if (noField && !nameMarked && IsNameField(name)) {
      shown = u"<font color=\"#800000\"><b>" + shown + u"</b></font>";
      nameMarked = true;
    }
    html += u"<tr>";
    if (!noField) html += u"<td>" + TipHtmlEscaped(std::u16string(name != nullptr ? name : u"")) + u"</td>";
    // The link stands unquoted in its tag: one that would end it is no link.
    const bool linked = (kind == 2 || kind == 3 || (kind == 1 && FileExists(link))) &&
                        link.find_first_of(u" \t\r\n\"'<>`") == std::u16string::npos;
    // A file link must name an existing file, whereas web addresses and BLOB links are taken
    // without that check. A link holding a space or a quote leaves a plain cell.
    if (linked) html += u"<td><a href=" + link + u">" + shown + u"</a></td>";
    else html += u"<td>" + shown + u"</td>";
    html += u"</tr>";
  }
  return html + u"</table>";
}

std::u16string JoinTipPieces(const std::vector<std::u16string>& pieces) {
  std::u16string html;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // The separator stands only between pieces, and an empty piece still gets its own. An empty
    // list gives an empty text.
    if (i > 0) html += u"<br/></br>";
    html += pieces[i];
  }
  return html;
}

