// The rest of the system information: product and manufacturer against
// /sys/class/dmi/id, the browser emulation value in the settings store, the
// movable-memory blocks, the window search by title and the version note
// of a program file against readelf.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "foundation/qy_file_version.h"
#include "foundation/qy_global_memory.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_system_info.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
  return line;
}

TEST(QyCollectSystemInfo, ProductAndManufacturerAreTheFirmwaresTexts) {
  QyCollectSystemInfo();
  const QySystemInfo& info = QyGetSystemInfo();
  EXPECT_EQ(plat::ToUtf8(info.systemProductName), FirstLine("/sys/class/dmi/id/product_name"));
  EXPECT_EQ(plat::ToUtf8(info.systemManufacturer), FirstLine("/sys/class/dmi/id/sys_vendor"));
  // No Windows: its version flags, shell and framework versions stay 0.
  EXPECT_EQ(info.isWow64, 0);
  EXPECT_EQ(info.shellVersion[0], 0);
  EXPECT_EQ(info.frameworkInstalled[4], 0u);
}

constexpr char16_t kEmulation[] =
    u"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

TEST(QySetBrowserEmulation, KeepsTheModeUnderTheProgramsName) {
  std::u16string program = plat::GetModuleFileName();
  program.erase(0, program.find_last_of(u'/') + 1);
  struct Case { int mode; const char16_t* setting; int stored; };
  const Case cases[] = {
      {0, nullptr, 9000},     // automatic without a browser version or Windows
      {0, u"10001", 10001},   // the setting BROWSER2/VER replaces the automatic value
      {11000, u"10001", 11000},
      {-1, nullptr, -5},      // only removes the value
      {0, u"0", -5},          // a setting of 0 leaves no value either
  };
  for (const Case& c : cases) {
    QyWriteProfileString(u"BROWSER2", u"VER", c.setting);
    QyWriteProfileInt(kEmulation, program.c_str(), 1234, u"@Reg");
    EXPECT_EQ(QySetBrowserEmulation(c.mode), 1) << c.mode;
    EXPECT_EQ(QyGetProfileInt(kEmulation, program.c_str(), -5, u"@Reg"), c.stored) << c.mode;
  }
  QyWriteProfileString(u"BROWSER2", u"VER", nullptr);
}

TEST(QySetBrowserEmulation, AutomaticModeTakesTheBrowserVersionsLeadingNumber) {
  std::u16string program = plat::GetModuleFileName();
  program.erase(0, program.find_last_of(u'/') + 1);
  const std::u16string before = QyGetSystemInfo().browserVersion;
  struct Case { const char16_t* version; const char16_t* setting; int stored; };
  const Case cases[] = {
      {u"11.0.19041", nullptr, 11000},
      {u"11.0.19041", u"10001", 10001},
      {u"102.0.5005.177", nullptr, 102000},  // the web engine's Chromium version
      {u"", nullptr, 9000},
  };
  for (const Case& c : cases) {
    QySetBrowserVersion(c.version);
    QyWriteProfileString(u"BROWSER2", u"VER", c.setting);
    EXPECT_EQ(QySetBrowserEmulation(0), 1);
    EXPECT_EQ(QyGetProfileInt(kEmulation, program.c_str(), -5, u"@Reg"), c.stored)
        << std::string(c.version, c.version + std::char_traits<char16_t>::length(c.version));
  }
  QyWriteProfileString(u"BROWSER2", u"VER", nullptr);
  QySetBrowserVersion(before);
}

TEST(QyGlobalMemory, HandlesAreCheckedByTheTableAlone) {
  QyGlobalHandle block = QyAllocGlobal(64, 1);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(QyIsValidGlobal(block), 1);
  EXPECT_EQ(QyGlobalSize(block), 64u);
  // Not multiples of 4, a pointer inside the block, null: never read through.
  EXPECT_EQ(QyIsValidGlobal(static_cast<char*>(block) + 1), 0);
  EXPECT_EQ(QyIsValidGlobal(static_cast<char*>(block) + 3), 0);
  EXPECT_EQ(QyIsValidGlobal(static_cast<char*>(block) + 8), 0);
  EXPECT_EQ(QyIsValidGlobal(reinterpret_cast<void*>(uintptr_t{0x10002})), 0);
  EXPECT_EQ(QyIsValidGlobal(nullptr), 0);
  EXPECT_EQ(QyAllocGlobal(0, 1), nullptr);

  char* bytes = static_cast<char*>(QyLockGlobal(block));
  ASSERT_EQ(bytes, block);
  std::memcpy(bytes, "movable", 8);
  QyLockGlobal(block);
  QyGlobalHandle copy = QyCopyGlobal(block);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, block);
  EXPECT_EQ(QyGlobalSize(copy), 64u);
  EXPECT_STREQ(static_cast<const char*>(copy), "movable");
  EXPECT_EQ(QyCopyGlobal(static_cast<char*>(block) + 2), nullptr);

  QyFreeGlobal(block);  // locked twice: unlocked and freed
  EXPECT_EQ(QyIsValidGlobal(block), 0);
  QyFreeGlobal(block);  // a freed handle is no block: nothing happens
  QyFreeGlobalPtr(static_cast<char*>(copy) + 10);  // the block holding the pointer
  EXPECT_EQ(QyIsValidGlobal(copy), 0);
  QyFreeGlobalPtr(nullptr);
}

TEST(QyFindWindowByTitleProc, TakesTheFirstWindowWhoseTitleFits) {
  struct Case { uint64_t window; const char16_t* title; int owned; int goOn; uint64_t found; };
  const Case cases[] = {
      {1, u"Velunor 地図", 0, 1, 0},          // the main window is skipped
      {2, u"地図の設定", 1, 1, 0},            // owned windows are skipped
      {3, u"地", 0, 1, 0},                    // shorter than the text
      {4, u"ちず", 0, 1, 0},
      {5, u"地図 - 別ウィンドウ", 0, 0, 5},   // begins with the text
  };
  QyWindowTitleSearch search;
  search.text = u"地図";
  search.mainWindow = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(QyFindWindowByTitleProc(c.window, c.title, c.owned, &search), c.goOn) << c.window;
    EXPECT_EQ(search.found, c.found) << c.window;
  }
  struct Match { const char16_t* text; const char16_t* title; int goOn; };
  const Match matches[] = {
      {u"velunor", u"VELUNOR map", 0},   // the beginning without regard to case
      {u"map", u"VELUNOR map", 0},       // contained with case
      {u"MAP", u"VELUNOR map", 1},       // contained, other case: no
      {u"", u"anything", 0},
  };
  for (const Match& m : matches) {
    QyWindowTitleSearch s;
    s.text = m.text;
    EXPECT_EQ(QyFindWindowByTitleProc(9, m.title, 0, &s), m.goOn) << plat::ToUtf8(m.title);
  }
}

// A small program built here with the same version note as Velunor's.
TEST(QyGetFileVersionInfo, ReadsTheVersionNoteAsReadelfShowsIt) {
  TestScratch scratch;
  const std::string source = scratch.Write("note.c",
      "__asm__(\".pushsection .note.velunor.version,\\\"a\\\",@note\\n.balign 4\\n.long 8\\n.long 16\\n"
      ".long 1\\n.asciz \\\"Velunor\\\"\\n.balign 4\\n.long 2\\n.long 0\\n.long 3\\n.long 1\\n.popsection\\n\");\n"
      "int main(void) { return 0; }\n");
  const std::string program = scratch.Path("noted");
  RunCommand("cc -o '" + program + "' '" + source + "' 2>&1");
  ASSERT_TRUE(std::filesystem::exists(program));
  const std::string notes = RunCommand("readelf -n '" + program + "'");
  ASSERT_NE(notes.find("Velunor"), std::string::npos) << notes;
  ASSERT_NE(notes.find("02 00 00 00 00 00 00 00 03 00 00 00 01 00 00 00"), std::string::npos) << notes;
  QyFixedFileInfo info;
  ASSERT_EQ(QyGetFileVersionInfo(plat::FromUtf8(program).c_str(), &info), 1);
  EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(info.dwFileVersionMS, 0x00020000u);
  EXPECT_EQ(info.dwFileVersionLS, 0x00030001u);

  // Files without the note, cut short or not ELF at all are refused.
  QyFixedFileInfo none;
  const std::string plain = scratch.Path("plain");
  const std::string plainSource = scratch.Write("plain.c", "int main(void) { return 0; }\n");
  RunCommand("cc -o '" + plain + "' '" + plainSource + "' 2>&1");
  EXPECT_EQ(QyGetFileVersionInfo(plat::FromUtf8(plain).c_str(), &none), 0);
  EXPECT_EQ(QyGetFileVersionInfo(plat::FromUtf8(scratch.Write("text", "not a program")).c_str(), &none), 0);
  std::ifstream in(program, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(QyParseFileVersionInfo(reinterpret_cast<const uint8_t*>(bytes.data()), 40, &none), 0);
  EXPECT_EQ(QyParseFileVersionInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &none), 1);
  EXPECT_EQ(QyGetFileVersionInfo(u"/no/such/program", &none), 0);
}

}  // namespace
