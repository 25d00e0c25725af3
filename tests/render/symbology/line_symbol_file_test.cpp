// The line-symbol parameter file, the lookup by pen code and the built-in set.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/qy_resources.h"
#include "platform/plat_file.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"
#include "render/symbology/line_symbol.h"
#include "line_symbol_file_bytes.h"

using namespace line_symbol_bytes;

namespace {

int Load(CLineSymbol& lib, Bytes bytes) {
  CMemFile file(bytes.data(), bytes.size());
  return lib.LoadParameterFile(&file);
}

uint32_t Code(uint32_t type, int key, int number) { return type | static_cast<uint32_t>(key) << 20 | number; }

}  // namespace

TEST(LineSymbolFile, HeaderSignatureIsExactButIgnoresBytesAfterItsEnd) {
  CLineSymbol lib;
  Bytes file = File({MakeList(kLineSymbolArc, 2, {MakeDef(5, {DashedStrand()})})});
  for (int i = 40; i < 128; ++i) file[static_cast<size_t>(i)] = 0xAB;
  EXPECT_EQ(1, Load(lib, file));
  EXPECT_EQ(1, lib.ListCount());
  Bytes lower = File({MakeList(kLineSymbolArc, 2, {})}, "linesymbol_parameter for orv4 ver1.01");
  EXPECT_EQ(0, Load(lib, lower));
  EXPECT_EQ(0, lib.ListCount());  // the failed load emptied the table first
  EXPECT_EQ(0, Load(lib, Bytes(100)));  // shorter than a header
}

TEST(LineSymbolFile, RecordsReadWithTheirGroupsPhasesAndPoints) {
  _SLINE s;
  s.dir = kDirLeft;
  s.len = 0.75;
  s.drawMode = kDrawKahen | kDrawYohaku;
  s.parts = {MakePart(kArcLin, 0, 0.1, -1), MakePart(kArcCir, 2, 0.5, -0.1)};
  s.etc = {1, 0};  // no STP group: the ETC indices follow the parts at once
  s.stpLen = 1.25;
  _SYMLIST list = MakeList(kLineSymbolArc, 7, {MakeDef(10201, {s}, 1, 0x0000FF)});
  std::strcpy(list.title, "title");
  _USRPHASE phase;
  phase.id = 3;
  _USRLINE line;
  line.w = 0.2;
  line.points = {{0, 0, 0}, {1, 2, 0}};
  _USRCIRCLE circle;
  circle.w = 0.1, circle.l = 0.4;
  circle.points = {{5, 6, 0}};
  phase.lines = {line};
  phase.circles = {circle};
  list.phases = {phase};
  CLineSymbol lib;
  ASSERT_EQ(1, Load(lib, File({list})));
  const _SYMLIST* got = lib.ListAt(0);
  ASSERT_NE(nullptr, got);
  EXPECT_STREQ("title", got->title);
  EXPECT_EQ(7, got->key);
  EXPECT_EQ(1, got->defCapacity);  // the stored 99 gave way to the count
  ASSERT_EQ(1, got->defCount);
  const _SYMDEF& d = got->defs[0];
  EXPECT_EQ(10201, d.attr);
  EXPECT_EQ(0x0000FFu, d.drawColor);
  ASSERT_EQ(1, d.lineCount);
  const _SLINE& r = d.lines[0];
  EXPECT_EQ(kDirLeft, r.dir);
  EXPECT_EQ(0.75, r.len);
  EXPECT_EQ(kDrawKahen | kDrawYohaku, r.drawMode);
  EXPECT_EQ(1.25, r.stpLen);
  ASSERT_EQ(2, r.partCount);
  EXPECT_EQ(kArcCir, r.parts[1].func);
  EXPECT_EQ(2, r.parts[1].flag);
  EXPECT_EQ(-0.1, r.parts[1].p2);
  EXPECT_EQ((std::vector<int32_t>{1, 0}), r.etc);
  EXPECT_TRUE(r.stp.empty());
  ASSERT_EQ(1, got->phaseCount);
  ASSERT_EQ(1, got->phases[0].lineCount);
  EXPECT_EQ(2.0, got->phases[0].lines[0].points[1].y);
  EXPECT_EQ(0.4, got->phases[0].circles[0].l);
  EXPECT_EQ(6.0, got->phases[0].circles[0].points[0].y);
}

TEST(LineSymbolFile, OffsetsAndDamagedListsDecideWhatStays) {
  const _SYMLIST a = MakeList(kLineSymbolArc, 1, {MakeDef(1, {DashedStrand()})});
  const _SYMLIST b = MakeList(kLineSymbolArc, 2, {MakeDef(2, {DashedStrand()})});
  CLineSymbol lib;
  // Offsets 752, 0, 900: the read stops at the second with 0, the first stays.
  Bytes file = File({a, b, b});
  PutI32(file, 136, 0);
  EXPECT_EQ(0, Load(lib, file));
  EXPECT_EQ(1, lib.ListCount());
  // n = 0 and a negative n: an empty table and success.
  Bytes none = File({});
  EXPECT_EQ(1, Load(lib, none));
  EXPECT_EQ(0, lib.ListCount());
  PutI32(none, 128, -3);
  EXPECT_EQ(1, Load(lib, none));
  // A file that ends inside its last list loses that list only.
  Bytes cut = File({a, b});
  cut.resize(cut.size() - 10);
  EXPECT_EQ(1, Load(lib, cut));
  ASSERT_EQ(1, lib.ListCount());
  EXPECT_EQ(1, lib.ListAt(0)->key);
  // A count far beyond the file's size is refused without allocating it.
  Bytes huge = File({a});
  PutI32(huge, 752 + 328, 0x7FFFFFFF);
  EXPECT_EQ(1, Load(lib, huge));
  EXPECT_EQ(0, lib.ListCount());
  // A list with no definitions and no phases is kept.
  EXPECT_EQ(1, Load(lib, File({MakeList(kLineSymbolPoint, 4, {})})));
  EXPECT_EQ(1, lib.ListCount());
}

TEST(LineSymbolFile, MoreListsThanTheTableHoldsStopAtThirty) {
  std::vector<_SYMLIST> lists(35, MakeList(kLineSymbolArc, 1, {}));
  CLineSymbol lib;
  EXPECT_EQ(0, Load(lib, File(lists)));
  EXPECT_EQ(kLineSymbolMaxLists, lib.ListCount());
}

TEST(LineSymbolLookup, CodesListsAndDefinitions) {
  // List 0 and list 1 both define number 5 (arc, key 2); list 1 is later.
  _SYMLIST first = MakeList(kLineSymbolArc, 2, {MakeDef(5, {DashedStrand(0.1)})});
  _SYMLIST second = MakeList(kLineSymbolArc, 2, {MakeDef(5, {DashedStrand(0.2)}), MakeDef(0xFFFFF, {})});
  // List 2 (id 0) holds number 7 twice, first with id 0, then with id 1.
  _SYMLIST third = MakeList(kLineSymbolArc, 3, {MakeDef(7, {}, 0, 0x10), MakeDef(7, {}, 1, 0x20)}, 0);
  _SYMLIST keyZero = MakeList(kLineSymbolArc, 0, {MakeDef(9, {})});
  CLineSymbol lib;
  ASSERT_EQ(1, Load(lib, File({first, second, third, keyZero})));
  const _SYMLIST* list = nullptr;
  const _SYMDEF* def = nullptr;
  ASSERT_EQ(1, lib.FindSymbolDef(Code(kLineSymbolArc, 2, 5), &list, &def, 0));
  EXPECT_EQ(lib.ListAt(1), list);
  EXPECT_EQ(0.2, def->lines[0].parts[1].p1);
  EXPECT_EQ(1, lib.FindSymbolDef(Code(kLineSymbolArc, 2, 0xFFFFF), &list, &def, 0));
  // Flag 0 takes only definitions of id 1; flag 1 any, but skips lists of id 0.
  ASSERT_EQ(1, lib.FindSymbolDef(Code(kLineSymbolArc, 3, 7), &list, &def, 0));
  EXPECT_EQ(0x20u, def->drawColor);
  EXPECT_EQ(0, lib.FindSymbolDef(Code(kLineSymbolArc, 3, 7), &list, &def, 1));
  // Key 0 or no type bits find nothing; another type neither.
  EXPECT_EQ(0, lib.FindSymbolDef(Code(kLineSymbolArc, 0, 9), &list, &def, 0));
  EXPECT_EQ(0, lib.FindSymbolDef(Code(0, 2, 5), &list, &def, 0));
  EXPECT_EQ(0, lib.FindSymbolDef(Code(kLineSymbolPoint, 2, 5), &list, &def, 0));
  uint32_t type = 0;
  int key = 0, number = 0;
  EXPECT_EQ(1, CLineSymbol::DecodeSymbolCode(0x12345678u, &type, &key, &number));
  EXPECT_EQ(0x10000000u, type);
  EXPECT_EQ(0x23, key);
  EXPECT_EQ(0x45678, number);
}

TEST(LineSymbolLookup, FreeingEmptiesRecordsAndAcceptsNull) {
  _SYMLIST list = MakeList(kLineSymbolArc, 2, {MakeDef(5, {DashedStrand()})});
  FreeSymList(&list);
  EXPECT_EQ(0, list.defCount);
  EXPECT_EQ(0, list.defCapacity);
  EXPECT_TRUE(list.defs.empty());
  FreeSymList(nullptr);
  FreeSLine(nullptr);
  _SYMLIST never;
  FreeSymList(&never);
  EXPECT_EQ(0, never.phaseCount);
}

TEST(LineSymbolFile, TheBuiltInSetHoldsTheSolidAndDashedLines) {
  const std::u16string previous = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  CLineSymbol lib;
  const int loaded = lib.LoadBuiltInSet();
  QyResources::SetMainFolder(previous);
  ASSERT_EQ(1, loaded);
  ASSERT_GE(lib.ListCount(), 1);
  const _SYMLIST* list = nullptr;
  const _SYMDEF* def = nullptr;
  const uint32_t arc1000 = kLineSymbolArc | 2u << 20;
  ASSERT_EQ(1, lib.FindSymbolDef(arc1000 | 10200, &list, &def, 0));
  ASSERT_EQ(1, def->lineCount);
  EXPECT_EQ(kDirCenter, def->lines[0].dir);
  EXPECT_EQ(kDrawKahen, def->lines[0].drawMode);
  ASSERT_EQ(1, def->lines[0].partCount);
  EXPECT_EQ(kArcLin, def->lines[0].parts[0].func);
  EXPECT_EQ(-1.0, def->lines[0].parts[0].p2);
  EXPECT_EQ((std::vector<int32_t>{0}), def->lines[0].lin);
  ASSERT_EQ(1, lib.FindSymbolDef(arc1000 | 10201, &list, &def, 0));
  const _SLINE& dashed = def->lines[0];
  EXPECT_EQ(2.0, dashed.rptLen);
  EXPECT_EQ((std::vector<int32_t>{1, 2}), dashed.rpt);
  EXPECT_EQ((std::vector<int32_t>{0, 3}), dashed.etc);
  EXPECT_EQ(1.5, dashed.parts[1].p2);
  EXPECT_EQ(0.5, dashed.parts[2].p1);
  // A load from a path that is no symbol file fails; the caller loads the set again.
  EXPECT_EQ(0, lib.LoadParameterPath(u"/nonexistent/orv.sym"));
}
