// Set-ups of the water features and of the land use.
#include "exchange/basemap/ntxgml_class_defs.h"
#include "layers/orv_layer.h"

namespace {

// Used as list 3 by classes 5300, 5400, 5500 and 6200, so a changed number here changes what is
// stored for all four. The list stands at namespace scope, which keeps its backing array alive for
// the whole run.
constexpr std::initializer_list<NtxgmlCode> kRiverAdministrators = {
    {u"国", 1}, {u"都道府県", 2}, {u"市区町村", 3}, {u"その他", 8}, {u"不明", 9}};

void WaterAreaExtras(const NtxgmlSetupScope& s) {
  NtxgmlNoArcInquiry(s);
  // Only the switches for third argument 1 go off here; this loop does not touch those for 0, in
  // contrast to ThirdSwitchOn, which sets both.
  for (int n = 1; n <= 4; ++n) NtxgmlSetDrawSwitch(s.layer, kOrvKindArc, 1, n, false);
}

// Sets switch 3 for both values of the third argument, so the two agree. An extras function
// receives only the scope, hence the two thin wrappers below that fix the kind: polygon for class
// 5400, arc for 5500 and 5900.
void ThirdSwitchOn(OrvLayer* layer, int kind) {
  NtxgmlSetDrawSwitch(layer, kind, 1, 3, true);
  NtxgmlSetDrawSwitch(layer, kind, 0, 3, true);
}
void PolygonThirdSwitch(const NtxgmlSetupScope& s) { ThirdSwitchOn(s.layer, kOrvKindPolygon); }
void ArcThirdSwitch(const NtxgmlSetupScope& s) { ThirdSwitchOn(s.layer, kOrvKindArc); }
void BlueSymbolPoints(const NtxgmlSetupScope& s) { NtxgmlSymbolPoints(s.layer, 0, 0, 255); }
// Switches 1 and 2 change as a pair, one off and the other on. No colour is passed, whereas
// BlueSymbolPoints hands 0, 0, 255 to its helper.
void SymbolPointsKeepColour(const NtxgmlSetupScope& s) {
  NtxgmlSetDrawSwitch(s.layer, kOrvKindPoint, 1, 1, false);
  NtxgmlSetDrawSwitch(s.layer, kOrvKindPoint, 1, 2, true);
}

// The numbers in .attrs must follow the order of .fields: columns 1 to 8 belong to the common
// attributes, so the first class field is column 9. In class 5300, "rivCtg" goes to column 11, the
// third field, through list 2. A list is found by its number, not its place, so class 6200 can
// hold list 3 alone. The reader takes the list number from four bits, so it must stay below 16.
// Two texts may share a code, as the two spellings with code 14 in class 6300 do.
const NtxgmlClassDef kClasses[] = {
    {.ftCode = 5000,
     .setup = u"SetupWA",
     .fields = {NtxCoded(u"種別", u"水域種別"), NtxText(u"名称", 40)},
     .lists = {{1, u"水域種別", {{u"海", 1}, {u"河川・湖池", 2}}}},
     .attrs = {{u"type", 9, 1}, {u"name", 10}},
     .extras = WaterAreaExtras},
    {.ftCode = 5100,
     .setup = u"SetupCstline",
     .fields = {NtxCoded(u"種別", u"海岸線種別"), NtxText(u"名称", 40, true)},
     .lists = {{1,
                u"海岸線種別",
                {{u"通常部", 1}, {u"岩等に接する部分", 2}, {u"堤防等に接する部分", 3}, {u"河口線", 4}, {u"その他", 8},
                 {u"不明", 9}}}},
     .attrs = {{u"type", 9, 1}, {u"name", 10}}},
    {.ftCode = 5200,
     .setup = u"SetupWL",
     .fields = {NtxCoded(u"種別", u"水涯線種別"), NtxText(u"名称", 40, true)},
     .lists = {{1,
                u"水涯線種別",
                {{u"河川（通常部）", 1}, {u"河川（岩等に接する部分）", 2}, {u"河川（堤防等に接する部分）", 3},
                 {u"河口線", 4}, {u"湖池界線（河川側）", 5}, {u"湖池（通常部）", 6}, {u"湖池（岩等に接する部分）", 7},
                 {u"湖池（堤防等に接する部分）", 8}, {u"湖池界線（湖池側）", 9}, {u"その他", 18}, {u"不明", 19},
                 {u"用水路", 20}}}},
     .attrs = {{u"type", 9, 1}, {u"name", 10}}},
    {.ftCode = 5300,
     .setup = u"SetupRvrCL",
     .fields = {NtxCoded(u"種別", u"河川中心線種別"), NtxText(u"名称", 40, true), NtxCoded(u"河川分類", u"河川分類種別"),
                NtxCoded(u"河川管理主体", u"河川管理主体種別"), NtxText(u"河川コード", 40)},
     .lists = {{1,
                u"河川中心線種別",
                {{u"細河川（通常部）", 1}, {u"細河川（枯れ川部）", 2}, {u"河川中心線（通常部）", 3},
                 {u"河川中心線（枯れ川部）", 4}, {u"人工水路（空間）", 5}, {u"人工水路（地下）", 6}, {u"用水路", 7},
                 {u"その他", 8}, {u"不明", 9}}},
               {2,
                u"河川分類種別",
                {{u"一級河川", 1}, {u"二級河川", 2}, {u"準用河川", 3}, {u"普通河川", 4}, {u"その他", 8}, {u"不明", 9}}},
               {3, u"河川管理主体種別", kRiverAdministrators}},
     .attrs = {{u"type", 9, 1}, {u"name", 10}, {u"rivCtg", 11, 2}, {u"admOfcRiv", 12, 3}, {u"rivCode", 13}}},
    {.ftCode = 5400,
     .setup = u"SetupWStrA",
     .fields = {NtxCoded(u"種別", u"水部構造物面種別"), NtxText(u"名称", 40, true),
                NtxCoded(u"河川管理主体", u"河川管理主体種別")},
     .lists = {{1, u"水部構造物面種別", {{u"ダム", 1}, {u"桟橋", 7}}}, {3, u"河川管理主体種別", kRiverAdministrators}},
     .attrs = {{u"type", 9, 1}, {u"name", 10}, {u"admOfcRiv", 11, 3}},
     .extras = PolygonThirdSwitch},
    {.ftCode = 5500,
     .setup = u"SetupWStrL",
     .fields = {NtxCoded(u"種別", u"水部構造物線種別"), NtxText(u"名称", 40, true),
                NtxCoded(u"河川管理主体", u"河川管理主体種別"), NtxArrow()},
     .lists = {{1,
                u"水部構造物線種別",
                {{u"ダム", 1}, {u"堰", 2}, {u"水門", 3}, {u"滝（落口）", 4}, {u"水制", 5}, {u"河川トンネル口", 6},
                 {u"桟橋", 7}}},
               {3, u"河川管理主体種別", kRiverAdministrators}},
     .attrs = {{u"type", 9, 1}, {u"name", 10}, {u"admOfcRiv", 11, 3}},
     .extras = ArcThirdSwitch},
    {.ftCode = 5800, .setup = u"SetupWfArea", .extras = BlueSymbolPoints},
    {.ftCode = 5900,
     .setup = u"SetupWRltLine",
     .fields = {NtxCoded(u"種別", u"水部表記線種別"), NtxText(u"名称", 40, true), NtxArrow()},
     // The gap in the first two texts is one ideographic space.
     .lists = {{1,
                u"水部表記線種別",
                {{u"水上・海上交通\u3000船舶", 1}, {u"水上・海上交通\u3000航路の軌跡", 2}, {u"流水方向", 3}}}},
     .attrs = {{u"type", 9, 1}},
     .extras = ArcThirdSwitch},
    {.ftCode = 6100, .setup = u"SetupSpcfArea"},
    {.ftCode = 6200,
     .setup = u"SetupPark",
     .fields = {NtxText(u"名称", 40, true), NtxCoded(u"公園管理主体", u"公園管理主体種別")},
     .lists = {{3, u"公園管理主体種別", kRiverAdministrators}},
     .attrs = {{u"name", 9}, {u"admOfcPk", 10, 3}}},
    {.ftCode = 6300,
     .setup = u"SetupLUSbl",
     .fields = {NtxCoded(u"種別", u"土地利用記号種別")},
     .lists = {{1,
                u"土地利用記号種別",
                {{u"墓地", 1}, {u"田", 2}, {u"畑", 3}, {u"茶畑", 4}, {u"果樹園", 5}, {u"広葉樹林", 6}, {u"針葉樹林", 7},
                 {u"竹林", 8}, {u"ヤシ科樹林", 9}, {u"ハイマツ地", 10}, {u"笹地", 11}, {u"荒地", 12}, {u"温泉", 13},
                 {u"噴火口・噴気孔", 14}, {u"噴火口・噴気口", 14}, {u"史跡・名勝・天然記念物", 15}, {u"城跡", 16},
                 {u"採鉱地", 17}, {u"港湾", 18}, {u"漁港", 19}}}},
     .attrs = {{u"type", 9, 1}},
     .extras = SymbolPointsKeepColour},
};

}  // namespace

// The span takes its length from the array, so a new entry is counted without further change. It
// only points at kClasses, which therefore has to keep static storage.
const std::span<const NtxgmlClassDef> kNtxgmlWaterClasses(kClasses);
