// Set-ups of the place names, the annexes, the terrain and the auxiliary
// lines.
#include "attrdb/orv_db.h"
#include "exchange/basemap/ntxgml_class_defs.h"
#include "layers/orv_layer.h"
#include "platform/plat_logfont.h"

namespace {

constexpr NtxgmlField kRender = {.name = u"@Render", .type = kNtxInt, .size = 32, .render = 1};

// Elevation-like points: the symbol instead of the mark, blue labels of
// height 6.
void HeightPoints(const NtxgmlSetupScope& s) {
  NtxgmlSymbolPoints(s.layer, 0, 0, 255);
  if (LayerDisp* back = s.layer->GetDispFields(kOrvKindPoint, 1)) back->Font->lfHeight = -6;
}

void ContourExtras(const NtxgmlSetupScope& s) {
  for (int set = 0; set < 2; ++set) {
    LayerDisp* disp = s.layer->GetDispFields(kOrvKindArc, set);
    if (!disp) continue;
    disp->Font->lfHeight = 5;
    disp->Font->lfItalic = 1;
    NtxgmlSetLabelColour(s.layer, kOrvKindArc, set, 200, 160, 60);
  }
  s.table->SetCellInt(s.table->FindField(u"@表示位置"), 0, 5);
}

constexpr std::initializer_list<NtxgmlAttr> kNaturalNameAttrs = {
    {u"type", 6},   {u"admCode", 7}, {u"preName", 8}, {u"citName", 9}, {u"name", 10},    {u"kana", 11},
    {u"rj", 12},    {u"Aname", 13},  {u"Akana", 14},  {u"Arj", 15},    {u"gaijiFlg", 16}};

constexpr std::initializer_list<NtxgmlField> kNaturalNameFields = {
    NtxText(u"種別", 32),         NtxText(u"行政コード", 32),   NtxText(u"県等名称", 32),
    NtxText(u"市等名称", 32),     NtxText(u"名称", 32, true),   NtxText(u"名称よみ", 32),
    NtxText(u"名称ローマ字", 32), NtxText(u"別称", 32, true),   NtxText(u"別称よみ", 32),
    NtxText(u"別称ローマ字", 32), NtxInt(u"外字フラグ", 32),    kRender};

const NtxgmlClassDef kClasses[] = {
    {.ftCode = 10500,
     .setup = u"SetupCSPt",
     .fields = {NtxText(u"点コード", 32), NtxText(u"地点名", 32), NtxText(u"確認日", 32), NtxText(u"DRMコード", 32),
                kRender},
     .attrs = {{u"csCode", 6}, {u"ptName", 7}, {u"conDate", 8}, {u"drmCode", 9}},
     .placeNameRender = 73},
    {.ftCode = 10400,
     .setup = u"SetupPFPt",
     .fields = {NtxText(u"種別", 32), NtxText(u"行政コード", 32), NtxText(u"施設名", 32, true), NtxText(u"住所", 32),
                kRender},
     .attrs = {{u"type", 6}, {u"admCode", 7}, {u"pfName", 8}, {u"Address", 9}},
     .placeNameRender = 72},
    {.ftCode = 10250,
     .setup = u"SetupNNFLine",
     .fields = kNaturalNameFields,
     .attrs = kNaturalNameAttrs,
     .placeNameRender = 5201},
    {.ftCode = 10200,
     .setup = u"SetupNNFPt",
     .fields = kNaturalNameFields,
     .attrs = kNaturalNameAttrs,
     .placeNameRender = 71},
    {.ftCode = 10100,
     .setup = u"SetupNRPt",
     .fields = {NtxText(u"種別", 32), NtxText(u"行政コード", 32), NtxText(u"県等名称", 32), NtxText(u"市等名称", 32),
                NtxText(u"名称", 32, true), NtxText(u"県等よみ", 32), NtxText(u"市等よみ", 32), NtxText(u"よみ", 32),
                NtxText(u"飛地フラグ", 32), NtxText(u"外字フラグ", 32), kRender},
     .attrs = {{u"type", 6}, {u"admCode", 7}, {u"preName", 8}, {u"citName", 9}, {u"name", 10}, {u"preN_kana", 11},
               {u"citN_kana", 12}, {u"kana", 13}, {u"tobichiFlg", 14}, {u"gaijiFlg", 15}},
     .placeNameRender = 70},
    {.ftCode = 9201,
     .setup = u"SetupVLine",
     .fields = {NtxInt(u"対象種別", 40), NtxInt(u"描画順", 40)},
     .attrs = {{u"rltFtrType", 9}, {u"drwOrder", 10}}},
    {.ftCode = 8301, .setup = u"SetupWoodRes"},
    {.ftCode = 8205, .setup = u"SetupVegeClassL"},
    {.ftCode = 8202, .setup = u"SetupPwrTrnsmL"},
    {.ftCode = 8201,
     .setup = u"SetupRailCL",
     .fields = {NtxCoded(u"種別", u"鉄道中心線種別種別"), NtxCoded(u"単複", u"単複種別"),
                NtxCoded(u"状態", u"鉄道中心線状態種別"), NtxInt(u"階層順", 32), NtxText(u"駅コード", 32),
                NtxText(u"路線コード", 32)},
     .lists = {{3,
                u"鉄道中心線種別種別",
                {{u"普通鉄道（ＪＲ）", 1}, {u"普通鉄道（ＪＲ以外）", 2}, {u"路面鉄道", 3}, {u"特殊鉄道", 4}, {u"索道", 5},
                 {u"不明", 8}}},
               {1, u"単複種別", {{u"非表示", 1}, {u"単線", 2}, {u"複線以上", 3}, {u"側線", 4}, {u"駅部分", 5}}},
               {2,
                u"鉄道中心線状態種別",
                {{u"通常部", 1}, {u"橋・高架", 2}, {u"トンネル", 3}, {u"地下", 4}, {u"雪覆い", 5}, {u"運休中", 6},
                 {u"その他", 7}, {u"不明", 8}}}},
     .attrs = {{u"type", 9, 3}, {u"snglDbl", 10, 1}, {u"railState", 11, 2}, {u"lvOrder", 12}, {u"staCode", 13},
               {u"rtCode", 14, 0, 6}}},
    // Monuments map their name as the power plants do.
    {.ftCode = 4104, .setup = u"SetupMonument", .fields = {NtxText(u"名称", 40, true)}, .attrs = {{u"name", 9}}},
    {.ftCode = 8105, .setup = u"SetupRTwr"},
    {.ftCode = 8104, .setup = u"SetupVegeClassP"},
    {.ftCode = 8103, .setup = u"SetupPwrPlnt", .fields = {NtxText(u"名称", 40, true)}, .attrs = {{u"name", 9}}},
    {.ftCode = 7700,
     .setup = u"SetupWAltiWDpth",
     .fields = {NtxCoded(u"種別", u"水面標高_水深種別"), NtxText(u"標高値水深値", 40, true)},
     .lists = {{1, u"水面標高_水深種別", {{u"水面標高", 1}, {u"水深", 2}}}},
     .attrs = {{u"type", 9, 1}, {u"altiDpth", 10}}},
    {.ftCode = 7600,
     .setup = u"SetupTpgphSbl",
     .fields = {NtxCoded(u"種別", u"地形記号種別")},
     .lists = {{1, u"地形記号種別", {{u"砂礫地（領域不明瞭）", 1}, {u"雨裂（下部）", 2}}}},
     .attrs = {{u"type", 9, 1}}},
    {.ftCode = 7500,
     .setup = u"SetupTpgphLine",
     .fields = {NtxCoded(u"種別", u"地形表記線種別")},
     .lists = {{1,
                u"地形表記線種別",
                {{u"土崖（堅固な斜面）", 1}, {u"土崖（堅固でない斜面）", 2}, {u"崖等（不明）", 3}, {u"岩崖", 4}, {u"岩", 5},
                 {u"雨裂（上部）", 6}, {u"凹地方向線（大凹地）", 7}, {u"凹地方向線（小凹地）", 8}, {u"隠顕岩", 9},
                 {u"干潟界", 10}, {u"枯れ川水涯線", 11}, {u"湖底急斜面", 12}, {u"水部凹地方向線", 13}}}},
     .attrs = {{u"type", 9, 1}}},
    {.ftCode = 7400,
     .setup = u"SetupTpgphArea",
     .fields = {NtxCoded(u"種別", u"地形表記面種別")},
     .lists = {{1, u"地形表記面種別", {{u"湿地", 1}, {u"万年雪", 2}, {u"砂礫地（領域明瞭）", 3}}}},
     .attrs = {{u"type", 9, 1}}},
    {.ftCode = 7370,
     .setup = u"SetupIsbt",
     .fields = {NtxCoded(u"種別", u"等深線種別"), NtxText(u"水深値", 40)},
     .lists = {{1, u"等深線種別", {{u"通常部", 1}, {u"数値部", 2}, {u"崖部", 3}}}},
     .attrs = {{u"type", 9, 1}, {u"depth", 10}}},
    {.ftCode = 7350,
     .setup = u"SetupCntr",
     .fields = {NtxCoded(u"種別", u"等高線種別"), NtxText(u"標高", 32),
                {.name = u"@表示位置", .type = kNtxAlign, .size = 57, .keyF = 1, .keyB = 1, .align = 1},
                {.name = u"@ROT", .type = kNtxRotation, .size = 47, .keyF = 1, .keyB = 1, .calc = u"$DegCenterPos"},
                {.name = u"@標高",
                 .type = kNtxText,
                 .size = 56,
                 .keyF = 1,
                 .keyB = 1,
                 .calc = u"cond(or(eq({地物種別コード},7352), eq({地物種別コード},7372)) , {標高} , \"\" )"}},
     .lists = {{1, u"等高線種別", {{u"通常部", 1}, {u"数値部", 2}, {u"崖部", 3}}}},
     .attrs = {{u"type", 9, 1}, {u"alti", 10}},
     .extras = ContourExtras},
    {.ftCode = 7200,
     .setup = u"SetupElevPt",
     .fields = {NtxCoded(u"種別", u"標高点種別"),
                {.name = u"標高", .type = kNtxText, .size = 32, .keyF = 1, .keyB = 1, .head = u" "}},
     .lists = {{1,
                u"標高点種別",
                {{u"標高点", 1}, {u"等高線構成点", 2}, {u"特別標高点", 3}, {u"グリッド標高点", 4}, {u"その他", 9},
                 {u"不明", 10}, {u"", 0}}}},
     .attrs = {{u"type", 9, 1}, {u"alti", 10}},
     .extras = HeightPoints},
    {.ftCode = 7100,
     .setup = u"SetupGCP",
     .fields = {NtxCoded(u"種別", u"測量の基準点種別"), NtxText(u"助言番号", 32), NtxText(u"計画機関名", 32),
                NtxText(u"等級種別", 32), NtxText(u"基準点コード", 32), NtxText(u"点名称", 32), NtxText(u"B", 32),
                NtxText(u"L", 32),
                {.name = u"標高値", .type = kNtxReal, .size = 32, .keyF = 1, .keyB = 1, .disp2 = 1},
                NtxInt(u"標高値有効小数桁数", 32), {.name = u"楕円体高", .type = kNtxText, .size = 32, .charSize = 0}},
     .lists = {{1,
                u"測量の基準点種別",
                {{u"電子基準点", 1}, {u"三角点", 2}, {u"水準点", 3}, {u"多角点", 4}, {u"地殻変動観測点", 4}, {u"磁気点", 5},
                 {u"VLBI観測点", 6}, {u"その他の国家基準点", 7}, {u"水路測量標", 8}, {u"公共基準点", 9},
                 {u"公共水準点他", 10}, {u"街区基準点", 11}, {u"その他の基準点", 12}}}},
     .attrs = {{u"type", 9, 1}, {u"advNo", 10}, {u"orgName", 11}, {u"gcpClass", 12}, {u"gcpCode", 13},
               {u"gcpName", 14}, {u"B", 15}, {u"L", 16}, {u"alti", 17}, {u"altiAcc", 18}, {u"ellpsdHgt", 19}},
     .extras = HeightPoints},
};

}  // namespace

const std::span<const NtxgmlClassDef> kNtxgmlOtherClasses(kClasses);
