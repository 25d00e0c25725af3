// Counts and sums over the survey records: the records by survey status,
// and a numeric field listed and summed over the records the last search
// marked.
#include <cstdio>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_number_format.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_command_codes.h"
#include "platform/plat_utf8.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/record_edit_commands.h"
#include "survey/register_state.h"

namespace {

// EndFlg values; any other value, 0 or 3 for instance, counts as not surveyed.
constexpr int kSurveyed = 1, kIncomplete = 2;
constexpr int kFollowLinks = 10;

// Pads to four places so the counts line up: 7 gets three spaces before it, 12345 keeps all its
// digits.
std::u16string Count4(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", n);
  return plat::FromUtf8(text);
}

}  // namespace

// Tallies the live points by their EndFlg cell and shows the three counts, which add up to the
// number of live points.
int RunSumEndFlg(DbListWnd& pane, int32_t, RecordCommandArgs&) {
  OrvLayer* layer = pane.GetSurveyLayer();
  OrvDb* table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  if (table == nullptr) return command_result::kEmptyOrOutOfRange;
  const int field = table->FindField(u"EndFlg");
  int notSurveyed = 0, surveyed = 0, incomplete = 0;
  const int count = layer->GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= count; ++n) {
    const OrvPointRecord* point = layer->GetPoint(n, 1);
    if (point == nullptr || point->Valid != 1) continue;
    // A table without the field reads as 0 throughout, so its points all land in the first count.
    const int status = field >= 0 ? table->GetCellInt(field, n, 1) : 0;
    if (status == kSurveyed) ++surveyed;
    else if (status == kIncomplete) ++incomplete;
    else ++notSurveyed;
  }
  pane.Shell().MessageBox(u"未調査  " + Count4(notSurveyed) + u" 件\r\n調査済み  " + Count4(surveyed) +
                              u" 件\r\n調査済み（不完全）  " + Count4(incomplete) + u" 件\r\n",
                          pane_mb::kIconInformation);
  return command_result::kDone;
}

// The first argument names the field. The hits are the records that carry the search mark at the
// time, so without an earlier search nothing is summed and the command answers as not available.
int RunCalcSum(DbListWnd& pane, int32_t, RecordCommandArgs& args) {
  if (args.empty()) return command_result::kEmptyOrOutOfRange;
  OrvLayer* layer = pane.GetSurveyLayer();
  OrvDb* table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  if (table == nullptr) return command_result::kNotAvailableNow;
  std::vector<int> hits;
  layer->CollectByFlag(kOrvKindPoint, kSearchMark, hits);
  if (hits.empty()) return command_result::kNotAvailableNow;
  const int field = table->FindField(args.front().c_str());
  if (field < 0) return command_result::kEmptyOrOutOfRange;
  std::u16string text;
  double total = 0;
  for (int n : hits) {
    const double value = table->GetCellDouble(field, n, kFollowLinks);
    text += pane.GetRecordUid(n) + u"\t" + QyFormatDouble(value, 2) + u"\r\n";
    // The unrounded value is added, so the total can differ from the sum of the lines shown: three
    // times 0.004 lists as 0.00 each, but totals 0.01.
    total += value;
  }
  text += u"合計\t" + QyFormatDouble(total, 2) + u"\r\n";
  pane.Shell().ShowTextDialog(text);
  return command_result::kDone;
}
