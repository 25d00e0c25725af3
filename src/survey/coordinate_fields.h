// Coordinate fields of a loaded table: which fields hold the records'
// coordinates (latitude and longitude, or X and Y of a Japanese plane
// rectangular zone with the zone in a field or chosen for all), the
// controls of the setup dialog for each choice, and the writing of every
// record's latitude and longitude into the fields "@緯度" and "@経度".
#pragma once
#include <array>
#include <string>
#include <vector>

class OrvDb;

// The index of the table's field of that name (any case); a missing one is
// appended as a text field titled with the name. -1 when it cannot be added.
int EnsureNamedField(OrvDb& table, const char16_t* name);

namespace coord_setup {

// The choices, in the order of the dialog's radio buttons.
constexpr int kNoCoordinates = 0;  // the addresses are geocoded instead
constexpr int kLatLonFields = 1;
constexpr int kPlaneZoneField = 2;  // X, Y and zone fields
constexpr int kPlaneOneZone = 3;    // X and Y fields, one zone for all
constexpr int kPlaneXYText = 4;     // one field holding "X, Y", one zone
constexpr int kModeCount = 5;
constexpr int kZoneCount = 19;

constexpr char16_t kLatitudeField[] = u"@緯度";
constexpr char16_t kLongitudeField[] = u"@経度";

// What a combo box lists.
enum class ComboContent { kNone, kFields, kZones };

// The three labels and combo boxes for a choice: enabled or not, the label
// texts (empty: left as they are) and what each combo box lists.
struct ControlPlan {
  std::array<bool, 3> enabled{};
  std::array<std::u16string, 3> labels;
  std::array<ComboContent, 3> combos{ComboContent::kNone, ComboContent::kNone, ComboContent::kNone};
};
ControlPlan PlanControls(int mode);

// "[%2d]  %s" for every field of the table, numbered from 1.
std::vector<std::u16string> FieldItems(OrvDb& table);
// "  %2d 系" for the zones 1 to 19.
std::vector<std::u16string> ZoneItems();
// The index selected again after a refill: the remembered one, lowered to
// the last item; 0 when nothing was selected.
int RefilledIndex(int remembered, int itemCount);

// The choice made in the dialog: the mode and the three combo indexes (field
// indexes, or zone - 1).
struct Choice {
  int mode = kNoCoordinates;
  int first = 0, second = 0, third = 0;
};
// Writes "@緯度" and "@経度" (added as text fields when missing) of every
// record from the last to the first; 1 when at least one record was written.
int ApplyToTable(OrvDb& table, const Choice& choice);

}  // namespace coord_setup
