// Set-ups of the annotation class and of the administrative and block
// boundaries.
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/basemap/ntxgml_class_defs.h"

namespace {

void AnnoExtras(const NtxgmlSetupScope& s) {
  // The annotation code is not a render key here, the class code included.
  for (int i = 0; i < s.table->GetFieldCount(); ++i)
    if (OrvDbField* field = s.table->GetField(i)) field->RenderKey = 0;
  NtxgmlSymbolPoints(s.layer, 0, 0, 0);
  s.table->SetCellInt(s.table->FindField(u"@配置"), 0, 4);
}

void RedSymbolPoints(const NtxgmlSetupScope& s) { NtxgmlSymbolPoints(s.layer, 255, 0, 0); }

const NtxgmlClassDef kClasses[] = {
    {.ftCode = 100,
     .setup = u"SetupAnno",
     .fields = {NtxInt(u"注記分類コード", 32), NtxText(u"漢字", 32, true), NtxText(u"読み", 32),
                {.name = u"字列", .type = kNtxText, .size = 40, .dbName = u"字列種別", .mapField = u"種別",
                 .keyField = u"CODE"},
                {.name = u"配置角度", .type = kNtxNumeric, .size = 32, .disp1 = 0, .disp2 = 1},
                NtxInt(u"代表点表示", 32), NtxInt(u"総文字数", 32),
                {.name = u"@配置", .type = kNtxAlign, .size = 74, .keyF = 1, .keyB = 1},
                {.name = u"@書体", .type = kNtxFont, .size = 78, .keyF = 1, .keyB = 1, .dbName = u"注記文字形",
                 .mapField = u"フォント", .keyField = u"コード", .linkMode = 1, .refField = u"@注記分類コード"},
                {.name = u"@字色", .type = kNtxColour, .size = 65, .keyF = 1, .keyB = 1, .dbName = u"注記文字形",
                 .mapField = u"文字色", .keyField = u"コード", .linkMode = 1, .refField = u"@注記分類コード"},
                {.name = u"@回転角度", .type = kNtxRotation, .size = 52, .keyF = 1, .keyB = 1},
                NtxInt(u"@注記分類コード", 83)},
     .lists = {{2, u"字列種別", {{u"水平", 1}, {u"垂直", 2}, {u"水平自由", 3}, {u"垂直自由", 4}}}},
     .attrs = {{u"annoCtg", 9}, {u"knj", 10}, {u"kana", 11}, {u"arrng", 12}, {u"arrngAgl", 13}, {u"repPt", 14},
               {u"noChar", 15}},
     .extras = AnnoExtras},
    {.ftCode = 1100,
     .setup = u"SetupAdmArea",
     .fields = {NtxText(u"名称", 32), NtxText(u"読み", 32)},
     .attrs = {{u"name", 9}, {u"kana", 10}}},
    {.ftCode = 1200,
     .setup = u"SetupAdmBdry",
     .fields = {NtxCoded(u"種別", u"行政区画界線種別")},
     .lists = {{1,
                u"行政区画界線種別",
                {{u"都府県界", 1}, {u"北海道総合振興局・振興局", 2}, {u"市区町村界", 3}, {u"郡市・東京都の区界", 4},
                 {u"町村・指定都市の区界", 5}, {u"大字・町・丁目界", 6}, {u"所属界", 7}, {u"未定", 8},
                 {u"その他", 9}, {u"不明", 10}}}},
     .attrs = {{u"type", 9, 1}}},
    {.ftCode = 1300,
     .setup = u"SetupAdmPt",
     .fields = {NtxCoded(u"種別", u"行政区画代表点種別"), NtxText(u"名称", 32, true), NtxText(u"読み", 32, true),
                NtxInt(u"表示区分", 32)},
     .lists = {{1,
                u"行政区画代表点種別",
                {{u"都道府県", 1}, {u"北海道総合振興局・振興局", 2}, {u"郡市・東京都の区", 3},
                 {u"町村・指定都市の区", 4}, {u"その他", 9}, {u"不明", 10}}}},
     .attrs = {{u"type", 9, 1}, {u"name", 10}, {u"kana", 11}, {u"vis", 12}},
     .extras = RedSymbolPoints},
    {.ftCode = 1400,
     .setup = u"SetupCommBdry",
     .fields = {NtxCoded(u"種別", u"町字界線種別"), NtxText(u"名称", 32, true), NtxInt(u"表示区分", 32)},
     .lists = {{1,
                u"町字界線種別",
                {{u"都道府県界部", 1}, {u"北海道総合振興局・振興局", 2}, {u"郡市・東京都の区界部", 3},
                 {u"町村・指定都市の区界部", 4}, {u"大字・町・丁目界", 5}, {u"その他", 8}, {u"不明", 9}}}},
     .attrs = {{u"type", 9, 1}, {u"name", 10}, {u"vis", 11}}},
    {.ftCode = 1500,
     .setup = u"SetupCommPt",
     .fields = {NtxCoded(u"種別", u"町字の代表点種別"), NtxText(u"名称", 32, true), NtxText(u"読み", 32, true),
                NtxInt(u"表示区分", 32)},
     .lists = {{1, u"町字の代表点種別", {{u"大字・町・丁目", 1}}}},
     .attrs = {{u"type", 9, 1}, {u"name", 10}, {u"kana", 11}, {u"vis", 12}},
     .extras = RedSymbolPoints},
    {.ftCode = 1600,
     .setup = u"SetupSBArea",
     .fields = {NtxCoded(u"種別", u"街区域種別"), NtxText(u"街区符号", 32, true)},
     .lists = {{1, u"街区域種別", {{u"住居表示地域", 1}, {u"その他の地域", 2}, {u"不明", 9}}}},
     .attrs = {{u"type", 9, 1}, {u"sbNo", 10}}},
    // The two block classes carry the display column their "vis" maps to,
    // like the town boundaries and town points.
    {.ftCode = 1700, .setup = u"SetupSBBdry", .fields = {NtxInt(u"表示区分", 32)}, .attrs = {{u"vis", 9}}},
    {.ftCode = 1800,
     .setup = u"SetupSBAPt",
     .fields = {NtxText(u"街区符号", 32, true), NtxInt(u"表示区分", 32)},
     .attrs = {{u"sbNo", 9}, {u"vis", 10}},
     .extras = RedSymbolPoints},
};

}  // namespace

const std::span<const NtxgmlClassDef> kNtxgmlBoundaryClasses(kClasses);
