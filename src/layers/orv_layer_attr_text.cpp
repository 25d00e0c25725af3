// The attribute texts of layer objects: OrvLayer::BuildAttributeTableHtml
// (an object's number, position, measures and field values as plain lines
// or as an HTML table), OrvLayer::BuildGridCellTip, and their pieces.
//
// In the HTML form every text that is not markup of our own is
// entity-escaped (labels, numbers, field values), so that a value holding
// "<" or "&" shows as written. The exception is a field marked Html, whose
// values are HTML by definition and go into the table as they are. The
// plain form is plain text and is never escaped.
#include "layers/orv_layer_attr_text.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_file.h"
#include "foundation/qy_line_value.h"
#include "foundation/qy_text_search.h"
#include "foundation/qy_tokenize.h"
#include "layers/html_table_params.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_texts.h"
#include "net/qy_xml_write.h"
#include "platform/plat_path_compact.h"

namespace {

constexpr int kMaxListedFields = 100;
constexpr int kFieldTextLimit = 8192;
constexpr int kCellTipTextLimit = 1000;
constexpr int kDefaultTableWidthMm = 60;
// The longest compacted text the image links write (519 characters).
constexpr int kCompactLimit = 520;

std::u16string Escape(const std::u16string& text) { return QyXmlEscape(text, 0); }

std::u16string FormatInt(const char* format, int a, int b = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return qy_text::FromAscii(buffer);
}

bool IsPictureName(const std::u16string& text) {
  static const char16_t* const kExtensions[] = {u".png", u".jpg", u".tif", u".bmp", u".gif", u".pdf"};
  for (const char16_t* extension : kExtensions)
    if (QyStrStrI(text.c_str(), extension) != nullptr) return true;
  return false;
}

// The characters of a compacted link text for an image width.
int CompactWidth(int sizeMm) {
  const int width = static_cast<int>(sizeMm * 24.0 * 96.0 / 25.4 / 150.0);
  const int chars = width > 20 ? width : 20;
  return chars < kCompactLimit ? chars : kCompactLimit;
}

// A link field whose key matches several records of the linked table.
bool IsMultiLinkField(const OrvDbField* field) {
  return field->DbLinkStatus == 2 && (field->DbLinkMode & 2) != 0;
}

// The display text of a located value by the displayed field's settings, at
// most limit characters. The formatter always ends its text with a zero
// inside the buffer, so the buffer is not cleared first: a label drawn for
// every point of a large layer would clear 16 KB each time.
std::u16string DisplayText(const OrvDbField* shown, const OrvDbCellRef& ref, int limit) {
  const auto buffer = std::make_unique_for_overwrite<char16_t[]>(static_cast<size_t>(limit) + 1);
  shown->FormatForDisplay(ref.field, ref.value, buffer.get(), limit + 1);
  return buffer.get();
}

void Unescape(std::u16string* text) {
  OrvUnescapeNewlines(text->data());
  text->resize(static_cast<size_t>(qy_text::Length(text->c_str())));
}

// The display texts of the values of a several-records link field for the
// record, unescaped; values without one are skipped, and empty texts too
// when the table's "@MultiSkipBlank" is set.
std::vector<std::u16string> LinkedTexts(OrvDb* table, int field, int record, int limit) {
  std::vector<std::u16string> texts;
  std::vector<OrvDbCellRef> refs;
  table->EvaluateCell(field, record, &refs, 10);
  const OrvDbField* shown = table->GetField(field);
  const bool skipBlank = table->GetParamInt(u"@MultiSkipBlank", 0) != 0;
  for (const OrvDbCellRef& ref : refs) {
    if (ref.isNull || ref.value == nullptr || ref.field == nullptr) continue;
    std::u16string text = DisplayText(shown, ref, limit);
    Unescape(&text);
    if (skipBlank && text.empty()) continue;
    texts.push_back(std::move(text));
  }
  return texts;
}

// The values chosen by "MultiLinkTop=" (the first N) or "MultiLinkBottom="
// (the last N, from the end backwards); all of them otherwise.
std::vector<std::u16string> ChooseLinkedTexts(const std::u16string& options, std::vector<std::u16string> texts) {
  const int top = QyGetLineValueInt(u"MultiLinkTop=", options.c_str(), 0);
  if (top > 0) {
    if (texts.size() > static_cast<size_t>(top)) texts.resize(static_cast<size_t>(top));
    return texts;
  }
  const int bottom = QyGetLineValueInt(u"MultiLinkBottom=", options.c_str(), 0);
  if (bottom <= 0) return texts;
  std::vector<std::u16string> chosen;
  for (size_t i = texts.size(); i-- > 0 && chosen.size() < static_cast<size_t>(bottom);)
    chosen.push_back(std::move(texts[i]));
  return chosen;
}

// The first comma-separated item of the field's "MultiLinkSep=", or empty.
std::u16string MultiLinkSeparator(const std::u16string& options) {
  std::u16string value = QyGetLineValue(u"MultiLinkSep=", options.c_str(), u"");
  if (value.empty()) return value;
  char16_t* cursor = nullptr;
  const char16_t* item = QyNextCsvFieldEx(value.data(), &cursor);
  return item != nullptr ? std::u16string(item) : std::u16string();
}

std::u16string JoinTexts(const std::vector<std::u16string>& texts, const std::u16string& separator) {
  std::u16string joined;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) joined += separator;
    joined += texts[i];
  }
  return joined;
}

// The text being built, in its plain or HTML form.
struct AttrTextWriter {
  std::u16string* out;
  std::u16string separator;  // the plain form's separator (a line feed when none is given)
  bool html = false;
  int imageWidthMm = 0;
  int imageCount = 0;
  int maxImages = 0;

  // A plain piece, behind the separator unless it is the first.
  void AppendPiece(const std::u16string& piece) {
    if (!out->empty()) *out += separator;
    *out += piece;
  }
  // An item of ours (number, position, measure): a row in the HTML form.
  void AppendItem(const char16_t* label, const std::u16string& text) {
    if (html)
      OrvAppendHtmlRow(label, Escape(text), out);
    else
      AppendPiece(text);
  }
  // One field value of the HTML form, as a link or image where it is one.
  std::u16string HtmlValue(const std::u16string& text, bool rawHtml) {
    std::u16string value;
    OrvMakeImageLink(&value, text, imageWidthMm, &imageCount, maxImages, rawHtml ? 1 : 0);
    return value;
  }
};

}  // namespace

void OrvAppendHtmlRow(const std::u16string& label, const std::u16string& value, std::u16string* out) {
  if (out == nullptr) return;
  *out += u"<tr>";
  *out += u"<td>" + label + u"</td>";
  *out += u"<td>" + value + u"</td>";
  *out += u"</tr>\r\n";
}

void OrvMakeImageLink(std::u16string* out, const std::u16string& text, int sizeMm, int* imageCount,
                      int maxImages, int rawHtml) {
  if (out == nullptr) return;
  int localCount = 0;
  int& count = imageCount != nullptr ? *imageCount : localCount;
  const bool picture = IsPictureName(text);
  const bool address = text.compare(0, 4, u"http") == 0;
  std::u16string value = text;
  if ((picture || address) && value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
    value = value.substr(1, value.size() - 2);
  const std::u16string anchor = u"<a href=\"" + Escape(value) + u"\">";
  const auto content = [rawHtml](const std::u16string& shown) { return rawHtml ? shown : Escape(shown); };
  const bool linkedPicture = picture && (address || QyFileExists(value));
  if (linkedPicture || address) {
    if (count >= maxImages) {
      *out = content(plat::PathCompactPathEx(value, CompactWidth(sizeMm)));
    } else if (linkedPicture) {
      *out = anchor + u"<img src=\"" + Escape(value) + u"\" size=\"" + FormatInt("%dmm", sizeMm) + u"\" >" +
             u"</img></a>";
      ++count;
    } else {
      *out = anchor + content(value) + u"</a>";
    }
    return;
  }
  *out = content(text);
}

void OrvUnescapeNewlines(char16_t* text) {
  if (text == nullptr) return;
  char16_t* read = text;
  char16_t* write = text;
  while (*read) {
    if (*read == u'\\') {
      if (read[1] == 0) break;
      if (read[1] == u'n') {
        *write++ = u'\n';
        read += 2;
        continue;
      }
    }
    *write++ = *read++;
  }
  // The rest (a trailing backslash) moves along unchanged.
  while (*read) *write++ = *read++;
  *write = 0;
}

namespace {

// Appends the field values of the record (step shared by the object texts
// and the grid-cell tips). cellTip: every value of a several-records link
// field is its own piece, texts are cut at 1,000 characters and ExOpt1 does
// not apply.
void AppendFieldValues(AttrTextWriter& writer, OrvDb* table, int record, const int* fields, int purpose,
                       bool cellTip, int* hasHtml) {
  if (table == nullptr || fields == nullptr) return;
  const int limit = cellTip ? kCellTipTextLimit : kFieldTextLimit;
  for (int i = 0; i < kMaxListedFields && fields[i] >= 0; ++i) {
    const int index = fields[i];
    OrvDbField* field = table->GetField(index);
    if (field == nullptr) continue;
    if (!cellTip && field->ExOpt1 && (purpose & 3) != 0) continue;
    const bool rawHtml = field->Html != 0;
    if (rawHtml && hasHtml != nullptr) *hasHtml |= 1;

    if (IsMultiLinkField(field)) {
      std::vector<std::u16string> texts =
          ChooseLinkedTexts(field->Options, LinkedTexts(table, index, record, limit));
      if (cellTip) {
        for (const std::u16string& text : texts) writer.AppendPiece(text);
        continue;
      }
      const std::u16string itemSeparator = MultiLinkSeparator(field->Options);
      if (writer.html) {
        // One row of the joined values, each in its HTML form.
        std::vector<std::u16string> values;
        for (const std::u16string& text : texts) values.push_back(writer.HtmlValue(text, rawHtml));
        const std::u16string joined =
            JoinTexts(values, itemSeparator.empty() ? u"<br>" : (rawHtml ? itemSeparator : Escape(itemSeparator)));
        if (!joined.empty()) OrvAppendHtmlRow(Escape(field->Name), joined, writer.out);
      } else {
        const std::u16string joined = JoinTexts(texts, itemSeparator.empty() ? writer.separator : itemSeparator);
        if (!joined.empty()) writer.AppendPiece(joined);
      }
      continue;
    }

    OrvDbCellRef ref;
    if (!table->LocateCell(index, record, &ref, 10) || ref.isNull || ref.value == nullptr) continue;
    std::u16string text = DisplayText(field, ref, limit);
    if (text.empty()) continue;
    if (writer.html) {
      OrvAppendHtmlRow(Escape(field->Name), writer.HtmlValue(text, rawHtml), writer.out);
    } else {
      Unescape(&text);
      writer.AppendPiece(text);
    }
  }
}

}  // namespace

int OrvLayer::BuildAttributeTableHtml(int number, const _FPOINT* point, int withId, int withXY, int withZ,
                                      const double* area, const double* length, OrvDb* table, const int* fields,
                                      int* hasHtml, const char16_t* separator, int purpose, std::u16string* out) {
  if (out == nullptr) return 0;
  out->clear();
  if (hasHtml != nullptr) *hasHtml = 0;
  AttrTextWriter writer{out, separator != nullptr ? std::u16string(separator) : std::u16string(u"\n")};
  HtmlTableParams params;
  if (separator != nullptr && HtmlTableParams::Parse(separator, &params)) {
    writer.html = true;
    if (hasHtml != nullptr) *hasHtml = 2;
    const int width = params.Size != 0 ? params.Size : kDefaultTableWidthMm;
    writer.imageWidthMm = width * 8 / 10;
    writer.maxImages = params.Table;
    *out += FormatInt("<table border=\"1\" cellpadding=\"3\" width=\"%dmm\"", width);
    if (params.Background != 0) *out += FormatInt(" bgcolor=\"#%06x\"", params.Background);
    *out += u">\r\n";
  }

  if (withId) writer.AppendItem(u"ID", FormatInt("%d", number));
  const OrvLayerTextFormatter* project = OrvLayerTextFormatterOf(GetOwnerProject());
  // A paper layer's point is shown in millimetres on its sheet.
  if (withXY && point != nullptr) {
    _FPOINT shown = *point;
    if (IsPaper()) CoordToPaperMm(*point, shown);
    writer.AppendItem(u"XY", FormatCoordinate(shown, 0, project ? project->GetCoordinateDecimals() : 2, 0, 1));
  }
  if (withZ && point != nullptr) writer.AppendItem(u"Z", FormatHeight(point->z, 0, 1));
  if (area != nullptr && project != nullptr) writer.AppendItem(u"面積", project->FormatArea(*area, 3));
  if (length != nullptr && project != nullptr) writer.AppendItem(u"長さ", project->FormatLength(*length, 3));
  AppendFieldValues(writer, table, number, fields, purpose, false, hasHtml);

  if (writer.html) *out += u"</table>";
  return out->empty() ? 0 : 1;
}

int OrvLayer::BuildGridCellTip(int cell, const _FPOINT* point, int withCellNumber, int withXY, const int* fields,
                               int* hasHtml, const char16_t* separator, std::u16string* out) {
  if (out == nullptr) return 0;
  out->clear();
  if (hasHtml != nullptr) *hasHtml = 0;
  AttrTextWriter writer{out, separator != nullptr ? std::u16string(separator) : std::u16string(u"\n")};
  if (withCellNumber) {
    const OrvGridCellRecord* record = GetGridCell(cell, 0);
    if (record != nullptr) writer.AppendPiece(FormatInt("%d:%d", record->Column, record->Row));
  }
  if (withXY && point != nullptr) {
    if (const OrvLayerTextFormatter* project = OrvLayerTextFormatterOf(GetOwnerProject()))
      writer.AppendPiece(FormatCoordinate(*point, 0, project->GetCoordinateDecimals(), 0, 1));
  }
  AppendFieldValues(writer, GetKindDb(kOrvKindGridCell), cell, fields, 0, true, hasHtml);
  return out->empty() ? 0 : 1;
}
