// Set-ups of the buildings and structures.
#include "attrdb/orv_db.h"
#include "exchange/basemap/ntxgml_class_defs.h"

namespace {

void BlueSymbolPoints(const NtxgmlSetupScope& s) { NtxgmlSymbolPoints(s.layer, 0, 0, 255); }

void OutlineRenderDefault(const NtxgmlSetupScope& s) {
  s.table->SetCellInt(s.table->GetFieldCount() - 1, 0, 0);
}

constexpr NtxgmlField Elevation(const char16_t* name) {
  return {.name = name, .type = kNtxReal, .size = 8, .disp1 = 0, .disp2 = 2};
}

// The name of a building shows in front only.
constexpr NtxgmlField FrontName() { return {.name = u"名称", .type = kNtxText, .size = 40, .keyF = 1}; }

const NtxgmlClassDef kClasses[] = {
    {.ftCode = 3100,
     .setup = u"SetupBldA",
     .fields = {NtxCoded(u"種別", u"建築物種別"), NtxInt(u"階層順", 40), FrontName()},
     .lists = {{1,
                u"建築物種別",
                {{u"普通建物", 1}, {u"堅ろう建物", 2}, {u"高層建物", 3}, {u"普通無壁舎", 4}, {u"堅ろう無壁舎", 5},
                 {u"その他", 8}, {u"不明", 9}}}},
     .attrs = {{u"type", 9, 1}, {u"lvOrder", 10}, {u"drwOrder", 10}, {u"name", 11}, {u"grElv", 12}, {u"repElv", 13},
               {u"maxElv", 14}, {u"gElvCode", 15}, {u"uElvCode", 16}, {u"spcFlg", 17}},
     .variantFtCode = 3103,
     .variantFields = {Elevation(u"接地面標高"), Elevation(u"中央値標高"), Elevation(u"最大標高"),
                       NtxInt(u"接地面標高種別コード", 8), NtxInt(u"上面標高種別コード", 8), NtxInt(u"識別フラグ", 8)},
     .extras = NtxgmlNoArcInquiry},
    {.ftCode = 3101,
     .setup = u"SetupBldL",
     .fields = {NtxCoded(u"種別", u"建築物の外周線種別"), NtxInt(u"階層順", 40), FrontName(),
                {.name = u"@Render", .type = kNtxInt, .size = 32, .render = 1}},
     .lists = {{1,
                u"建築物の外周線種別",
                {{u"普通建物", 1}, {u"堅ろう建物", 2}, {u"高層建物", 3}, {u"普通無壁舎", 4}, {u"堅ろう無壁舎", 5},
                 {u"その他", 8}, {u"不明", 9}}}},
     .attrs = {{u"type", 9, 1}, {u"lvOrder", 10}, {u"drwOrder", 10}, {u"name", 11}},
     .extras = OutlineRenderDefault},
    {.ftCode = 3200,
     .setup = u"SetupBldSbl",
     .fields = {NtxCoded(u"種別", u"建物等記号種別"), FrontName()},
     .lists = {{1,
                u"建物等記号種別",
                {{u"官公署", 1}, {u"裁判所", 2}, {u"税務署", 3}, {u"外国公館", 4}, {u"市役所・東京都の区役所", 5},
                 {u"町村役場・政令指定都市の区役所", 6}, {u"警察署", 41}, {u"交番", 11}, {u"消防署", 42},
                 {u"高等学校・中等教育学校", 12}, {u"中学校", 13}, {u"小学校", 14}, {u"病院", 43}, {u"保健所", 44},
                 {u"老人ホーム", 15}, {u"図書館", 17}, {u"郵便局", 18}, {u"灯台", 21}, {u"神社", 31}, {u"寺院", 32},
                 {u"指示点", 90}, {u"博物館", 16}}}},
     .attrs = {{u"type", 9, 1}, {u"name", 10}},
     .extras = BlueSymbolPoints},
    {.ftCode = 4100,
     .setup = u"SetupStrctSbl",
     .fields = {NtxCoded(u"種別", u"構造物記号記号種別")},
     .lists = {{1,
                u"構造物記号記号種別",
                {{u"煙突", 1}, {u"風車", 2}, {u"油井・ガス井", 3}, {u"記念碑", 4}, {u"自然災害伝承碑", 5}}}},
     .attrs = {{u"type", 9, 1}},
     .extras = BlueSymbolPoints},
    {.ftCode = 4200,
     .setup = u"SetupStrctLine",
     .fields = {NtxCoded(u"種別", u"構造物線種別")},
     .lists = {{1, u"構造物線種別", {{u"高塔", 1}, {u"坑口", 2}}}},
     .attrs = {{u"type", 9, 1}}},
    {.ftCode = 4300,
     .setup = u"SetupStrctArea",
     .fields = {NtxCoded(u"種別", u"構造物面種別")},
     .lists = {{1, u"構造物面種別", {{u"巨大構造物", 1}, {u"タンク", 2}}}},
     .attrs = {{u"type", 9, 1}},
     .extras = NtxgmlNoArcInquiry},
};

}  // namespace

const std::span<const NtxgmlClassDef> kNtxgmlBuildingClasses(kClasses);
