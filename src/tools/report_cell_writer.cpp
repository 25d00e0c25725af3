// Writing one cell list into a sheet: values, alignments, colours, fonts,
// shapes and pictures. Macro entries are read past: macros do not run here
// (the engine refuses definitions that ask for them before a run).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <sstream>

#include "platform/plat_utf8.h"
#include "tools/report_excel_drv.h"
#include "tools/workbook.h"
#include "tools/workbook_picture.h"

namespace {

// Reads the leading base-10 number and ignores what follows it, so "12x" gives 12. Empty or
// non-numeric text gives 0 rather than an error.
long ReadInt(const std::u16string& text) {
  const std::wstring wide(text.begin(), text.end());
  return std::wcstol(wide.c_str(), nullptr, 10);
}

// Empty text gives 0 here too, so a caller for whom empty means something else, as with the
// picture factor, has to test the text first.
double ReadDouble(const std::u16string& text) {
  const std::wstring wide(text.begin(), text.end());
  return std::wcstod(wide.c_str(), nullptr);
}

// Turns an alignment number of a cell list into the attribute value the workbook stores. A number
// outside the table gives null, on which WriteCells leaves the alignment as it was.
const char* HorizontalName(long value) {
  switch (value) {
    case 1: return "general";
    case 5: return "fill";
    case 7: return "centerContinuous";
    case -4152: return "right";
    case -4131: return "left";
    case -4130: return "justify";
    case -4117: return "distributed";
    case -4108: return "center";
    default: return nullptr;
  }
}

// Some numbers, such as -4108, occur in both tables, so the entry's code and not the number
// decides which table is asked.
const char* VerticalName(long value) {
  switch (value) {
    case -4107: return "bottom";
    case -4108: return "center";
    case -4117: return "distributed";
    case -4130: return "justify";
    case -4160: return "top";
    default: return nullptr;
  }
}

// Red, green and blue separated by ":" (empty pieces skipped), each 255
// when missing, as a colour reference (red in the low byte).
uint32_t ReadColour(const std::u16string& text) {
  // "255:128:0" gives 255 + 256 * 128 = 33023. A lone "10" gives 10, 255, 255, and empty text
  // gives white.
  int parts[3] = {255, 255, 255};
  size_t filled = 0, at = 0;
  while (at < text.size() && filled < 3) {
    // The last piece has no ":" behind it; the minimum turns the failed search into the end of the
    // text.
    const size_t end = std::min(text.find(u':', at), text.size());
    // The mask keeps each part within its own byte, so 256 becomes 0 instead of spilling into the
    // next colour.
    if (end > at) parts[filled++] = static_cast<int>(ReadInt(text.substr(at, end - at)) & 0xFF);
    at = end + 1;
  }
  return static_cast<uint32_t>(parts[0] + 256 * parts[1] + 65536 * parts[2]);
}

// The workbook wants alpha, red, green, blue, while the colour reference has red lowest, so the
// bytes are taken from the bottom up: 33023 becomes "FFFF8000". The buffer holds the eight digits
// and the terminator.
std::string Argb(uint32_t colour) {
  char text[9];
  std::snprintf(text, sizeof text, "FF%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

// Holds pointers to string literals, so it owns nothing and can be passed on by address.
struct AlignmentChange {
  const char* attribute;
  const char* value;
};

// The Apply functions share one signature so that DeriveFormat can take any of them. The argument
// is untyped: it must point to the very struct the function casts to.
void ApplyAlignment(Workbook&, XlsxNode& xf, const void* argument) {
  const auto* change = static_cast<const AlignmentChange*>(argument);
  // An existing element is reused, so setting the horizontal alignment keeps the vertical one and
  // the reverse.
  XlsxNode* alignment = xf.Child("alignment");
  if (!alignment) alignment = &xf.Append(XlsxNode::Element("alignment"));
  alignment->SetAttr(change->attribute, change->value);
  xf.SetAttr("applyAlignment", "1");
}

void ApplyFill(Workbook& book, XlsxNode& xf, const void* argument) {
  const std::string rgb = Argb(*static_cast<const uint32_t*>(argument));
  // In a solid pattern the foreground colour is the one that shows, so the cell colour goes there
  // and not into bgColor.
  auto fill = XlsxParse("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + rgb +
                        "\"/><bgColor indexed=\"64\"/></patternFill></fill>");
  xf.SetAttr("fillId", std::to_string(book.AddFill(std::move(fill))));
  xf.SetAttr("applyFill", "1");
}

// The code decides which members count: ApplyFont reads the name for 3, adds the styles for 30 and
// the size for 31, and for 20 reads the colour alone.
struct FontChange {
  int code = 3;  // 3 name, 30 name and style, 31 all; 20 colour only
  std::string name;
  bool bold = false, italic = false, strike = false;
  long underline = -4142;
  double size = 0;
  uint32_t colour = 0;
};

// Sets or removes a font property element, keeping the schema's order
// (b i strike condense extend outline shadow u vertAlign sz color name ...).
void SetFontElement(XlsxNode& font, const std::string& local, const std::string& attr, const std::string* value) {
  static const char* kOrder[] = {"b", "i", "strike", "condense", "extend", "outline", "shadow", "u",
                                 "vertAlign", "sz", "color", "name", "family", "charset", "scheme"};
  auto rank = [](std::string_view name) {
    for (size_t i = 0; i < std::size(kOrder); ++i)
      if (name == kOrder[i]) return static_cast<int>(i);
    // Unknown elements rank last, so a known one is inserted in front of them.
    return 99;
  };
  auto& kids = font.children;
  // The old element goes first, so setting a property replaces it instead of adding a second one.
  for (auto it = kids.begin(); it != kids.end(); ++it)
    if ((*it)->kind == XlsxNode::kElement && (*it)->LocalName() == local) {
      kids.erase(it);
      break;
    }
  if (!value) return;
  auto element = XlsxNode::Element(local);
  // Without an attribute name the element stays bare, as <b/>, whose presence alone means on; the
  // value then only says "set" as opposed to null for "remove".
  if (!attr.empty()) element->SetAttr(attr, *value);
  const int own = rank(local);
  // The new element goes before the first one of higher rank, or to the end. With b, color and
  // name present, sz lands between b and color.
  auto at = std::find_if(kids.begin(), kids.end(), [&](const auto& kid) {
    return kid->kind == XlsxNode::kElement && rank(kid->LocalName()) > own;
  });
  kids.insert(at, std::move(element));
}

void ApplyFont(Workbook& book, XlsxNode& xf, const void* argument) {
  const auto& change = *static_cast<const FontChange*>(argument);
  const XlsxNode* base = book.FontAt(std::atoi(xf.Attr("fontId").c_str()));
  // The font is cloned because other formats may refer to the same one; changing it in place would
  // change their cells as well.
  auto font = base ? base->Clone() : XlsxNode::Element("font");
  const std::string on = "1";
  if (change.code == 20) {
    const std::string rgb = Argb(change.colour);
    SetFontElement(*font, "color", "rgb", &rgb);
  } else {
    SetFontElement(*font, "name", "val", &change.name);
    SetFontElement(*font, "scheme", "", nullptr);  // a theme font would override the name
    // Code 3 stops at the name, so bold, italic, strike and underline stay as the cell's font had
    // them.
    if (change.code == 30 || change.code == 31) {
      SetFontElement(*font, "b", "", change.bold ? &on : nullptr);
      SetFontElement(*font, "i", "", change.italic ? &on : nullptr);
      SetFontElement(*font, "strike", "", change.strike ? &on : nullptr);
      // Underline styles by their spreadsheet constants: 2 single, -4119
      // double, 4 and 5 the accounting forms; anything else none.
      const char* style = change.underline == 2       ? "single"
                          : change.underline == -4119 ? "double"
                          : change.underline == 4     ? "singleAccounting"
                          : change.underline == 5     ? "doubleAccounting"
                                                      : nullptr;
      const std::string styleText = style ? style : "";
      SetFontElement(*font, "u", "val", style ? &styleText : nullptr);
    }
    if (change.code == 31) {
      char size[32];
      // The %g form drops trailing zeros: 11 is written "11" and 10.5 "10.5".
      std::snprintf(size, sizeof size, "%g", change.size);
      const std::string text = size;
      SetFontElement(*font, "sz", "val", &text);
    }
  }
  xf.SetAttr("fontId", std::to_string(book.AddFont(std::move(font))));
  xf.SetAttr("applyFont", "1");
}

// Applies a format change to every cell of the area.
template <typename Change>
void ChangeFormat(WorkbookSheet& sheet, const XlsxRange& area, const std::string& key,
                  void (*apply)(Workbook&, XlsxNode&, const void*), const Change& change) {
  // Each cell derives from its own format, so cells of one area that differ in, say, borders go on
  // differing after the change.
  for (int row = area.row1; row <= area.row2; ++row)
    for (int col = area.col1; col <= area.col2; ++col) {
      WorkbookCell& cell = sheet.GetCell(col, row);
      // An empty style stands for format 0, and format 0 is written back as empty below.
      const int format = cell.style.empty() ? 0 : std::atoi(cell.style.c_str());
      const int derived = sheet.book->DeriveFormat(format, key, apply, &change);
      cell.style = derived == 0 ? "" : std::to_string(derived);
    }
}

// Binary mode keeps picture bytes unchanged. False means the file could not be opened; an empty
// file gives true and no bytes, and is left to the size check of the caller.
bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *bytes = buffer.str();
  return true;
}

}  // namespace

// Walks the list with one cursor: each entry is a reference, a code and a number of arguments set
// by the code, and each branch must advance by exactly its entry's length, or the next argument
// would be read as a reference. The first bad entry ends the run with 0, and what earlier entries
// wrote stays in the sheet. An empty list succeeds.
int excel_drv::WriteCells(const std::vector<std::u16string>& list, WorkbookSheet* target, WorkbookSheet* shapes,
                          int rowOffset, std::u16string* error) {
  auto fail = [&](const std::u16string& why) {
    if (error) *error = why;
    return 0;
  };
  const size_t count = list.size();
  size_t index = 0;
  // Counts from the cursor, reference and code included: need(3) asks for one argument.
  auto need = [&](size_t items) { return index + items <= count; };
  while (index < count) {
    const std::u16string& reference = list[index];
    XlsxRange given;
    if (!XlsxParseRange(plat::ToUtf8(reference), &given)) return fail(u"セル位置 " + reference + u" は使えません");
    // The offset moves rows only. "A5" with offset 20 lands on row 25; with -5 it would be row 0
    // and is refused.
    if (given.row1 + rowOffset < 1) return fail(u"セル位置 " + reference + u" は使えません");
    // Only the first cell of the given range is used; how far the entry reaches comes from the
    // target sheet, not from the reference's end.
    const XlsxRange area = target->MergeArea(given.col1, given.row1 + rowOffset);
    if (!need(2)) return fail(u"セルリストが途中で終わっています");
    const std::u16string& code = list[index + 1];
    if (code == u"50" || code == u"51") {
      if (!need(3)) return fail(u"セルリストが途中で終わっています");
      const long value = ReadInt(list[index + 2]);
      const char* name = code == u"50" ? HorizontalName(value) : VerticalName(value);
      // An unknown alignment number changes nothing, but its entry is still stepped over.
      if (name) {
        const AlignmentChange change{code == u"50" ? "horizontal" : "vertical", name};
        ChangeFormat(*target, area, std::string(change.attribute) + "=" + name, ApplyAlignment, change);
      }
      index += 3;
    } else if (code == u"4") {
      if (!need(6)) return fail(u"セルリストが途中で終わっています");
      const std::string shapeName = plat::ToUtf8(list[index + 2]);
      if (shapes && !shapeName.empty()) {
        double scale = ReadDouble(list[index + 3]);
        const double dx = ReadDouble(list[index + 4]), dy = ReadDouble(list[index + 5]);
        // k is half the growth, so that the shape scales about the centre of the cell box. At 150
        // k is 0.25: a box 100 wide gives a shape 150 wide that starts 25 further left. A scale of
        // 0 or empty counts as 100.
        double k = 0;
        if (scale == 0) scale = 100;
        else k = (scale - 100) / 2 / 100;
        const WorkbookBox cellBox = WorkbookCellBox(*target, area.col1, area.row1, area.col2, area.row2);
        WorkbookBox box;
        box.left = dx + cellBox.left - cellBox.width * k;
        box.top = dy + cellBox.top - cellBox.height * k;
        box.width = cellBox.width * scale / 100;
        box.height = cellBox.height * scale / 100;
        WorkbookCopyShape(*target, *shapes, shapeName, box);  // a missing shape writes nothing
      }
      index += 6;
    } else if (code == u"3" || code == u"30" || code == u"31") {
      if (!need(8)) return fail(u"セルリストが途中で終わっています");
      FontChange change;
      change.code = static_cast<int>(ReadInt(code));
      change.name = plat::ToUtf8(list[index + 2]);
      // Flags count as set only when the number is above 0.
      change.bold = ReadInt(list[index + 3]) > 0;
      change.italic = ReadInt(list[index + 4]) > 0;
      change.strike = ReadInt(list[index + 5]) > 0;
      change.underline = ReadInt(list[index + 6]);
      change.size = ReadDouble(list[index + 7]);
      // The key has to spell out whatever ApplyFont reads for this code, so that two different
      // changes never share one. For code 3 the styles are left out because they are not applied.
      std::string key = "font" + std::to_string(change.code) + ":" + change.name;
      if (change.code != 3)
        key += ":" + std::to_string(change.bold) + std::to_string(change.italic) + std::to_string(change.strike) + ":" +
               std::to_string(change.underline);
      if (change.code == 31) key += ":" + std::to_string(change.size);
      ChangeFormat(*target, area, key, ApplyFont, change);
      index += 8;
    } else if (code == u"2" || code == u"20") {
      if (!need(3)) return fail(u"セルリストが途中で終わっています");
      const uint32_t colour = ReadColour(list[index + 2]);
      if (code == u"2") {
        ChangeFormat(*target, area, "fill:" + Argb(colour), ApplyFill, colour);
      } else {
        // The other members can keep their defaults, since ApplyFont does not look at them for
        // code 20.
        FontChange change;
        change.code = 20;
        change.colour = colour;
        ChangeFormat(*target, area, "fontcolour:" + Argb(colour), ApplyFont, change);
      }
      index += 3;
    } else if (code == u"1") {
      if (!need(7)) return fail(u"セルリストが途中で終わっています");
      const std::u16string& file = list[index + 2];
      // An empty file name writes no picture, yet its seven items are still passed. A named file
      // that cannot be read or measured ends the run, unlike a missing shape.
      if (!file.empty()) {
        std::string bytes;
        int pw = 0, ph = 0;
        if (!ReadFile(plat::ToUtf8(file), &bytes) || !WorkbookPictureSize(bytes, &pw, &ph) || pw <= 0 || ph <= 0)
          return fail(file + u" の画像を挿入できません");
        // Empty means full size; "50" gives 0.5.
        const double f = list[index + 3].empty() ? 1.0 : ReadDouble(list[index + 3]) / 100;
        const double dx = ReadDouble(list[index + 4]), dy = ReadDouble(list[index + 5]);
        const long mode = ReadInt(list[index + 6]);
        const WorkbookBox cellBox = WorkbookCellBox(*target, area.col1, area.row1, area.col2, area.row2);
        // The picture as large as fits in the box, times the factor; its
        // aspect ratio stays.
        const double rp = static_cast<double>(pw) / ph;
        // A box without height would divide by zero; taking the picture's own ratio sends it to
        // the height branch.
        const double rt = cellBox.height > 0 ? cellBox.width / cellBox.height : rp;
        WorkbookBox box = cellBox;
        // A 400 x 200 picture (ratio 2) in a 100 x 100 box is limited by the width and becomes 100
        // x 50, or 50 x 25 at factor 0.5. A 200 x 400 one is limited by the height and becomes 50
        // x 100.
        if (rp > rt) {
          box.width = cellBox.width * f;
          box.height = box.width / rp;
        } else {
          box.height = cellBox.height * f;
          box.width = box.height * rp;
        }
        // The picture starts at the top left corner of the box; mode 999 leaves it there and
        // ignores both offsets.
        if (mode != 999) {
          box.left += dx;
          box.top += dy;
        }
        if (!WorkbookInsertPicture(*target, bytes, box)) return fail(file + u" の画像を挿入できません");
      }
      index += 7;
    } else if (code == u"100") {
      if (!need(4)) return fail(u"セルリストが途中で終わっています");
      const long arguments = list[index + 3].empty() ? 0 : ReadInt(list[index + 3]);
      // The cursor passes the four fixed items first, so the check below counts the arguments
      // alone. An entry with 2 arguments takes 6 items in all.
      index += 4;
      // Every argument the entry carries is read past, also beyond the 30 a
      // macro call could take and when the entry names no macro, so that the
      // next entry starts where it should.
      if (arguments > 0) {
        if (!need(static_cast<size_t>(arguments))) return fail(u"セルリストが途中で終わっています");
        index += static_cast<size_t>(arguments);
      }
    } else {
      // Any code not handled above ends here, and its third item is written as the text of the
      // area's first cell.
      if (!need(3)) return fail(u"セルリストが途中で終わっています");
      target->SetCellText(area.col1, area.row1, plat::ToUtf8(list[index + 2]));
      index += 3;
    }
  }
  // The written sheet opens with its first cell selected.
  target->SelectCell(1, 1);
  return 1;
}
