// Received workbooks that link to pictures outside themselves: on this
// machine ("file:") and on a server (here a listener on the loopback). The
// information sheet built from such a workbook through the program's own
// fill and conversion shows neither picture, and nothing connects to the
// server; the link-free copy keeps every other part as it was (read back by
// openpyxl).
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "tools/info_sheet_picture.h"
#include "tools/office_convert.h"
#include "../support/loopback_listener.h"
#include "report_test_support.h"

namespace {

bool HaveOffice() { return std::filesystem::exists("/usr/bin/libreoffice") && std::filesystem::exists("/usr/bin/pdftoppm"); }

// The fixture with its two link targets put in: the local picture and the
// listener's address.
void PlaceLinkedSheet(const TestScratch& scratch, const std::string& target, const std::string& picture, int port) {
  RunPython(scratch, R"(
import os, sys, zipfile
source, target, picture, port = sys.argv[1:5]
os.makedirs(os.path.dirname(target), exist_ok=True)
with zipfile.ZipFile(source) as z, zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as out:
    for name in z.namelist():
        data = z.read(name)
        if name.endswith('.rels'):
            data = data.replace(b'LOCAL_PICTURE_URL', ('file://' + picture).encode())
            data = data.replace(b'BEACON_URL', ('http://127.0.0.1:%s/beacon.png' % port).encode())
        out.writestr(name, data)
)", "'" + std::string(VELUNOR_TEST_DATA_DIR) + "/linked_sheet/情報シート.xlsx' '" + target + "' '" + picture +
             "' " + std::to_string(port));
}

// Connections waiting at the listener (each was accepted by the kernel).
int WaitingConnections(int listener) {
  int count = 0;
  for (;;) {
    pollfd ready{listener, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) return count;
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) return count;
    ::close(connection);
    ++count;
  }
}

int RedPixels(const OrvImage& image) {
  int red = 0;
  const int w = image.GetWidth(), h = image.GetHeight(), stride = image.GetRowBytes();
  const uint8_t* bits = image.GetBits();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = bits + static_cast<size_t>(y) * stride + x * 3;
      if (p[2] > 200 && p[1] < 80 && p[0] < 80) ++red;
    }
  return red;
}

bool HaveNetworkNamespaces() {
  return RunCommand("(unshare -n true || unshare -rn true) 2>/dev/null && echo yes") == "yes\n";
}

constexpr char16_t kCopyPicScript[] =
    u"function CopyPic(first, names, raw, shown, book) { return 'B1\\t北の沢\\nB2\\t42\\n'; }";

}  // namespace

// The workbook beside the program as received: the fixture itself, and the
// old binary form that the office suite made of it (links kept as links).
TEST(OfficeLinks, TheInformationSheetFollowsNoLinkOfItsWorkbook) {
  if (!HaveOffice()) GTEST_SKIP() << "libreoffice or pdftoppm is not installed";
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "情報シート.xls" : "情報シート.xlsx");
    TestScratch scratch;
    int port = 0;
    const int listener = OpenLoopbackListener(&port);
    ASSERT_GE(listener, 0);
    const std::string secret = scratch.Path("secret.png");
    RunPython(scratch, "import sys\nfrom PIL import Image\nImage.new('RGB', (60, 60), (255, 0, 0)).save(sys.argv[1])\n",
              "'" + secret + "'");
    PlaceLinkedSheet(scratch, scratch.Path(binary ? "made/情報シート.xlsx" : "情報シート.xlsx"), secret, port);
    if (binary) {
      // Made by the suite with a profile of the test's own, which follows
      // the links; what that made the listener see is not counted.
      RunCommand("cd '" + scratch.Path("made") + "' && /usr/bin/libreoffice -env:UserInstallation=file://" +
                 scratch.Path("profile") + " --headless --convert-to xls --outdir '" + scratch.Path() +
                 "' '情報シート.xlsx' >/dev/null 2>&1");
      ASSERT_TRUE(std::filesystem::exists(scratch.Path("情報シート.xls")));
      std::filesystem::remove_all(scratch.Path("made"));
      WaitingConnections(listener);
    }
    OrvDb table;
    table.AddFieldNamed(kOrvFieldString, u"name", 0, 64);
    table.SetRecordCount(1);
    table.SetCellParsed(0, kEditRowRecord, u"北の沢", 0);
    table.SetScriptText(kCopyPicScript, 0);
    InfoSheetEnv env;
    env.programFolder = scratch.Wide();
    env.width = 400;
    std::unique_ptr<OrvImage> picture(MakeInfoSheetPicture(&table, nullptr, env));
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(0, RedPixels(*picture)) << "the local picture was drawn on the sheet";
    // An old workbook's links are kept from the server by the suite's
    // network namespace, where the system lets a process make one.
    const int connections = WaitingConnections(listener);
    if (!binary || HaveNetworkNamespaces()) EXPECT_EQ(0, connections) << "the office suite fetched the linked address";
    ::close(listener);
  }
}

TEST(OfficeLinks, TheLinkFreeCopyKeepsEverythingElse) {
  TestScratch scratch;
  const std::string linked = scratch.Path("linked.xlsx"), copy = scratch.Path("copy.xlsx");
  PlaceLinkedSheet(scratch, linked, "/etc/passwd", 9);
  ASSERT_TRUE(CopyPackageWithoutExternalLinks(linked, copy));
  const std::string read = RunPython(scratch, R"(
import sys, zipfile, openpyxl
z = zipfile.ZipFile(sys.argv[1])
rels = b''.join(z.read(n) for n in z.namelist() if n.endswith('.rels'))
print(b'External' in rels, b'passwd' in rels, b'127.0.0.1' in rels, b'worksheets/sheet1.xml' in rels)
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title, ws['A1'].value, ws['A2'].value)
)", "'" + copy + "'");
  EXPECT_EQ("False False False True\nboard 地点名 番号\n", read);
  // What is not a package is not copied.
  EXPECT_FALSE(CopyPackageWithoutExternalLinks(scratch.Write("old.xls", std::string("\xD0\xCF\x11\xE0", 4)),
                                               scratch.Path("old-copy.xls")));
}

TEST(OfficeLinks, TheProfileBlocksLinksUpdatesAndMacros) {
  TestScratch scratch;
  ASSERT_TRUE(WriteLockedOfficeProfile(scratch.Path("profile")));
  const std::string settings = TestScratch::ReadFile(scratch.Path("profile/user/registrymodifications.xcu"));
  // Each setting names a property that the installed suite's schema holds.
  const std::string check = RunPython(scratch, R"py(
import sys, re
text = open(sys.argv[1], encoding='utf-8').read()
for path, name, value in re.findall(r'oor:path="([^"]+)"><prop oor:name="([^"]+)"[^>]*><value>([^<]+)<', text):
    print(path.split('/')[1], name, value)
)py", "'" + scratch.Path("profile/user/registrymodifications.xcu") + "'");
  EXPECT_NE(std::string::npos, check.find("org.openoffice.Office.Common BlockUntrustedRefererLinks true")) << check;
  EXPECT_NE(std::string::npos, check.find("org.openoffice.Office.Common DisableMacrosExecution true")) << check;
  EXPECT_NE(std::string::npos, check.find("org.openoffice.Office.Calc Link 1")) << check;
  if (std::filesystem::exists("/usr/lib/libreoffice/share/registry/main.xcd")) {
    const std::string schema = TestScratch::ReadFile("/usr/lib/libreoffice/share/registry/main.xcd");
    for (const char* name : {"BlockUntrustedRefererLinks", "DisableMacrosExecution", "MacroSecurityLevel"})
      EXPECT_NE(std::string::npos, schema.find(std::string("oor:name=\"") + name + "\"")) << name;
  }
  EXPECT_FALSE(settings.empty());
}
