#include "foundation/qy_variant_kanji.h"

#include <memory>

namespace {

// Groups of characters that are variant forms of one another, separated by
// spaces; the first character of each group is its representative.
constexpr char16_t kGroups[] =
    u"治冶 鍜鍛 韻韵 閏閠 映暎 穎頴 園薗 岡崗 歌謌 崖崕 栢柏 刈苅 刊刋 "
    u"館舘 岩嵒 喜憙 旗籏 砧碪 競竸 尭堯 傑杰 倦劵 耕畊 坂阪 宍肉 裏裡 "
    u"亜亞 穐龝 悪惡 芦蘆 鯵鰺 圧壓 庵菴 囲圍 為爲 医醫 育毓 一弌 壱壹 "
    u"稲稻 飲飮 淫婬 隠隱 卯夘 欝鬱 厩廐廏 叡睿 営營 曳曵 栄榮 衛衞 詠咏 "
    u"駅驛 円圓 煙烟 艶艷 塩鹽 奥奧 往徃 応應 欧歐 殴毆 鴬鶯 沖冲 穏穩 "
    u"仮假 価價 嘩譁 峨峩 画畫 会會 解觧 回囘 壊壞 怪恠 懐懷 絵繪 蟹蠏 "
    u"碍礙 蓋盖葢 蛎蠣 鈎鉤 拡擴 撹攪 殻殼 覚覺 学學斈 岳嶽 楽樂 竃竈 "
    u"釜釡 粥鬻 勧勸 巻卷 歓歡 潅灌 缶罐 観觀 諌諫 鑑鑒 関關 陥陷 巌巖 "
    u"雁鴈鳫 顔顏 器噐 奇竒 期朞 棋棊 棄弃 帰歸皈 気氣 亀龜 偽僞 戯戲 "
    u"犠犧 却卻 糾糺 旧舊 拠據 挙擧舉 京亰 峡峽 挟挾 況况 狭狹 暁曉 区區 "
    u"駆驅 勲勳 群羣 径徑逕 恵惠 憩憇 携攜 渓溪谿 経經 継繼 茎莖 蛍螢 "
    u"軽輕 頚頸 鶏鷄 芸藝 欠缺 決决 倹儉 剣劍劔劒剱釼 圏圈 検檢 権權 献獻 "
    u"県縣 険險 顕顯 験驗 厳嚴 虎乕 鼓皷 効效 広廣 恒恆 晃晄 稿稾 鉱礦鑛 "
    u"劫刧 号號 轟軣 国國 嵯嵳 済濟 砕碎 斎齋 剤劑 財戝 冴冱沍 崎嵜 桜櫻 "
    u"冊册 雑雜 皐皋 参參 惨慘 桟棧 蚕蠶 讃讚 賛贊 残殘 糸絲 紙帋 歯齒 "
    u"事亊 児兒 爾尓 辞辭 湿濕 質貭 実實 篠筱 蕊蘂蕋 舎舍 写冩寫 釈釋 "
    u"呪咒 寿壽 収收 讐讎 従從 渋澁澀 獣獸 縦縱 粛肅 準凖 処處 叙敍敘 "
    u"嘗甞 奨奬獎 将將 廠厰 松枩 焼燒 称稱 証證 乗乘 剰剩 場塲 壌壤 嬢孃 "
    u"条條 浄淨 畳疊疉疂 穣穰 譲讓 醸釀 嘱囑 触觸 唇脣 寝寢 慎愼 晋晉 "
    u"真眞 刃刄 尽盡 靭靫靱 酢醋 図圖 厨廚 垂埀 粋粹 翠翆 酔醉 随隨 "
    u"髄膸髓 数數 枢樞 世丗 畝畆 凄淒 声聲 静靜 斉齊 摂攝 窃竊 専專 戦戰 "
    u"浅淺 潜潛濳 線綫 繊纖纎 船舩 賎賤 践踐 銭錢 善譱 禅禪 疎踈 蘇蘓 "
    u"遡溯 鼠鼡 双雙 壮壯 捜搜 挿插 争爭 窓窗 総總 聡聰 荘莊 装裝 走赱 "
    u"騒騷 臓臟 蔵藏 属屬 続續 卒卆 多夛 堕墮 楕橢 体躰軆體 対對 帯帶 "
    u"滞滯 台臺 択擇 沢澤 鐸鈬 達逹 竪豎 狸貍 単單 担擔 胆膽 団團 弾彈 "
    u"断斷 恥耻 痴癡 稚穉 遅遲 昼晝 虫蟲 鋳鑄 瀦潴 猪豬 庁廳廰 町甼 聴聽 "
    u"腸膓 勅敕 珍珎 鎮鎭 壷壺 逓遞 鉄銕鐵 纏纒 転轉 点點 伝傳 兎兔莵 "
    u"砺礪 党黨 島嶌 梼檮 盗盜 涛濤 当當 逃迯 闘鬪 働仂 独獨 読讀 栃杤 "
    u"届屆 縄繩 二弍 弐貳貮 迩邇 韮韭 妊姙 廼迺 悩惱 脳腦 覇霸 廃廢 拝拜 "
    u"売賣 蝿蠅 麦麥 函凾 発發 髪髮 罰罸 抜拔 蛮蠻 秘祕 桧檜 氷冰 浜濱 "
    u"淵渕渊 払拂 仏佛 幣幤 並竝 閉閇 箆篦 変變 辺邊邉 弁辨辧瓣辯 舗舖 "
    u"穂穗 宝寶寳 萌萠 褒襃 豊豐 冒冐 貌皃 没沒 本夲 翻飜 桝枡 侭儘 万萬 "
    u"満滿 蓑簑簔 脈脉 夢梦 婿壻聟 麺麪 黙默 餅餠 弥彌 薬藥 訳譯 薮籔藪 "
    u"癒瘉 予豫 余餘 与與 誉譽 揺搖 様樣 窯窰 耀燿 謡謠 踊踴 来來 乱亂 "
    u"覧覽 略畧 溜澑 留畄 両兩 涼凉 猟獵 瞭暸 糧粮 隣鄰 瑠璢 塁壘 涙泪 "
    u"励勵 礼禮 隷隸 霊靈 齢齡 恋戀 聯聨 炉爐 労勞 朗朖 楼樓 篭籠 禄祿 "
    u"湾灣 仞仭 俎爼 倅伜 僭僣 冤寃 冦寇 冪羃 冽洌 凅涸 剋尅 剳箚 匳奩 "
    u"卮巵 厠廁 厦廈 厮廝 喀咯 噪譟 嚔嚏 囓齧 址阯 埒埓 壜罎 奘弉 佞侫 "
    u"嫺嫻 嬲嫐 崙崘 嵌篏 廸迪 彝彜 彎弯 彿髴 悴忰 慙慚 懺懴 戛戞 扠扨 "
    u"擡抬 旛旙 曠昿 棕椶 樒櫁 檗蘗 櫟檪 殲殱 炯烱 煕熈 熏燻 犂犁 犲豺 "
    u"狢貉 猊貎 獏貘 琅瑯 瑙碯 瓔珱 疇畴 疣肬 皸皹 盪蘯 眥眦 稟禀 筐筺 "
    u"筍笋 箏筝 籐籘 籤籖 纃緕 羈羇覊 羹羮 膣腟 臘臈 艫舮 苺莓 萼蕚 虱蝨 "
    u"蟇蟆 蠎蟒 蠹蠧 衄衂 衽袵 襌褝 謚諡 譖譛 貔豼 贓賍 躙躪 輒輙 輛輌 "
    u"遒逎 鑪鈩 鑽鑚 閙鬧 闊濶 齏韲 飄飃 鰮鰛 鳧鳬 鴟鵄 鵝鵞 鶇鶫 鶺鷆 "
    u"麩麸 ";

// For every UTF-16 unit, the representative of its group (itself for a
// representative), 0 for a unit outside every group.
struct VariantTable {
  char16_t representative[65536] = {};

  VariantTable() {
    char16_t first = 0;
    for (const char16_t* p = kGroups; *p; ++p) {
      if (*p == u' ') {
        first = 0;
        continue;
      }
      if (!first) first = *p;
      representative[*p] = first;
    }
  }
};

const VariantTable& Table() {
  static const std::unique_ptr<VariantTable> table = std::make_unique<VariantTable>();
  return *table;
}

}  // namespace

int QyIsVariantKanji(char16_t a, char16_t b) {
  if (a == b) return 1;
  char16_t group = Table().representative[a];
  if (!group) return 0;
  return Table().representative[b] == group ? 1 : 0;
}
