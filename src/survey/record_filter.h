// The flag bits by which the record pane's filters and searches mark and
// hide survey points, the field-name map by which they find fields by the
// names the user sees, and the results polygon layer of a layer.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DbListWnd;
class OrvDb;
class OrvLayer;
class QyProgress;

// Flag bits of a survey point.
constexpr uint32_t kPointCurrentMark = 1;
constexpr uint32_t kPointHiddenFlag = 2;
constexpr uint32_t kPointSearchMark = 0x20000;
constexpr uint32_t kPointFilterBits = kPointCurrentMark | kPointHiddenFlag | kPointSearchMark;

// Display name (exact, case-sensitive) to field index over the fields in
// index order; a name already entered keeps its first field. "#name" is
// entered as "name"; a "@@" header is not entered, and the "@name" members
// right after it are entered as "name"; a "$" header is not entered, and
// the "$name" fields right after it are entered as "name"; every other field
// under its full name. Answers the number of entries.
int BuildFieldNameMap(OrvDb* table, std::map<std::u16string, int>& out);

// The layer of the same project titled as the layer followed by "_POL", or
// null.
OrvLayer* FindResultsPolygonLayer(OrvLayer* layer);

// The layer of the pane's project named by "-Layer" (a folder path, then a
// title), or the survey layer when the options hold none. *named is set
// when a name was given.
OrvLayer* LayerOfOptions(const DbListWnd& pane, const std::vector<std::u16string>& args, bool* named);

// Marks the hits with the search mark (the mark cleared on the other
// points) and carries the marks onto the results polygon layer, reporting
// to the progress when one is given.
void MarkSearchHits(OrvLayer* layer, const std::vector<int>& hits, QyProgress* progress = nullptr);
