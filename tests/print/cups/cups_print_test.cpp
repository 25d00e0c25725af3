// The snapshot dialog printing to a print-system printer: a private CUPS
// scheduler (its own configuration and spool folder, a port of its own on
// 127.0.0.1, the backends of its own folder) holds a printer whose backend
// keeps every job as a file; CUPS_SERVER points the program at it. The job
// Qt's print support sends is read back by pdfinfo. Where the scheduler
// cannot be started the tests are skipped with the reason.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../support/run_command.h"
#include "../../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_gdi.h"
#include "platform/plat_gdi_print.h"
#include "platform/plat_utf8.h"
#include "print/gui/snapshot_print_dlg.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "Velunor_Test_Printer";

int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

// Waits up to ten seconds for the condition.
template <class Condition>
bool WaitFor(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// The private scheduler, started once for all tests.
class CupsScheduler : public ::testing::Environment {
 public:
  static std::string skipReason;
  static std::string jobFolder;
  static std::string server;

  void SetUp() override {
    if (!fs::exists("/usr/sbin/cupsd") || RunCommand("command -v lpadmin lpstat").empty()) {
      skipReason = "cupsd or lpadmin is not installed";
      return;
    }
    const std::string root = scratch_.Path("cups");
    jobFolder = root + "/jobs";
    for (const char* sub : {"", "/jobs", "/spool", "/cache", "/state", "/log", "/bin", "/bin/backend"})
      fs::create_directories(root + sub);
    // The scheduler drops to the "lp" user for backends: the folders must be
    // open to it.
    for (const std::string& folder : {scratch_.Path(""), root, jobFolder, root + "/spool", root + "/log"})
      chmod(folder.c_str(), 0777);
    fs::create_directory_symlink("/usr/lib/cups/daemon", root + "/bin/daemon");
    fs::create_directory_symlink("/usr/lib/cups/filter", root + "/bin/filter");
    const std::string backend = root + "/bin/backend/keep";
    std::ofstream(backend) << "#!/bin/sh\n"
                              "# Keeps each job's document as job-<id>.out in the folder of its URI.\n"
                              "if [ $# -eq 0 ]; then echo 'file keep:/ \"Keep\" \"Keep jobs\"'; exit 0; fi\n"
                              "folder=${DEVICE_URI#keep:}\n"
                              "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"$folder/job-$1.tmp\" &&\n"
                              "  mv \"$folder/job-$1.tmp\" \"$folder/job-$1.out\"\n";
    chmod(backend.c_str(), 0755);

    const int port = FreePort();
    server = "127.0.0.1:" + std::to_string(port);
    std::ofstream(root + "/cupsd.conf") << "Listen " << server << "\n"
                                           "LogLevel info\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                                           "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                                           "<Location /admin>\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                           "</Policy>\n";
    std::ofstream files(root + "/cups-files.conf");
    files << "ServerRoot " << root << "\nServerBin " << root << "/bin\nRequestRoot " << root << "/spool\n"
          << "TempDir " << root << "/spool\nCacheDir " << root << "/cache\nStateDir " << root << "/state\n"
          << "ErrorLog " << root << "/log/error_log\nAccessLog " << root << "/log/access_log\n"
          << "PageLog " << root << "/log/page_log\nFileDevice No\n";
    if (geteuid() == 0) files << "User lp\nGroup lp\nSystemGroup root\n";
    files.close();

    const std::string conf = root + "/cupsd.conf", filesConf = root + "/cups-files.conf";
    const char* argv[] = {"/usr/sbin/cupsd", "-f", "-c", conf.c_str(), "-s", filesConf.c_str(), nullptr};
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = 0;
      skipReason = "cupsd could not be run";
      return;
    }
    const std::string host = "-h " + server;
    if (!WaitFor([&] { return RunCommand("lpstat " + host + " -r 2>&1").find("is running") != std::string::npos; })) {
      skipReason = "the private cupsd did not start: " + RunCommand("tail -5 '" + root + "/log/error_log' 2>&1");
      return;
    }
    RunCommand("lpadmin " + host + " -p " + kPrinter + " -E -v 'keep:" + jobFolder + "' -m raw 2>&1");
    RunCommand("lpadmin " + host + " -d " + kPrinter + " 2>&1");
    if (RunCommand("lpstat " + host + " -d 2>&1").find(kPrinter) == std::string::npos) {
      skipReason = "lpadmin could not add the printer: " + RunCommand("lpstat " + host + " -p 2>&1");
      return;
    }
    // Set before Qt's print support first asks the print system.
    setenv("CUPS_SERVER", server.c_str(), 1);
  }

  void TearDown() override {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  TestScratch scratch_;
  pid_t pid_ = 0;
};

std::string CupsScheduler::skipReason;
std::string CupsScheduler::jobFolder;
std::string CupsScheduler::server;

#define SKIP_WITHOUT_CUPS() \
  if (!CupsScheduler::skipReason.empty()) GTEST_SKIP() << CupsScheduler::skipReason

// The kept jobs' files.
std::vector<std::string> Jobs() {
  std::vector<std::string> jobs;
  for (const auto& entry : fs::directory_iterator(CupsScheduler::jobFolder))
    if (entry.path().extension() == ".out") jobs.push_back(entry.path().string());
  return jobs;
}

TEST(CupsPrinter, ThePrintSystemsPrintersAndTheirPages) {
  SKIP_WITHOUT_CUPS();
  const std::vector<std::string> names = PlatPrinterNames();
  EXPECT_NE(std::find(names.begin(), names.end(), kPrinter), names.end());
  EXPECT_EQ(PlatDefaultPrinterName(), kPrinter);
  PlatPrinterPage page;
  page.dpi = 0;
  ASSERT_TRUE(PlatPrinterPageOf(kPrinter, page));
  EXPECT_EQ(page.printerName, kPrinter);
  EXPECT_GT(page.paperWidthMm, 100);
  EXPECT_GT(page.paperHeightMm, 100);
  EXPECT_GT(page.dpi, 0);
  EXPECT_FALSE(PlatPrinterPageOf("No_Such_Printer", page));
  PlatPrinterPage missing;
  missing.printerName = "No_Such_Printer";
  EXPECT_EQ(PlatCreatePrinterDC(missing), nullptr);
}

TEST(CupsPrinter, TheSnapshotDialogPrintsOnThePrintSystemsDefaultPrinter) {
  SKIP_WITHOUT_CUPS();
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QImage picture(400, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  std::unique_ptr<OrvImage> image(OrvImageFromQImage(picture, 96));
  image->SetTitle(u"field map");
  const size_t before = Jobs().size();

  CImPrintDlg dialog;
  dialog.SetImage(image.get());
  ASSERT_TRUE(dialog.Create(CImPrintDlg::kTemplateId));
  EXPECT_EQ(dialog.Printer().printerName, kPrinter);
  const std::u16string text = dialog.GetDlgItemText(CImPrintDlg::kPrinterText);
  EXPECT_EQ(text.rfind(u"Velunor_Test_Printer (", 0), 0u) << plat::ToUtf8(text);
  EXPECT_GT(dialog.HorzRes(), 0);
  dialog.DestroyWindow();

  // The same printer at a low resolution keeps the page picture small.
  PlatPrinterPage page;
  ASSERT_TRUE(PlatPrinterPageOf(kPrinter, page));
  page.dpi = 100;
  CImPrintDlg printing;
  printing.SetImage(image.get());
  printing.SetPrinter(page, plat::FromUtf8(kPrinter));
  ASSERT_TRUE(printing.Create(CImPrintDlg::kTemplateId));
  ASSERT_TRUE(printing.OnPrint());
  printing.DestroyWindow();

  ASSERT_TRUE(WaitFor([&] { return Jobs().size() == before + 1; })) << RunCommand("lpstat -W all -o 2>&1");
  std::string job;
  for (const std::string& path : Jobs())
    if (job.empty() || fs::last_write_time(path) > fs::last_write_time(job)) job = path;
  const std::string info = RunCommand("pdfinfo '" + job + "' 2>&1");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("field map(Velunor)"), std::string::npos) << info;
  QyResetProfileStore();
}

TEST(CupsPrinter, AFileChosenInTheSetUpPrintsAsPdfAgain) {
  SKIP_WITHOUT_CUPS();
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  std::unique_ptr<OrvImage> image(OrvImageFromQImage(QImage(50, 50, QImage::Format_RGB32), 96));
  const size_t before = Jobs().size();
  CImPrintDlg dialog;
  dialog.SetImage(image.get());
  PlatPrinterPage page;
  page.dpi = 100;
  page.outputPath = scratch.Path("file.pdf");
  dialog.SetPrinter(page);
  ASSERT_TRUE(dialog.Create(CImPrintDlg::kTemplateId));
  ASSERT_TRUE(dialog.OnPrint());
  dialog.DestroyWindow();
  EXPECT_TRUE(fs::exists(scratch.Path("file.pdf")));
  EXPECT_EQ(Jobs().size(), before);
  QyResetProfileStore();
}

TEST(PrinterNames, AWindowsPrinterNameFindsItsQueue) {
  const std::vector<std::string> queues = {"Office_Laser", "HP_LaserJet_400_M401", "Plotter"};
  const std::pair<std::u16string, std::string> cases[] = {
      {u"office_laser", "Office_Laser"},
      {u"HP LaserJet 400 M401", "HP_LaserJet_400_M401"},
      {u"HP LaserJet 400/M401", "HP_LaserJet_400_M401"},
      {u"\\\\server\\Plotter", ""},
      {u"Plotter", "Plotter"},
      {u"Color Printer", ""},
      {u"", ""},
  };
  for (const auto& [windows, queue] : cases) EXPECT_EQ(PlatMatchPrinterName(windows, queues), queue) << plat::ToUtf8(windows);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new CupsScheduler);
  QApplication app(argc, argv);
  PlatStartDrawing();
  return RUN_ALL_TESTS();
}
