// Tip templates: the expander that turns an HTML template of an attribute
// tip into the text shown for the objects under the cursor. Field
// references become values ("@{Name}" formatted, "@[Name]" stored, an
// element number after "$"), file references become paths or temporary
// images ("@(Photo)"), link texts resolve against the table's folders
// ("@<...>"), and commands move to another hit or give ids ("@$ID$",
// "@$NextLayer$Roads$"). Also the helpers the tips share: template files,
// line breaks, link resolution and unique temporary names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class OrvBase;
class OrvDb;
class OrvLayer;

// One object under the cursor: kind (1 arc, 2 node, 3 polygon, 4 point, 5
// normal point; 255 a sketch element), the owner layer's object id (for a
// sketch hit, the sketch's index; 0 none), the object number (its record),
// a part number carried along, and the table id of a hit without a layer.
struct TipHitItem {
  uint8_t kind = 0;
  uint32_t owner = 0;
  uint32_t number = 0;
  uint32_t part = 0;
  uint32_t tableId = 0;
};

constexpr uint8_t kTipKindSketch = 255;
// Expansion option: temporary images are written as ".bmp" (the tips always
// pass it).
constexpr int kTipTemplateBmpImages = 4;
// ConvertLineBreaks flags: the two characters backslash and n; a line feed.
constexpr int kTipBreakBackslashN = 1;
constexpr int kTipBreakLineFeed = 2;

// Results of the commands besides the text.
struct TipCommandResults {
  int autoDelete = 0;  // 1 "AutoDeleteOn", -1 "AutoDeleteOff"
  int useShell = 0;    // "UseShell"
};

// The layer of the item's owner id and that layer's table of the item's
// kind; without an owner id, no layer and the table of the item's table id.
void ResolveTipItem(const TipHitItem& item, OrvLayer** layer, OrvDb** table);

// The value of a field: element 0 formatted for display when `formatted` is
// set, else stored; below 0 stored; above 0 element n (from 1) of the cell's
// evaluated values (at most 10). 1 with the value, 0 for a missing element.
int GetTipFieldValue(OrvDb* table, int field, int32_t record, int element, std::u16string* out, int formatted);

// A cell's value evaluated (calculated and linked fields: a code field gives
// the text of its code list) and formatted for display, without the spaces
// that pad it to its column's width (the tips are HTML, where they would
// only collapse).
std::u16string TipDisplayText(OrvDb* table, int field, int32_t record);

// The text with &, <, > and " as entities, for a tip's HTML.
std::u16string TipHtmlEscaped(const std::u16string& text);
// A value as it goes into a tip's HTML: entity-escaped, unless it is in the
// HTML form itself (it holds "<html", "<table" or "<font", as the values
// that nest a table of their own do).
std::u16string TipValueHtml(const std::u16string& value);

// The name between the two-character opener (at `*cursor`) and the closing
// character; an element number after the last "$" that has at least one
// character before it. The cursor moves past the closing character. False
// (cursor at the end) when there is no closing character.
bool ParseTipFieldRef(std::u16string_view text, size_t* cursor, char16_t closing, std::u16string* name,
                      int* element);

// A text beginning with "http:" unchanged; else the first existing path of:
// the text itself, resolved against the table's file, its owner's file, and
// the owner project's file (no table resolution for a UNC name). When none
// exists, the text's full path.
std::u16string ResolveTipLink(OrvDb* table, const std::u16string& link);

// The whole text of a template or style-sheet file in UTF-16: an "http:",
// "https:" or "ftp:" address, or a name or "file:" URL resolved against the
// project's file and kept inside the project's folder. False when the name
// is empty, names a file outside that folder (or the project has none) or
// the file does not open.
bool LoadTipTemplateFile(const std::u16string& name, OrvBase* project, std::u16string* out);

// "\\n" (flag 1) and line feeds (flag 2) into "<br>"; the output is at most
// twice the input plus 8192 characters long.
std::u16string ConvertLineBreaks(const std::u16string& text, int flags);

// The name and extension of a path.
std::u16string FileNamePart(const std::u16string& path);
// The word's length when the text begins with it (case ignored), else 0.
int MatchPrefixNoCase(std::u16string_view text, std::u16string_view word);
// Whether the text ends with the tail, ASCII case ignored.
bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail);
// The text with its ASCII capitals in small letters.
std::u16string LowerAscii(std::u16string text);

// Expands the template for the hits (the first is the current object) and
// strips the field markers. Images named by file references are copied to
// new ".bmp" files in the folder (empty: the temporary folder) and listed in
// `images` (the caller owns them). An empty hit list copies the template.
int ExpandTipTemplate(const std::u16string& tmpl, const std::vector<TipHitItem>& hits, std::u16string* out,
                      const std::u16string& imageFolder, std::vector<std::u16string>* images,
                      TipCommandResults* results, int options);
