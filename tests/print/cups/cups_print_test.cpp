// The snapshot dialog printing to print-system printers: a private CUPS
// scheduler (its own configuration and spool folder, a port of its own on
// 127.0.0.1, the backends of its own folder) holds two printers whose backend
// keeps every job as a file in a folder per printer, and the PDF printer of
// cups-pdf with its own driver; CUPS_SERVER points the program at it. The
// jobs Qt's print support sends and the files cups-pdf writes are read back
// by pdfinfo and pdftoppm.
// The printer set-up form is driven while it runs and photographed (the test
// runs under a real X server). Where the scheduler cannot be started the
// tests are skipped with the reason.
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
#include <QComboBox>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../support/run_command.h"
#include "../../support/test_scratch.h"
#include "../print_setup_driver.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_gdi.h"
#include "platform/plat_gdi_print.h"
#include "platform/plat_shell_print.h"
#include "platform/plat_utf8.h"
#include "print/gui/printer_record_choice.h"
#include "print/gui/snapshot_print_dlg.h"
#include "print/orv_print_info.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/gui/qy_print_dialog.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The default printer, and a second one that sorts before it.
constexpr char kPrinter[] = "Velunor_Test_Printer";
constexpr char kSecond[] = "Velunor_Second_Printer";

// The PDF printer of cups-pdf: its backend and driver as the package installs
// them. The backend is installed for root alone (it takes on the job owner's
// identity to write the file), so only a scheduler running as root can run
// it. A job of a user without an account goes to the package's folder for
// anonymous jobs, named after the job's title.
constexpr char kCupsPdf[] = "Velunor_Virtual_PDF";  // sorts after the others
constexpr char kCupsPdfBackend[] = "/usr/lib/cups/backend/cups-pdf";
constexpr char kCupsPdfDriver[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr char kCupsPdfFolder[] = "/var/spool/cups-pdf/ANONYMOUS";

// The pictures' title, which names their documents; with the process's id in
// it, the files cups-pdf makes for this run are told from others' files.
std::string PictureTitle() { return "field map " + std::to_string(getpid()); }
// How cups-pdf begins the names of those files.
std::string CupsPdfFilePrefix() { return "field_map_" + std::to_string(getpid()) + "_"; }

// The finished files cups-pdf wrote for this run's jobs.
std::vector<std::string> CupsPdfFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(kCupsPdfFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(CupsPdfFilePrefix(), 0) == 0 && entry.path().extension() == ".pdf" &&
        RunCommand("pdfinfo '" + entry.path().string() + "' 2>/dev/null").find("Pages:") != std::string::npos)
      files.push_back(entry.path().string());
  }
  return files;
}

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

// Waits for the condition, up to a minute: the scheduler takes its time on a
// loaded machine, and a met condition ends the wait at once.
template <class Condition>
bool WaitFor(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
  static std::string cupsPdfSkipReason;  // why the cups-pdf printer is missing
  static std::string jobRoot;  // one folder of jobs per printer, by its name
  static std::string server;

  void SetUp() override {
    if (!fs::exists("/usr/sbin/cupsd") || RunCommand("command -v lpadmin lpstat").empty()) {
      skipReason = "cupsd or lpadmin is not installed";
      return;
    }
    const std::string root = scratch_.Path("cups");
    jobRoot = root + "/jobs";
    for (const char* sub : {"", "/jobs", "/spool", "/cache", "/state", "/log", "/bin", "/bin/backend"})
      fs::create_directories(root + sub);
    for (const char* printer : {kPrinter, kSecond}) fs::create_directories(jobRoot + "/" + printer);
    // The scheduler drops to the "lp" user for backends: the folders must be
    // open to it.
    for (const std::string& folder : {scratch_.Path(""), root, jobRoot, jobRoot + "/" + kPrinter,
                                      jobRoot + "/" + kSecond, root + "/spool", root + "/log"})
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
    for (const char* printer : {kPrinter, kSecond})
      RunCommand("lpadmin " + host + " -p " + printer + " -E -v 'keep:" + jobRoot + "/" + printer + "' -m raw 2>&1");
    RunCommand("lpadmin " + host + " -d " + kPrinter + " 2>&1");
    const std::string printers = RunCommand("lpstat " + host + " -p 2>&1");
    if (RunCommand("lpstat " + host + " -d 2>&1").find(kPrinter) == std::string::npos ||
        printers.find(kSecond) == std::string::npos) {
      skipReason = "lpadmin could not add the printers: " + printers;
      return;
    }
    AddCupsPdfPrinter(root, host);
    // Set before Qt's print support first asks the print system.
    setenv("CUPS_SERVER", server.c_str(), 1);
  }

  // The cups-pdf printer with the package's backend and driver; its jobs
  // are sent in the name of a user without an account.
  static void AddCupsPdfPrinter(const std::string& root, const std::string& host) {
    if (!fs::exists(kCupsPdfBackend) || !fs::exists(kCupsPdfDriver) || !fs::is_directory(kCupsPdfFolder)) {
      cupsPdfSkipReason = "cups-pdf is not installed (printer-driver-cups-pdf)";
      return;
    }
    if (geteuid() != 0) {
      cupsPdfSkipReason = "the cups-pdf backend runs only under a scheduler running as root";
      return;
    }
    fs::create_symlink(kCupsPdfBackend, root + "/bin/backend/cups-pdf");
    RunCommand("lpadmin " + host + " -p " + kCupsPdf + " -E -v cups-pdf:/ -P " + kCupsPdfDriver + " 2>&1");
    const std::string device = RunCommand("lpstat " + host + " -v " + kCupsPdf + " 2>&1");
    if (device.find("cups-pdf:/") == std::string::npos) {
      cupsPdfSkipReason = "lpadmin could not add the cups-pdf printer: " + device;
      return;
    }
    const std::string user = "velunor-test-" + std::to_string(getpid());
    setenv("CUPS_USER", user.c_str(), 1);
  }

  void TearDown() override {
    for (const std::string& file : CupsPdfFiles()) fs::remove(file);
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
std::string CupsScheduler::cupsPdfSkipReason;
std::string CupsScheduler::jobRoot;
std::string CupsScheduler::server;

#define SKIP_WITHOUT_CUPS() \
  if (!CupsScheduler::skipReason.empty()) GTEST_SKIP() << CupsScheduler::skipReason
#define SKIP_WITHOUT_CUPS_PDF() \
  SKIP_WITHOUT_CUPS();          \
  if (!CupsScheduler::cupsPdfSkipReason.empty()) GTEST_SKIP() << CupsScheduler::cupsPdfSkipReason

// The jobs' files of a printer: those its backend kept, or for the cups-pdf
// printer the PDF files it made.
std::vector<std::string> Jobs(const char* printer = kPrinter) {
  if (std::string(printer) == kCupsPdf) return CupsPdfFiles();
  std::vector<std::string> jobs;
  for (const auto& entry : fs::directory_iterator(CupsScheduler::jobRoot + "/" + printer))
    if (entry.path().extension() == ".out") jobs.push_back(entry.path().string());
  return jobs;
}

// The newest job of a printer.
std::string NewestJob(const char* printer) {
  std::string job;
  for (const std::string& path : Jobs(printer))
    if (job.empty() || fs::last_write_time(path) > fs::last_write_time(job)) job = path;
  return job;
}

// The bounds of what is not white on a page picture.
QRect PrintedArea(const QImage& page) {
  QRect area;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (std::min({c.red(), c.green(), c.blue()}) < 200) area |= QRect(x, y, 1, 1);
    }
  return area;
}

// A dialog over a small green picture with a settings file of its own.
class CupsDialog : public ::testing::Test {
 protected:
  CupsDialog() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    image.reset(OrvImageFromQImage(picture, 96));
    image->SetTitle(plat::FromUtf8(PictureTitle()).c_str());
  }
  ~CupsDialog() override {
    if (dialog) dialog->DestroyWindow();
    if (restoreProject_) {
      OrvSetActiveProject(previousActive_);
      OrvSetPrintInfoMaker(previousMaker_);
    }
    QyResetProfileStore();
  }
  void Open() {
    dialog = std::make_unique<CImPrintDlg>();
    dialog->SetImage(image.get());
    ASSERT_TRUE(dialog->Create(CImPrintDlg::kTemplateId));
  }
  QString PrinterShown(plat::PrintSetupForm& form) {
    return print_test::Combo(&form, plat::PrintSetupForm::kPrinterCombo)->currentText();
  }

  // Chooses the queue in the set-up of a dialog over a new project, saves
  // the project and opens it again as `reopened`, the active project until
  // the test ends: its record names the queue, and a dialog opened over it
  // starts on that queue and prints there (`job`: the job's file).
  void ChooseSaveReopenAndPrint(const char* queue, std::string* job) {
    previousMaker_ = OrvSetPrintInfoMaker(&OrvMakePrintInfo);
    OrvSetProjectFinder(&OrvFindRegisteredProject);
    previousActive_ = OrvGetActiveProject();
    restoreProject_ = true;
    const std::u16string path = scratch.Wide("printers.orv");
    {
      OrvMgr project;
      project.AddLayer(new OrvLayer());
      OrvSetActiveProject(&project);
      Open();
      EXPECT_EQ(dialog->Printer().printerName, kPrinter);
      bool seen = false;
      print_test::OnNextSetupForm(
          [&](plat::PrintSetupForm& form) {
            ASSERT_TRUE(print_test::ChooseEntry(&form, plat::PrintSetupForm::kPrinterCombo, queue));
          },
          plat::IDOK, &seen);
      const bool chosen = dialog->OnPrinterSetup();
      dialog->DestroyWindow();
      dialog.reset();
      OrvSetActiveProject(previousActive_);
      ASSERT_TRUE(chosen);
      ASSERT_TRUE(seen);
      auto* setting = dynamic_cast<OrvPrintInfo*>(project.GetPrintInfo());
      ASSERT_NE(setting, nullptr);
      EXPECT_EQ(setting->Map.Printer.Type, PrinterInfo::kTypeDevice);
      EXPECT_EQ(setting->IsModified(), 1);
      int code = 0;
      ASSERT_EQ(project.SaveFile(path, &code, nullptr), 1) << code;
    }
    int code = 0;
    reopened = std::make_unique<OrvMgr>();
    ASSERT_EQ(reopened->OpenFile(path, &code, nullptr), 1) << code;
    OrvSetActiveProject(reopened.get());
    auto* setting = dynamic_cast<OrvPrintInfo*>(reopened->GetPrintInfo());
    ASSERT_NE(setting, nullptr);
    std::u16string device;
    ASSERT_TRUE(PlatReadDevNames(setting->Map.Printer.DevNames, nullptr, &device, nullptr));
    EXPECT_EQ(device, plat::FromUtf8(queue));
    Open();
    EXPECT_EQ(dialog->Printer().printerName, queue);
    EXPECT_TRUE(dialog->GetDlgItem(CImPrintDlg::kPrinterText)->toolTip().isEmpty());
    const size_t before = Jobs(queue).size();
    const bool printed = dialog->OnPrint();
    dialog->DestroyWindow();
    dialog.reset();
    ASSERT_TRUE(printed);
    ASSERT_TRUE(WaitFor([&] { return Jobs(queue).size() == before + 1; })) << RunCommand("lpstat -W all -o 2>&1");
    *job = NewestJob(queue);
  }

  struct Paper {
    const char* name;
    double widthMm, heightMm;
    bool landscape;
    double widthPt, heightPt;  // the page as the printer's file has it
    bool pictureWide;          // the 2:1 picture lies wider than high on it
  };
  // Prints the picture on each paper of the queue: one page of the size in
  // points, which pdftoppm renders (kept with the screenshots when a folder
  // is given): the green picture, in colour, fitted in the middle of a white
  // page, its long side along the page's long side when turned.
  void PrintEachPaper(const char* queue, const std::vector<Paper>& papers) {
    for (const Paper& paper : papers) {
      SCOPED_TRACE(std::string(queue) + " " + paper.name);
      PlatPrinterPage page;
      ASSERT_TRUE(PlatPrinterPageOf(queue, page));
      page.dpi = 100;
      page.paperWidthMm = paper.widthMm;
      page.paperHeightMm = paper.heightMm;
      page.landscape = paper.landscape;
      const size_t before = Jobs(queue).size();
      CImPrintDlg printing;
      printing.SetPrinter(page);
      printing.SetImage(image.get());
      ASSERT_TRUE(printing.Create(CImPrintDlg::kTemplateId));
      ASSERT_TRUE(printing.OnPrint());
      printing.DestroyWindow();
      ASSERT_TRUE(WaitFor([&] { return Jobs(queue).size() == before + 1; })) << RunCommand("lpstat -W all -o 2>&1");
      const std::string job = NewestJob(queue);
      const std::string info = RunCommand("pdfinfo '" + job + "' 2>&1");
      EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
      double width = 0, height = 0;
      const size_t at = info.find("Page size:");
      ASSERT_NE(at, std::string::npos) << info;
      ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
      EXPECT_NEAR(width, paper.widthPt, 1.0) << info;
      EXPECT_NEAR(height, paper.heightPt, 1.0) << info;
      const char* shots = std::getenv("VELUNOR_SCREENSHOT_DIR");
      if (shots) QDir().mkpath(shots);
      const std::string png = (shots ? std::string(shots) : scratch.Path("")) + "/" + queue + "-" + paper.name;
      RunCommand("pdftoppm -r 20 -png -singlefile '" + job + "' '" + png + "'");
      const QImage picture(QString::fromStdString(png + ".png"));
      ASSERT_FALSE(picture.isNull());
      const QRect printed = PrintedArea(picture);
      ASSERT_FALSE(printed.isEmpty());
      EXPECT_EQ(printed.width() > printed.height(), paper.pictureWide) << printed.width() << " x " << printed.height();
      EXPECT_NEAR(printed.center().x(), picture.width() / 2, 3);
      EXPECT_NEAR(printed.center().y(), picture.height() / 2, 3);
      EXPECT_GE(std::max(printed.width(), printed.height()), std::min(picture.width(), picture.height()) - 8);
      const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
      EXPECT_TRUE(middle.green() > 80 && middle.red() < 40 && middle.blue() < 40) << middle.name().toStdString();
    }
  }

  TestScratch scratch;
  std::unique_ptr<OrvImage> image;
  std::unique_ptr<CImPrintDlg> dialog;
  std::unique_ptr<OrvMgr> reopened;

 private:
  bool restoreProject_ = false;
  OrvPrintInfoMaker previousMaker_ = nullptr;
  OrvMgr* previousActive_ = nullptr;
};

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
  image->SetTitle(plat::FromUtf8(PictureTitle()).c_str());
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
  printing.SetPrinter(page);
  ASSERT_TRUE(printing.Create(CImPrintDlg::kTemplateId));
  ASSERT_TRUE(printing.OnPrint());
  printing.DestroyWindow();

  ASSERT_TRUE(WaitFor([&] { return Jobs().size() == before + 1; })) << RunCommand("lpstat -W all -o 2>&1");
  const std::string info = RunCommand("pdfinfo '" + NewestJob(kPrinter) + "' 2>&1");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find(PictureTitle() + "(Velunor)"), std::string::npos) << info;
  QyResetProfileStore();
}

// The set-up form lists the queues and the PDF file and starts on the
// default queue; choosing the second queue moves the printer field to it and
// the printed job lands on that queue.
TEST_F(CupsDialog, TheSetUpChoosesTheSecondQueueAndTheJobLandsThere) {
  SKIP_WITHOUT_CUPS();
  Open();
  const size_t first = Jobs(kPrinter).size(), second = Jobs(kSecond).size();
  bool seen = false;
  QStringList listed;
  QString shown, driver;
  print_test::OnNextSetupForm(
      [&](plat::PrintSetupForm& form) {
        QComboBox* printers = print_test::Combo(&form, plat::PrintSetupForm::kPrinterCombo);
        for (int i = 0; i < printers->count(); ++i) listed << printers->itemText(i);
        shown = PrinterShown(form);
        EXPECT_FALSE(print_test::Item(&form, plat::PrintSetupForm::kOutputEdit)->isEnabled());
        ASSERT_TRUE(print_test::ChooseEntry(&form, plat::PrintSetupForm::kPrinterCombo, kSecond));
        driver = plat::GetWindowText(print_test::Item(&form, plat::PrintSetupForm::kDriverText));
        if (const char* dir = std::getenv("VELUNOR_SCREENSHOT_DIR")) {
          QDir().mkpath(dir);
          form.grab().save(QString(dir) + "/printer-setup.png");
        }
      },
      plat::IDOK, &seen);
  ASSERT_TRUE(dialog->OnPrinterSetup());
  ASSERT_TRUE(seen);
  EXPECT_EQ(shown, kPrinter);
  QStringList queues{kSecond, kPrinter};
  if (CupsScheduler::cupsPdfSkipReason.empty()) queues << kCupsPdf;
  EXPECT_EQ(listed, queues << QString::fromStdU16String(kQyPdfPrinterName));
  EXPECT_EQ(driver, "Local Raw Printer");
  EXPECT_EQ(dialog->Printer().printerName, kSecond);
  const std::u16string text = dialog->GetDlgItemText(CImPrintDlg::kPrinterText);
  EXPECT_EQ(text.rfind(u"Velunor_Second_Printer (Local Raw Printer)  ", 0), 0u) << plat::ToUtf8(text);
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kAreaText),
            snapshot_print::PrintableAreaText(dialog->HorzRes(), dialog->VertRes(), dialog->Dpi()));

  ASSERT_TRUE(dialog->OnPrint());
  ASSERT_TRUE(WaitFor([&] { return Jobs(kSecond).size() == second + 1; })) << RunCommand("lpstat -W all -o 2>&1");
  EXPECT_EQ(Jobs(kPrinter).size(), first);
  const std::string info = RunCommand("pdfinfo '" + NewestJob(kSecond) + "' 2>&1");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find(PictureTitle() + "(Velunor)"), std::string::npos) << info;
}

// The printer chosen in the set-up goes into the open project's print
// setting; saved and opened again, the project's printer is the dialog's
// printer and the job lands on that queue. A record of a queue this system
// lacks opens on the default printer and says which one was missing.
TEST_F(CupsDialog, TheProjectKeepsTheChosenQueueThroughSaveAndOpen) {
  SKIP_WITHOUT_CUPS();
  std::string job;
  ChooseSaveReopenAndPrint(kSecond, &job);
  if (HasFatalFailure()) return;
  auto* setting = dynamic_cast<OrvPrintInfo*>(reopened->GetPrintInfo());
  ASSERT_NE(setting, nullptr);

  // A queue this system does not have.
  PrinterInfo& printer = setting->Map.Printer;
  printer.DevNames = PlatMakeDevNames(u"winspool", u"Office Laser", u"USB001");
  Open();
  EXPECT_EQ(dialog->Printer().printerName, kPrinter);
  EXPECT_EQ(dialog->GetDlgItem(CImPrintDlg::kPrinterText)->toolTip(),
            QString::fromStdU16String(u"「Office Laser」が見つからないため、既定のプリンターを使います"));
}

// The same with the cups-pdf printer: the reopened project's printer is
// that queue and its job becomes a PDF file of one page.
TEST_F(CupsDialog, TheProjectKeepsTheCupsPdfPrinterThroughSaveAndOpen) {
  SKIP_WITHOUT_CUPS_PDF();
  std::string job;
  ChooseSaveReopenAndPrint(kCupsPdf, &job);
  if (HasFatalFailure()) return;
  const std::string info = RunCommand("pdfinfo '" + job + "' 2>&1");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find(PictureTitle() + "(Velunor)"), std::string::npos) << info;
}

// The queue takes the paper and orientation of the page: an A4 upright and
// an A3 turned job, whose PDF pages pdfinfo measures in points.
TEST_F(CupsDialog, TheQueuePrintsA4UprightAndA3Turned) {
  SKIP_WITHOUT_CUPS();
  PrintEachPaper(kSecond,
                 {{"a4-portrait", 210, 297, false, 595, 842, true}, {"a3-landscape", 297, 420, true, 1191, 842, true}});
}

// The cups-pdf printer makes a PDF file of each job at A4 and A3, upright and
// turned, through its own driver and filters. Its file is the sheet as a
// printer puts it out: upright, a turned page's picture turned on it.
TEST_F(CupsDialog, TheCupsPdfPrinterPrintsA4AndA3UprightAndTurned) {
  SKIP_WITHOUT_CUPS_PDF();
  PrintEachPaper(kCupsPdf, {{"a4-portrait", 210, 297, false, 595, 842, true},
                            {"a4-landscape", 210, 297, true, 595, 842, false},
                            {"a3-portrait", 297, 420, false, 842, 1191, true},
                            {"a3-landscape", 297, 420, true, 842, 1191, false}});
}

TEST_F(CupsDialog, CancellingTheSetUpKeepsTheDefaultQueue) {
  SKIP_WITHOUT_CUPS();
  Open();
  const std::u16string text = dialog->GetDlgItemText(CImPrintDlg::kPrinterText);
  bool seen = false;
  print_test::OnNextSetupForm(
      [&](plat::PrintSetupForm& form) {
        ASSERT_TRUE(print_test::ChooseEntry(&form, plat::PrintSetupForm::kPrinterCombo, kSecond));
        print_test::FormButton(&form, plat::PrintSetupForm::kLandscape)->click();
      },
      plat::IDCANCEL, &seen);
  EXPECT_FALSE(dialog->OnPrinterSetup());
  ASSERT_TRUE(seen);
  EXPECT_EQ(dialog->Printer().printerName, kPrinter);
  EXPECT_FALSE(dialog->Printer().landscape);
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kPrinterText), text);
}

// The PDF file chosen in the set-up after a queue: the page goes into the
// file, no queue gets a job.
TEST_F(CupsDialog, TheFileChosenInTheSetUpPrintsAsPdf) {
  SKIP_WITHOUT_CUPS();
  Open();
  const size_t first = Jobs(kPrinter).size(), second = Jobs(kSecond).size();
  bool seen = false;
  print_test::OnNextSetupForm(
      [&](plat::PrintSetupForm& form) {
        ASSERT_TRUE(print_test::ChooseEntry(&form, plat::PrintSetupForm::kPrinterCombo,
                                            QString::fromStdU16String(kQyPdfPrinterName)));
        QWidget* file = print_test::Item(&form, plat::PrintSetupForm::kOutputEdit);
        EXPECT_TRUE(file->isEnabled());
        plat::SetWindowText(file, QString::fromStdString(scratch.Path("file.pdf")));
      },
      plat::IDOK, &seen);
  ASSERT_TRUE(dialog->OnPrinterSetup());
  ASSERT_TRUE(seen);
  EXPECT_EQ(dialog->Printer().printerName, "");
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kPrinterText).rfind(
                std::u16string(kQyPdfPrinterName) + u" (" + scratch.Wide("file.pdf") + u")  300 DPI", 0),
            0u);
  ASSERT_TRUE(dialog->OnPrint());
  EXPECT_NE(RunCommand("pdfinfo '" + scratch.Path("file.pdf") + "' 2>&1").find("Pages:           1"),
            std::string::npos);
  EXPECT_EQ(Jobs(kPrinter).size(), first);
  EXPECT_EQ(Jobs(kSecond).size(), second);
}

// A printer record naming a queue that no longer exists opens the form on
// the first usable printer of the list.
TEST(CupsPrinter, TheShellsPrintCommandSendsTheFileToTheDefaultPrinter) {
  SKIP_WITHOUT_CUPS();
  TestScratch scratch;
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  const std::string png = scratch.Path("Velunor2.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(png)));
  const size_t before = Jobs().size();
  ASSERT_TRUE(plat::ShellPrint(plat::FromUtf8(png)));
  ASSERT_TRUE(WaitFor([&] { return Jobs().size() > before; }));
  // The raw queue keeps the document as sent.
  EXPECT_EQ(TestScratch::ReadFile(NewestJob(kPrinter)), TestScratch::ReadFile(png));
}

TEST(CupsPrinter, ARecordOfAGonePrinterOpensOnTheFirstUsableOne) {
  SKIP_WITHOUT_CUPS();
  QyPrintDialog printDialog(true, PD_NOSELECTION | PD_NOPAGENUMS, nullptr);
  PlatPrinterPage page;
  page.printerName = "Gone_Printer";
  printDialog.SetPrinter(PlatMakeDevNames(u"old driver", u"Gone_Printer", u"lp"), page);
  EXPECT_EQ(QyIsPrinterNamesValid(printDialog.DevNames()), 0);
  bool seen = false;
  QString shown;
  print_test::OnNextSetupForm(
      [&](plat::PrintSetupForm& form) {
        shown = print_test::Combo(&form, plat::PrintSetupForm::kPrinterCombo)->currentText();
      },
      plat::IDOK, &seen);
  EXPECT_EQ(printDialog.DoModal(), plat::IDOK);
  ASSERT_TRUE(seen);
  EXPECT_EQ(shown, kSecond);
  EXPECT_EQ(printDialog.GetDeviceName(), plat::FromUtf8(kSecond));
  EXPECT_EQ(printDialog.DevMode().printerName, kSecond);
  EXPECT_EQ(QyIsPrinterNamesValid(printDialog.DevNames()), 1);
}

}  // namespace

int main(int argc, char** argv) {
  // Headless unless a display is given (the test runs under xvfb-run).
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new CupsScheduler);
  QApplication app(argc, argv);
  PlatStartDrawing();
  return RUN_ALL_TESTS();
}
