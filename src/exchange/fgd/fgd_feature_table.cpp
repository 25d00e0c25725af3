// The feature-type table: one row per layer, in the order Import places them.
#include <string>

#include "exchange/fgd/fgd_feature_types.h"
#include "layers/orv_layer_records.h"

namespace {

// These numbers go unchanged through FgdAddField into the type of the database field, so they have
// to stay the database's own type codes. That is why they jump from 1 to 4, and why they cannot be
// renumbered to close the gap.
constexpr int32_t kFgdText = 0, kFgdInt = 1, kFgdReal = 4, kFgdBool = 5;

// An integer column that holds a code and shows its text through the list titled `list`. Only the
// title ties the two together, so it must match the title under which BuildList stores the list.
// The column is a render key unless `render` is false. A kind with two coded columns passes false
// for the second: in the road edges 種別 stays the render key and 管理主体 does not become one.
constexpr FgdOwnField FgdCoded(const char16_t* name, const char16_t* list, bool render = true) {
  return {.name = name, .type = kFgdInt, .size = 40, .codeList = list, .render = static_cast<uint8_t>(render)};
}
// Members not named in the initialiser keep the defaults of FgdOwnField, so a text column made
// here has charSize 8, disp2 0, no code list and no render key. With `label` left at 0 it is
// neither of the two label keys. Columns that need another head or disp2 are written out in the
// tables instead.
constexpr FgdOwnField FgdText(const char16_t* name, uint8_t label = 0, int32_t size = 40) {
  return {.name = name, .type = kFgdText, .size = size, .label = label};
}
// An integer column that is a render key but has no code list. It gives a render key to kinds
// whose other own fields are plain texts, as in 河川堤防表法肩法線, where the single attribute row fills
// field 0 and no row names the Dummy column at field 1.
constexpr FgdOwnField FgdRenderInt(const char16_t* name) { return {.name = name, .type = kFgdInt, .render = 1}; }
// Residual columns stand in runs of three, X, Y and Dist, and an attribute row names just the
// first of a run. For 検証点 the fields 点名, 種別 and 使用フラグ take 0 to 2, so 調整前残差 points at 3 (columns
// 3, 4, 5) and 調整後残差 at 6 (columns 6, 7, 8). A column put in before a run means changing those
// numbers too.
constexpr FgdOwnField FgdResidual(const char16_t* name) { return {.name = name, .type = kFgdReal, .disp2 = 3}; }

// FgdAddField tests for these values separately: anything but 0 sets dispKeyF, and exactly 1 sets
// dispKeyB as well. A new value above 2 would therefore act like kFgdFrontLabel.
constexpr uint8_t kFgdLabel = 1, kFgdFrontLabel = 2;

// Own fields of the point types with residuals.
#define FGD_ADJUSTED_POINT(list)                                                                           \
  {.name = u"点名", .type = kFgdText, .head = u"  "}, FgdCoded(u"種別", list), {.name = u"使用フラグ", .type = kFgdBool}, \
      FgdResidual(u"調整前残差X"), FgdResidual(u"調整前残差Y"), FgdResidual(u"調整前残差Dist")

// The position of a row is its key: FgdFeature indexes with the slot, so row n must be the one
// whose slot has the value n. The field number in an attribute row counts own fields from 0,
// leaving out the common columns before them. Road edges show the effect: `name` is own field 1 in
// the plain mode, column 9 after 8 common columns, while 名称 is own field 2 in the extended mode,
// column 20 after 18. Reordering a field list therefore means renumbering the attribute rows of
// that mode.
const FgdFeatureDef kFgdFeatures[] = {
    {kFgdGcp, u"基準点", u"GCP", 1, kFgdPointGeometry, kOrvKindPoint, 0, u"点名称",
     {},  // fields of Part "control points": fgd_control_points.cpp
     {{u"種別", nullptr, 0, kFgdAttrCode, u"基準点種別"},
      {u"取込年月日", nullptr, 1, kFgdAttrDate},
      {u"管理情報", nullptr, 2, kFgdAttrSurveyRecord},
      {nullptr, u"*", 0, kFgdAttrGcp}},
     {u"基準点種別"}, kFgdDisplayPoint},
    {kFgdElevPt, u"標高点", u"ElevPt", 3, kFgdPointGeometry, kOrvKindPoint, 0, u"標高",
     {{kOrvKindPoint,
       {FgdCoded(u"種別", u"標高点種別"), {.name = u"標高値", .type = kFgdText, .size = 32, .label = kFgdLabel, .head = u" "}},
       {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"標高点種別"}, {u"標高値", u"alti", 1, kFgdAttrElevationText}},
     {u"標高点種別"}, kFgdDisplayPointBlue},
    {kFgdCntr, u"等高線", u"Cntr", 4, kFgdCurveGeometry, kOrvKindArc, 0, u"標高",
     {{kOrvKindArc, {FgdCoded(u"種別", u"等高線種別"), FgdText(u"標高値", kFgdLabel, 32)}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"等高線種別"}, {u"標高値", u"alti", 1, kFgdAttrElevationNumber}},
     {u"等高線種別"}, kFgdDisplayLine},
    {kFgdAdmArea, u"行政区画", u"AdmArea", 5, kFgdSurfaceGeometry, kOrvKindPolygon, -10, u"名称",
     {{kOrvKindPolygon, {FgdCoded(u"種別", u"行政区画種別"), FgdText(u"名称"), FgdText(u"行政コード")}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"行政区画種別"}, {u"名称", u"name", 1}, {u"行政コード", u"admCode", 2}},
     {u"行政区画種別"}, kFgdDisplayLine, true},
    {kFgdAdmBdry, u"行政区画界線", u"AdmBdry", 6, kFgdCurveGeometry, kOrvKindArc, 0, u"",
     {{kOrvKindArc, {FgdCoded(u"種別", u"行政区画界線種別")}, {}}},
     {{u"種別", u"type", 0, kFgdAttrBoundaryCode}},
     {u"行政区画界線種別"}, kFgdDisplayLine},
    {kFgdAdmPt, u"行政区画代表点", u"AdmPt", 7, kFgdPointGeometry, kOrvKindPoint, 0, u"名称",
     {{kOrvKindPoint, {FgdCoded(u"種別", u"行政区画種別"), FgdText(u"名称", kFgdLabel), FgdText(u"行政コード")}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"行政区画種別"}, {u"名称", u"name", 1}, {u"行政コード", u"admCode", 2}},
     {u"行政区画種別"}, kFgdDisplayPointRed},
    {kFgdCommBdry, u"町字界線", u"CommBdry", 26, kFgdCurveGeometry, kOrvKindArc, 0, u"",
     {{kOrvKindArc, {FgdCoded(u"種別", u"行政区画界線種別")}, {}}},
     {{u"種別", u"type", 0, kFgdAttrBoundaryCode}},
     {u"行政区画界線種別"}, kFgdDisplayLine},
    {kFgdCommPt, u"町字の代表点", u"CommPt", 27, kFgdPointGeometry, kOrvKindPoint, 0, u"名称",
     {{kOrvKindPoint, {FgdCoded(u"種別", u"行政区画種別"), FgdText(u"名称", kFgdLabel), FgdText(u"行政コード")}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"行政区画種別"}, {u"名称", u"name", 1}, {u"行政コード", u"admCode", 2}},
     {u"行政区画種別"}, kFgdDisplayPointRed},
    {kFgdSbArea, u"街区域", u"SBArea", 8, kFgdSurfaceGeometry, kOrvKindPolygon, -8, u"街区符号",
     {{kOrvKindPolygon, {FgdCoded(u"種別", u"街区域種別"), FgdText(u"街区符号")}, {}},
      {kOrvKindPoint, {FgdText(u"街区符号")}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"街区域種別"}, {u"街区符号", u"sbaNo", 1}},
     {u"街区域種別"}, kFgdDisplayLine, true},
    {kFgdSbBdry, u"街区線", u"SBBdry", 9, kFgdCurveGeometry, kOrvKindArc, 0, u"",
     {{kOrvKindArc, {FgdRenderInt(u"@種別")}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"街区域種別"}},
     {u"街区域種別"}, kFgdDisplayLine},
    {kFgdSbaPt, u"街区の代表点", u"SBAPt", 10, kFgdPointGeometry, kOrvKindPoint, 0, u"街区符号",
     {{kOrvKindPoint, {FgdText(u"街区符号", kFgdLabel), FgdRenderInt(u"@種別")}, {}}},
     {{u"街区符号", u"sbaNo", 0}},
     {}, kFgdDisplayPointRed},
    {kFgdWa, u"水域", u"WA", 11, kFgdSurfaceGeometry, kOrvKindPolygon, -6, u"名称",
     {{kOrvKindPolygon, {FgdCoded(u"種別", u"水域種別"), FgdText(u"名称", kFgdLabel)}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"水域種別"}, {u"名称", u"name", 1}},
     {u"水域種別"}, kFgdDisplayAreaFill, true},
    {kFgdWl, u"水涯線", u"WL", 12, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc, {FgdCoded(u"種別", u"水涯線種別"), FgdText(u"名称", kFgdFrontLabel)}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"水涯線種別"}, {u"名称", u"name", 1}},
     {u"水涯線種別"}, kFgdDisplayLine},
    {kFgdWStrL, u"水部構造物線", u"WStrL", 28, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc, {FgdCoded(u"種別", u"水部構造物線種別"), FgdText(u"名称", kFgdLabel)}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"水部構造物線種別"}, {u"名称", u"name", 1}},
     {u"水部構造物線種別"}, kFgdDisplayLine},
    {kFgdWStrA, u"水部構造物面", u"WStrA", 29, kFgdSurfaceGeometry, kOrvKindPolygon, -5, u"名称",
     {{kOrvKindArc, {FgdRenderInt(u"Dummy")}, {}},
      {kOrvKindPolygon, {FgdCoded(u"種別", u"水部構造物面種別"), FgdText(u"名称", kFgdLabel)}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"水部構造物面種別"}, {u"名称", u"name", 1}},
     {u"水部構造物面種別"}, kFgdDisplayAreaFill, true},
    {kFgdCstline, u"海岸線", u"Cstline", 13, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc, {FgdCoded(u"種別", u"海岸線種別"), FgdText(u"名称", kFgdLabel)}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"海岸線種別"}, {u"名称", u"name", 1}},
     {u"海岸線種別"}, kFgdDisplayLine},
    {kFgdLeveeEdge, u"河川堤防表法肩法線", u"LeveeEdge", 14, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc, {FgdText(u"名称", kFgdLabel), FgdRenderInt(u"Dummy")}, {}}},
     {{u"名称", u"name", 0}},
     {}, kFgdDisplayLine},
    {kFgdRvrMgtBdry, u"河川区域界線", u"RvrMgtBdry", 15, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc, {FgdText(u"名称", kFgdLabel), FgdRenderInt(u"Dummy")}, {}}},
     {{u"名称", u"name", 0}},
     {}, kFgdDisplayLine},
    {kFgdBldA, u"建築物", u"BldA", 16, kFgdSurfaceGeometry, kOrvKindPolygon, -4, u"名称",
     {{kOrvKindPolygon, {FgdCoded(u"種別", u"建物種別"), FgdText(u"名称", kFgdFrontLabel)}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"建物種別"}, {u"名称", u"name", 1}},
     {u"建物種別"}, kFgdDisplayLine, true},
    {kFgdBldL, u"建築物の外周線", u"BldL", 17, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc, {FgdCoded(u"種別", u"建物種別"), FgdText(u"名称", kFgdFrontLabel)}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"建物種別"}, {u"名称", u"name", 1}},
     {u"建物種別"}, kFgdDisplayLine},
    {kFgdRdEdg, u"道路縁", u"RdEdg", 18, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc,
       {FgdCoded(u"種別", u"道路種別"), FgdText(u"名称", kFgdLabel), FgdCoded(u"管理主体", u"道路管理者種別", false)},
       {FgdCoded(u"種別", u"道路種別"), FgdCoded(u"管理主体", u"道路管理者種別", false), FgdText(u"名称", kFgdLabel),
        FgdText(u"路線番号", kFgdLabel), FgdCoded(u"幅員", u"道路幅員種別", false)}}},
     // The plain mode's own fields stand in another order than the
     // extended mode's: the plain names carry their plain field.
     {{u"種別", u"type", 0, kFgdAttrCode, u"道路種別"},
      {u"管理主体", nullptr, 1, kFgdAttrCode, u"道路管理者種別"},
      {nullptr, u"admOffice", 2, kFgdAttrCode, u"道路管理者種別"},
      {u"名称", nullptr, 2},
      {nullptr, u"name", 1},
      {u"路線番号", nullptr, 3},
      {u"幅員", nullptr, 4, kFgdAttrCode, u"道路幅員種別"}},
     {u"道路種別", u"道路管理者種別", u"道路幅員種別"}, kFgdDisplayLine},
    {kFgdRdMgtBdry, u"道路区域界線", u"RdMgtBdry", 19, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc, {FgdText(u"名称", kFgdLabel), FgdRenderInt(u"@Dummy")}, {}}},
     {{u"名称", u"name", 0}},
     {}, kFgdDisplayLine},
    {kFgdRdCompt, u"道路構成線", u"RdCompt", 21, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc,
       {FgdCoded(u"種別", u"道路構成線種別"), FgdCoded(u"管理主体", u"道路管理者種別", false), FgdText(u"名称", kFgdLabel)},
       {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"道路構成線種別"},
      {u"管理主体", u"admOffice", 1, kFgdAttrCode, u"道路管理者種別"},
      {u"名称", u"name", 2}},
     {u"道路構成線種別", u"道路管理者種別"}, kFgdDisplayLine},
    {kFgdRdASL, u"道路域分割線", u"RdASL", 22, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc, {FgdRenderInt(u"Dummy")}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"道路種別"}},
     {u"道路種別"}, kFgdDisplayLine},
    {kFgdRdArea, u"道路域", u"RdArea", 23, kFgdSurfaceGeometry, kOrvKindArc, -2, u"名称",
     {{kOrvKindPolygon,
       {FgdCoded(u"管理主体", u"道路管理者種別"), FgdText(u"名称", kFgdLabel)},
       {FgdCoded(u"管理主体", u"道路管理者種別"), FgdText(u"名称", kFgdLabel), FgdText(u"路線番号"),
        FgdCoded(u"幅員", u"道路幅員種別", false)}},
      {kOrvKindArc, {FgdCoded(u"種別", u"道路域種別")}, {}}},
     {{u"管理主体", nullptr, 0, kFgdAttrCode, u"道路管理者種別"},
      {u"名称", u"name", 1},
      {u"路線番号", nullptr, 2},
      {u"幅員", nullptr, 3, kFgdAttrCode, u"道路幅員種別"}},
     {u"道路管理者種別", u"道路幅員種別"}, kFgdDisplayLine, true},
    {kFgdRdSgmtA, u"道路区分面", u"RdSgmtA", 24, kFgdSurfaceGeometry, kOrvKindArc, -1, u"名称",
     {{kOrvKindPolygon,
       {FgdCoded(u"種別", u"道路区分面種別"), FgdText(u"名称", kFgdLabel), FgdCoded(u"管理主体", u"道路管理者種別", false)},
       {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"道路区分面種別"},
      {u"名称", u"name", 1},
      {u"管理主体", u"admOffice", 2, kFgdAttrCode, u"道路管理者種別"}},
     {u"道路区分面種別", u"道路管理者種別"}, kFgdDisplayAreaFill, true},
    {kFgdRailCL, u"軌道の中心線", u"RailCL", 20, kFgdCurveGeometry, kOrvKindArc, 0, u"名称",
     {{kOrvKindArc, {FgdCoded(u"種別", u"軌道種別"), FgdText(u"名称", kFgdLabel)}, {}}},
     {{u"種別", u"type", 0, kFgdAttrCode, u"軌道種別"}, {u"名称", u"name", 1}},
     {u"軌道種別"}, kFgdDisplayLine},
    {kFgdKensyoPt, u"検証点", u"KENSYOPT", 81, kFgdPointGeometry, kOrvKindPoint, 0, u"点名",
     {{kOrvKindPoint,
       {FGD_ADJUSTED_POINT(u"検証点種別"), FgdResidual(u"調整後残差X"), FgdResidual(u"調整後残差Y"),
        FgdResidual(u"調整後残差Dist")},
       {}}},
     {{u"点名", nullptr, 0},
      {u"種別", nullptr, 1, kFgdAttrCode, u"検証点種別"},
      {u"使用フラグ", nullptr, 2},
      {u"調整前残差", nullptr, 3, kFgdAttrResiduals},
      {u"調整後残差", nullptr, 6, kFgdAttrResiduals}},
     {u"検証点種別"}, kFgdDisplayPoint},
    {kFgdHyouteiPt, u"標定点", nullptr, 82, kFgdPointGeometry, kOrvKindPoint, 0, u"点名",
     {{kOrvKindPoint, {FGD_ADJUSTED_POINT(u"標定点種別")}, {}}},
     {{u"点名", nullptr, 0},
      {u"種別", nullptr, 1, kFgdAttrCode, u"標定点種別"},
      {u"使用フラグ", nullptr, 2},
      {u"調整前残差", nullptr, 3, kFgdAttrResiduals}},
     {u"標定点種別"}, kFgdDisplayPoint},
    {kFgdSagyoPt, u"整備作業用実測点", u"SAGYOPT", 103, kFgdPointGeometry, kOrvKindPoint, 0, u"点名称",
     {{kOrvKindPoint, {FgdCoded(u"種別", u"整備作業用実測点種別")}, {}}},
     {{u"種別", nullptr, 0, kFgdAttrCode, u"整備作業用実測点種別"}, {u"管理情報", nullptr, 1, kFgdAttrSurveyRecord}},
     {u"整備作業用実測点種別"}, kFgdDisplayPoint},
    {kFgdTinPolygon, u"図葉調整TINポリゴン", nullptr, kFgdCodeTinPolygon, kFgdTinGeometry, kOrvKindArc, 0, u"",
     {{kOrvKindPoint, {FgdCoded(u"Dummy", u"基準点種別")}, {}}},
     {},
     {}, kFgdDisplayNone},
};

// Stops the build when a layer slot is added without a row, or a row without a slot. It compares
// the counts alone: two rows in swapped places still pass, so the order has to be kept by hand.
static_assert(sizeof kFgdFeatures / sizeof kFgdFeatures[0] == kFgdLayerSlots);

}  // namespace

// AddFeatureFields puts these before the own fields of a kind, so in the extended mode own field k
// is column 18 + k. Positions 7 and 8 are also addressed by number there, to retitle the existence
// period, so a column added or moved ahead of them shifts what gets the new title. The extern
// declaration in the header is what makes this const array visible to other source files.
const FgdOwnField kFgdExtendedCommon[18] = {
    FgdText(u"id", 0, 32),          FgdText(u"uuid", 0, 32),         FgdText(u"出典地図情報レベル", 0, 32),
    FgdText(u"編集実施フラグ", 0, 0), FgdText(u"可視フラグ", 0, 0),     FgdText(u"三次元フラグ", 0, 0),
    FgdText(u"公開区分", 0, 67),     FgdText(u"存在期間_自", 0, 67),  FgdText(u"存在期間_至", 0, 67),
    FgdText(u"整備完了日", 0, 67),   FgdText(u"整備作業番号", 0, 32), FgdText(u"出典メタデータ", 0, 32),
    FgdText(u"基盤地図情報メタデータ", 0, 32), FgdText(u"出典元キー情報", 0, 32), FgdText(u"DM分類コード", 0, 32),
    FgdText(u"DM図形区分", 0, 32),  FgdText(u"最終更新日時", 0, 67), FgdText(u"最終更新ユーザーID", 0, 32),
};

// The last row, 更新フラグ, is added only when updateFlagField is set, so it has to stay last: own
// field k is then column 9 + k, and otherwise 8 + k. AddFeatureFields addresses columns 2 and 3,
// the existence period, by number. Unlike in the extended layout, these two are integers here.
const FgdOwnField kFgdPlainCommon[9] = {
    FgdText(u"id", 0, 32),
    FgdText(u"uuid", 0, 32),
    {.name = u"存在期間_自", .type = kFgdInt, .size = 67},
    {.name = u"存在期間_至", .type = kFgdInt, .size = 67},
    FgdText(u"整備完了日", 0, 67),
    FgdText(u"出典地図情報レベル", 0, 32),
    FgdText(u"出典メタデータ", 0, 32),
    FgdText(u"表示区分", 0, 32),
    {.name = u"更新フラグ", .type = kFgdInt, .size = 40, .codeList = u"更新フラグ"},
};

// These columns follow the own fields of a point layer, and the 管理情報 attribute row points at the
// first of them: own field 2 for the control points in the extended mode, after 種別 and 取込年月日, but
// 1 for 整備作業用実測点, after 種別 alone. The coded columns pass false for `render`, which leaves the
// layer's own 種別 as the render key, and 点名称 supplies the label. If rows are removed without
// lowering the 41, the array still compiles and ends in rows with a null name.
const FgdOwnField kFgdSurveyRecordFields[41] = {
    FgdCoded(u"図面系区分", u"図面系区分", false),
    FgdText(u"等級種別"),
    FgdText(u"基準点コード", 0, 32),
    FgdText(u"助言番号", 0, 32),
    FgdText(u"測量年度"),
    FgdText(u"計画機関種別"),
    FgdText(u"計画機関名"),
    FgdText(u"点名称", kFgdLabel, 32),
    FgdText(u"座標系", 0, 32),
    {.name = u"X", .type = kFgdText, .size = 32, .disp2 = 3},
    {.name = u"Y", .type = kFgdText, .size = 32, .disp2 = 3},
    FgdText(u"標高", 0, 32),
    FgdText(u"標高値有効小数桁数", 0, 32),
    {.name = u"地盤高", .type = kFgdText, .size = 32, .disp2 = 3},
    {.name = u"ジオイド高", .type = kFgdText, .size = 32, .disp2 = 3},
    {.name = u"アンテナ高", .type = kFgdText, .size = 32, .disp2 = 3},
    FgdText(u"測地系", 0, 32),
    FgdText(u"B", 0, 32),
    FgdText(u"L", 0, 32),
    {.name = u"都道府県コード", .type = kFgdInt, .size = 32},
    FgdText(u"都道府県", 0, 32),
    FgdText(u"行政コード", 0, 32),
    FgdText(u"市区町村", 0, 32),
    FgdText(u"成果表ファイル名", 0, 32),
    FgdText(u"点の記ファイル名", 0, 32),
    FgdText(u"その他ファイル名1", 0, 32),
    FgdText(u"その他ファイル名2", 0, 32),
    FgdCoded(u"測量区分", u"測量区分", false),
    FgdCoded(u"測量方式", u"基準点測量方式", false),
    FgdCoded(u"埋標形式", u"基準点埋標形式", false),
    FgdCoded(u"標識種別", u"基準点標識種別", false),
    FgdText(u"永久標識", 0, 32),
    FgdCoded(u"成果状態", u"基準点成果状態", false),
    FgdText(u"成果状態年月日"),
    FgdCoded(u"現況状態", u"基準点現況状態", false),
    FgdText(u"現況状態年月日"),
    FgdCoded(u"成果区分", u"基準点成果区分", false),
    FgdText(u"成果年月日"),
    FgdText(u"管理者", 0, 32),
    FgdText(u"備考", 0, 32),
    {.name = u"編集中フラグ", .type = kFgdBool, .size = 32},
};

// One title for each coded column of kFgdSurveyRecordFields, though in another order, which does
// no harm because columns find their list by title. A new coded survey column needs its title here
// as well, and an entry without a variant in the code tables, since AddSurveyRecordFields uses the
// table it finds without a null check.
const char16_t* const kFgdSurveyRecordLists[8] = {u"測量区分",       u"基準点標識種別", u"図面系区分",
                                                  u"基準点測量方式", u"基準点埋標形式", u"基準点成果状態",
                                                  u"基準点現況状態", u"基準点成果区分"};

// A plain array access with no range check: the slot must be below kFgdLayerSlots, and the count
// itself is not a valid argument. The reference stays valid for the whole run, since the table is
// a constant with static storage.
const FgdFeatureDef& FgdFeature(FgdLayerSlot slot) { return kFgdFeatures[slot]; }

// Codes do not rise with the rows, for example 26 and 27 stand between 7 and 8, so this is a scan
// and neither an index nor a binary search would do. The first row with the code wins, so a new
// type needs a code that no other row uses.
const FgdFeatureDef* FgdFeatureByCode(int handlerCode) {
  // The loop variable must stay a reference: its address is returned, and the address of a copy
  // would dangle once the loop ends.
  for (const FgdFeatureDef& def : kFgdFeatures)
    if (def.handlerCode == handlerCode) return &def;
  // An unknown code is an ordinary result here, so callers have to test for null before using the
  // row.
  return nullptr;
}

// Compares with the title that SetUpFeatureLayer gives the layer, so a layer that has been
// retitled is no longer found. The whole text has to match: 建築物 finds the surfaces and not
// 建築物の外周線, which begins with the same characters.
const FgdFeatureDef* FgdFeatureByTitle(const std::u16string& title) {
  // Each row has a title, so the comparison needs no null check. The same loop over `element`
  // would need one, because some rows have none.
  for (const FgdFeatureDef& def : kFgdFeatures)
    if (title == def.title) return &def;
  // An empty title ends here too, as no row has an empty one.
  return nullptr;
}
