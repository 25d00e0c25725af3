// Headless starts: the settings store, the mode order, the guards, the system
// project and the exit order, read back from the trace log.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/app_instance_guard.h"
#include "app/gui/app_snapshot_print.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_utf8.h"
#include "app/app_message_box.h"
#include "foundation/qy_path.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_text_coder.h"
#include "platform/plat_lock_file.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_trace.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "../support/fake_opener.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "support/recorded_messages.h"
#include "support/snapshot_time.h"

namespace {

class RecordingShell : public AppShell {
 public:
  int RunMainDialog() override {
    ++dialogs;
    return nested ? nested() : 1;
  }
  void ShowSplash(const std::u16string&, const std::u16string& title) override { splashTitle = title; }
  int RunProjectTool(AppMode mode, OrvMgr& system, const std::u16string&) override {
    toolModes.push_back(mode);
    withTemplate = system.FindLayer(u"Survey") && system.FindDb(u"M_Staff");
    return 1;
  }
  void RunPrintDialog(OrvImage& image) override { printed.push_back({image.GetWidth(), image.GetHeight()}); }
  int RunSetupDialog(bool uninstall) override {
    setups.push_back(uninstall);
    return 1;
  }
  std::function<int()> nested;
  int dialogs = 0;
  std::vector<std::pair<int, int>> printed;
  std::vector<bool> setups;
  std::vector<AppMode> toolModes;
  bool withTemplate = false;
  std::u16string splashTitle;
};

class HeadlessStart : public RecordedMessages {
 protected:
  HeadlessStart() : runtime_("XDG_RUNTIME_DIR", scratch.Path()), config_("XDG_CONFIG_HOME", scratch.Path()) {}
  void TearDown() override {
    QyTraceClose();
    QySetSearchOptions(searchOptions_);
    RecordedMessages::TearDown();
  }
  // Starts and ends one run; returns the trace of that run.
  std::string Run(const std::u16string& line, const std::string& folder = "prog") {
    std::filesystem::create_directories(scratch.Path(folder));
    const std::string log = scratch.Path(folder + "/velunor.log");
    std::filesystem::remove(log);
    {
      CVelunorApp app;
      app.InitInstance(line, shell, Program(folder));
      app.ExitInstance();
    }
    QyResetProfileStore();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::u16string Program(const std::string& folder = "prog") const { return scratch.Wide(folder + "/velunor"); }
  // Runs in the folder without a system project of their own: the search
  // that repairs broken links (RefPathLevel bit 0x8, on by default) would
  // find the build's system project in a folder above the test program, so
  // they search without it.
  void WithoutLinkRepairSearch(const std::string& folder = "prog") {
    std::filesystem::create_directories(scratch.Path(folder));
    QySetProfileFile(scratch.Wide(folder + "/velunor.ini").c_str());
    QyWriteProfileInt(u"App", u"RefPathLevel", kSearchWithoutStretches);
    QyResetProfileStore();
  }
  static constexpr int kSearchWithoutStretches = 0x7;

  TestScratch scratch;
  ScopedEnv runtime_, config_;
  RecordingShell shell;
  const int searchOptions_ = QyGetSearchOptions();
};

// Positions of the lines in the trace, in the order given; -1 for a missing one.
std::vector<size_t> Positions(const std::string& trace, const std::vector<std::string>& lines) {
  std::vector<size_t> at;
  for (const std::string& line : lines) at.push_back(trace.find(line));
  return at;
}

TEST_F(HeadlessStart, ModeOrderThroughTheTrace) {
  struct Case {
    const char16_t* line;
    const char* mode;
    int dialogs;
  };
  const Case cases[] = {
      {u"", "start: mode main program", 1},
      {u"-RO /nosplash", "start: mode main program", 1},
      {u"/kanri -Install", "start: mode install", 0},
      {u"-UNINSTALL -print a.png", "start: mode uninstall", 0},
      {u"-Kanri", "start: mode management", 0},
      {u"-MrgPrj -UpdatePrj", "cannot be read", 0},  // needs the system project
      {u"-jop11 -MrgPrj", "start: mode merge projects", 0},
      {u"-jop11", "start: mode No.11 tool", 0},
  };
  WithoutLinkRepairSearch();
  for (const Case& c : cases) {
    shell.dialogs = 0;
    const std::string trace = Run(c.line);
    EXPECT_NE(trace.find(c.mode), std::string::npos) << trace;
    EXPECT_EQ(shell.dialogs, c.dialogs) << c.mode;
  }
}

TEST_F(HeadlessStart, ExitOrderAndStartCounter) {
  WithoutLinkRepairSearch();
  const std::string trace = Run(u"-nosplash");
  const auto at = Positions(trace, {"start: settings", "start: system project (empty)", "start: mode main program",
                                    "start: main dialog", "exit: drawing library deleted",
                                    "exit: worker threads ended", "exit: temporary files deleted",
                                    "exit: log closed"});
  for (size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << i << "\n" << trace;
  for (size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i - 1], at[i]) << i;
  Run(u"");
  QySetProfileFile((scratch.Wide("prog/velunor.ini")).c_str());
  EXPECT_EQ(QyGetProfileInt(u"App", u"InitInstance", 0), 2);
  EXPECT_EQ(QyGetProfileInt(u"SystemEnvMgr", u"DupCheckRange", 0), 16);
  EXPECT_EQ(QyGetProfileInt(u"SystemEnvMgr", u"LIBTIFF", -1), 1);
  EXPECT_EQ(QyGetProfileInt(u"SystemEnvMgr", u"DefautlTextAlign", -5), 4);
}

TEST_F(HeadlessStart, TheAdministratorCodeNeverReachesTheLog) {
  std::filesystem::create_directories(scratch.Path("prog"));
  QySetProfileFile(scratch.Wide("prog/velunor.ini").c_str());
  ASSERT_NE(QyWriteProfileText(u"App", u"AdminCode", u"8642", 1), 0);
  std::u16string stored;
  ASSERT_EQ(QyGetProfileText(stored, u"App", u"AdminCode", 1, u""), u"8642");
  QyResetProfileStore();
  bool admin = false;
  shell.nested = [&] {
    admin = GetVelunorApp().IsAdmin();
    return 1;
  };
  const std::string trace = Run(u"-admin 8642");
  EXPECT_TRUE(admin) << trace;
  EXPECT_EQ(trace.find("8642"), std::string::npos) << trace;
  EXPECT_NE(trace.find("start: administrator"), std::string::npos);
  Run(u"-admin 1111");
  EXPECT_FALSE(admin);
}

TEST_F(HeadlessStart, SplashOnlyForTheMainProgram) {
  Run(u"");
  EXPECT_EQ(shell.splashTitle, u"Velunor2 (Splash)");
  shell.splashTitle.clear();
  Run(u"-nosplash");
  EXPECT_TRUE(shell.splashTitle.empty());
}

// The manual is the program's file title with ".pdf", ".doc" or ".html"
// beside it, the first that exists, handed to the desktop's opener.
TEST_F(HeadlessStart, TheManualIsTheFirstOfPdfDocAndHtmlBesideTheProgram) {
  FakeOpener opener;
  WithoutLinkRepairSearch();
  std::vector<int> answers;
  shell.nested = [&] {
    answers.push_back(GetVelunorApp().OpenHelpDocument());
    return 1;
  };
  Run(u"");  // no manual: nothing is started
  scratch.Write("prog/velunor.html", "<html></html>");
  scratch.Write("prog/velunor.doc", "doc");
  Run(u"");
  ASSERT_EQ(answers, (std::vector<int>{0, 1}));
  EXPECT_EQ(opener.ReadArguments(), "xdg-open|" + scratch.Path("prog/velunor.doc") + "|");
}

TEST_F(HeadlessStart, UnwritableSettingsFileEndsTheMainProgramNotTheInstaller) {
  // A folder where the settings file should be: it can never be written.
  std::filesystem::create_directories(scratch.Path("ro/velunor.ini"));
  Run(u"", "ro");
  ASSERT_EQ(messages.size(), 1u);
  const std::u16string folder = scratch.Wide("ro/");
  EXPECT_EQ(messages[0], folder + u"velunor.ini に書き込みできません\r\nフォルダー(" + folder +
                             u")への書き込み権限がない可能性があります");
  EXPECT_EQ(shell.dialogs, 0);
  messages.clear();
  const std::string trace = Run(u"-Install", "ro");
  EXPECT_NE(trace.find("(registry profile)"), std::string::npos) << trace;
  EXPECT_NE(trace.find("start: mode install"), std::string::npos);
}

TEST_F(HeadlessStart, PrintOrLogFileWithoutArgumentEndsSilently) {
  for (const char16_t* line : {u"-Print", u"-RO -LogFile"}) {
    const std::string trace = Run(line);
    EXPECT_TRUE(trace.empty()) << trace;
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(shell.dialogs, 0);
  }
}

TEST_F(HeadlessStart, ThePrintModeShowsTheImageAndDeletesTheFileEitherWay) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 10));
  ASSERT_TRUE(picture.save(QString::fromStdString(scratch.Path("a snapshot.png"))));
  {
    std::unique_ptr<OrvImage> image(OrvImageFromQImage(picture, 96));
    int code = 0;
    ASSERT_GT(image->SaveFile(scratch.Wide("Velunor200001.nai"), &code, nullptr), 0) << code;
  }
  scratch.Write("broken.png", "not a picture");
  struct Case {
    std::string file;
    size_t printed;
  };
  for (const Case& c : {Case{"a snapshot.png", 1}, Case{"Velunor200001.nai", 1}, Case{"broken.png", 0}}) {
    shell.printed.clear();
    const std::string trace = Run(u"-Print \"" + scratch.Wide(c.file) + u"\"");
    EXPECT_NE(trace.find("start: mode print"), std::string::npos) << trace;
    ASSERT_EQ(shell.printed.size(), c.printed) << c.file;
    if (c.printed) EXPECT_EQ(shell.printed[0], (std::pair<int, int>{40, 30}));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path(c.file))) << c.file;
    EXPECT_EQ(shell.dialogs, 0);
    EXPECT_TRUE(messages.empty());
  }
}

TEST_F(HeadlessStart, InstallAndUninstallRunTheirDialogs) {
  Run(u"-Setup -Kanri");
  Run(u"/uninstall");
  EXPECT_EQ(shell.setups, (std::vector<bool>{false, true}));
  EXPECT_TRUE(shell.toolModes.empty());
  EXPECT_TRUE(messages.empty());
}

// The snapshot keys' printing modes inside a run, against stand-ins of the
// program itself and of the print command: each copies the file it is given
// and writes its arguments into a FIFO, whose reading waits for it.
class SnapshotPrinting : public HeadlessStart {
 protected:
  SnapshotPrinting()
      : tmp_("TMPDIR", scratch.Path("tmp")), path_("PATH", scratch.Path("bin") + ":" + std::getenv("PATH")) {
    std::filesystem::create_directories(scratch.Path("tmp"));
    fifo = scratch.Path("args");
    mkfifo(fifo.c_str(), 0600);
    window.resize(160, 90);
    window.show();
    previousMain_ = plat::SetMainWindow(&window);
    // Far beyond the quiet time of every snapshot before.
    const int64_t now = NextSnapshotTestTime();
    previousClock_ = SetSnapshotClock([now] { return now; });
  }
  ~SnapshotPrinting() override {
    SetSnapshotClock(previousClock_);
    plat::SetMainWindow(previousMain_);
  }
  // A script that copies its argument number `file` to `copy` and reports.
  void WriteRecorder(const std::string& path, int file, const std::string& copy) {
    const std::string script = scratch.Write(path, "#!/bin/sh\ncp \"$" + std::to_string(file) + "\" '" + copy +
                                                       "'\nprintf '%s|' \"$@\" > '" + fifo + "'\n");
    chmod(script.c_str(), 0700);
  }
  std::string ReadArguments() {
    std::ifstream in(fifo);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The copy read back: its size, 0 x 0 when it does not open.
  static std::pair<int, int> ImageSize(const std::string& path) {
    OrvImage image;
    int code = 0;
    if (image.OpenFile(plat::FromUtf8(path), &code, nullptr) <= 0) return {0, 0};
    return {image.GetWidth(), image.GetHeight()};
  }

  ScopedEnv tmp_, path_;
  std::string fifo;
  QWidget window;
  QWidget* previousMain_ = nullptr;
  SnapshotClock previousClock_;
};

TEST_F(SnapshotPrinting, Mode2SavesTheSnapshotAndStartsTheProgramToPrintIt) {
  std::filesystem::create_directories(scratch.Path("prog"));
  WriteRecorder("prog/velunor", 2, scratch.Path("child.nai"));
  int result = -1;
  std::string arguments;
  std::vector<std::string> temporary;
  shell.nested = [&] {
    result = PrintSnapshotImage(2, 2);
    // In the process's own temporary folder inside $TMPDIR.
    for (const auto& entry : std::filesystem::directory_iterator(plat::ToUtf8(QyGetTempFolder())))
      temporary.push_back(entry.path().string());
    // The child is waited for once the file it is given exists.
    if (!temporary.empty()) arguments = ReadArguments();
    return 1;
  };
  Run(u"-nosplash");
  EXPECT_EQ(result, 0);
  ASSERT_EQ(temporary.size(), 1u);
  const std::string file = temporary[0];
  EXPECT_EQ(std::filesystem::path(file).extension(), ".nai");
  EXPECT_EQ(std::filesystem::path(file).filename().string().rfind("Velunor2", 0), 0u) << file;
  EXPECT_EQ(arguments, "-Print|" + file + "|");
  EXPECT_EQ(ImageSize(scratch.Path("child.nai")), (std::pair<int, int>{160, 90}));
  // The run's exit deletes it (the child's print mode deletes it too).
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SnapshotPrinting, OtherModesHandAPngToThePrintCommand) {
  WriteRecorder("bin/lp", 2, scratch.Path("printed.png"));
  int result = -1;
  std::string arguments;
  shell.nested = [&] {
    result = PrintSnapshotImage(1, 2);
    if (result == 1) arguments = ReadArguments();
    return 1;
  };
  Run(u"-nosplash");
  EXPECT_EQ(result, 1);
  const std::string file = plat::ToUtf8(QyGetTempFolder()) + "Velunor2.png";
  EXPECT_EQ(arguments, "--|" + file + "|");
  const QImage printed(QString::fromStdString(scratch.Path("printed.png")));
  EXPECT_EQ(printed.size(), QSize(160, 90));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(HeadlessStart, SystemProject) {
  // Missing: the main program goes on with an empty project; the new-project
  // tool stops with the message.
  WithoutLinkRepairSearch();
  Run(u"");
  EXPECT_EQ(shell.dialogs, 1);
  std::filesystem::create_directories(scratch.Path("prog"));
  scratch.Write("prog/velunor.orv", "damaged, not a project at all");
  messages.clear();
  const std::string trace = Run(u"-NewPrj");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"システムプロジェクト(" + scratch.Wide("prog/velunor.orv") +
                             u")を読み込めませんでした\r\n（正しくインストールされていない可能性があります）");
  EXPECT_EQ(trace.find("start: mode"), std::string::npos);
  // A good system project is loaded and titled.
  {
    OrvMgr project;
    project.SetTitle(u"sys");
    project.AddLayer(new OrvLayer());  // a project needs a layer to open
    int code = 0;
    ASSERT_EQ(project.SaveFile(scratch.Wide("prog/velunor.orv"), &code, nullptr), 1);
  }
  std::u16string title;
  shell.nested = [&] {
    title = OrvGetActiveProject() ? OrvGetActiveProject()->GetTitle() : u"";
    return 1;
  };
  Run(u"");
  EXPECT_EQ(title, u"システムプロジェクト");
  // The run wrote the system project back at exit, with its new title.
  OrvMgr back;
  int code = 0;
  ASSERT_EQ(back.OpenFile(scratch.Wide("prog/velunor.orv"), &code, nullptr), 1) << code;
  EXPECT_EQ(back.GetTitle(), u"システムプロジェクト");
}

TEST_F(HeadlessStart, SecondStartOfTheSameMode) {
  std::filesystem::create_directories(scratch.Path("other"));
  std::vector<int> inner;
  shell.nested = [&] {
    // While this run holds its guard, start again with the same and another
    // settings folder, and with Wait.
    for (const std::u16string& line : {std::u16string(), u"-prmdir " + scratch.Wide("other"), std::u16string(u"-wait")}) {
      RecordingShell second;
      CVelunorApp app;
      app.InitInstance(line, second, Program());
      inner.push_back(second.dialogs);
      app.ExitInstance();
    }
    return 1;
  };
  Run(u"");
  EXPECT_EQ(inner, (std::vector<int>{0, 1, 1}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"既に Velunor2が起動しています");
  // Once the first run ended its guard is free again.
  shell.nested = nullptr;
  shell.dialogs = 0;
  Run(u"");
  EXPECT_EQ(shell.dialogs, 1);
}

TEST_F(HeadlessStart, ToolModeGuardHeldByAnotherRun) {
  auto held = TakeInstanceGuard(u"Velunor V20 Kanri");
  ASSERT_TRUE(held);
  Run(u"-kanri");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"既に Velunor管理ツールが起動しています");
  EXPECT_TRUE(shell.toolModes.empty());
  held.reset();
  messages.clear();
  Run(u"-kanri");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(shell.toolModes, std::vector<AppMode>{AppMode::kManagement});
}

TEST_F(HeadlessStart, ProjectToolModesRunTheirWindowsWithTheSurveyTemplate) {
  {
    OrvMgr project;
    project.AddLayer(new OrvLayer());
    int code = 0;
    std::filesystem::create_directories(scratch.Path("prog"));
    ASSERT_EQ(project.SaveFile(scratch.Wide("prog/velunor.orv"), &code, nullptr), 1);
  }
  Run(u"-NewPrj");
  EXPECT_TRUE(shell.withTemplate) << "a bare system project gets the built-in survey template";
  Run(u"-UpdatePrj");
  Run(u"-MrgPrj");
  Run(u"-jop11");
  EXPECT_EQ(shell.toolModes, (std::vector<AppMode>{AppMode::kNewProject, AppMode::kUpdateProject,
                                                   AppMode::kMergeProjects, AppMode::kNo11Tool}));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(shell.dialogs, 0);
}

TEST(MainProgramGuard, DeepSettingsFoldersStillMakeAGuard) {
  TestScratch scratch;
  ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.Path());
  std::u16string deep = u"/srv";
  for (int i = 0; i < 40; ++i) deep += u"/" + plat::FromUtf8(std::to_string(i * 7919 % 1000)) + u"調査";
  deep += u"/";
  const std::u16string name = MainProgramGuardName(deep);
  ASSERT_GT(name.size(), kMaxPlainGuardName);
  EXPECT_EQ(GuardFileName(name).size(), 40u + 5u);
  EXPECT_EQ(GuardFileName(u"Velunor V20 Kanri"), u"Velunor V20 Kanri.lock");
  auto first = TakeInstanceGuard(name);
  ASSERT_TRUE(first);
  EXPECT_FALSE(TakeInstanceGuard(name));
  EXPECT_TRUE(TakeInstanceGuard(MainProgramGuardName(deep + u"x/")));
}

// Without a runtime folder the guards were in "velunor-<uid>" of the shared
// temporary folder, made without a look at what was there: a folder or a
// link another user put under that name held every guard. Now they are in
// the user's own cache folder, and a runtime folder that is not the user's
// own is passed over.
TEST(MainProgramGuard, GuardsStayOutOfFoldersOthersCanPlant) {
  TestScratch scratch;
  std::filesystem::create_directories(scratch.Path("tmp"));
  std::filesystem::create_directories(scratch.Path("victim"));
  ScopedEnv tmpdir("TMPDIR", scratch.Path("tmp"));
  ScopedEnv cache("XDG_CACHE_HOME", scratch.Path("cache"));
  std::filesystem::create_directory_symlink(scratch.Path("victim"),
                                            scratch.Path("tmp/velunor-" + std::to_string(::getuid())));
  {
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(GuardFolder(), scratch.Wide("cache/velunor/guards/"));
    auto guard = TakeInstanceGuard(u"Velunor V20 Kanri");
    ASSERT_TRUE(guard);
    EXPECT_TRUE(TestScratch::Exists(scratch.Path("cache/velunor/guards/Velunor V20 Kanri.lock")));
    EXPECT_FALSE(TakeInstanceGuard(u"Velunor V20 Kanri"));
  }
  // A runtime folder whose "velunor" is a link: passed over.
  std::filesystem::create_directories(scratch.Path("run"));
  std::filesystem::create_directory_symlink(scratch.Path("victim"), scratch.Path("run/velunor"));
  ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.Path("run"));
  EXPECT_EQ(GuardFolder(), scratch.Wide("cache/velunor/guards/"));
  EXPECT_TRUE(TakeInstanceGuard(u"Velunor V20 Kanri"));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("victim")));
}

TEST(MainProgramGuard, ARuntimeFolderOfAnotherUserIsPassedOver) {
  TestScratch scratch;
  ScopedEnv cache("XDG_CACHE_HOME", scratch.Path("cache"));
  ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.Path());
  std::filesystem::create_directories(scratch.Path("velunor"));
  ::chmod(scratch.Path("velunor").c_str(), 0777);
  if (::geteuid() != 0 || ::chown(scratch.Path("velunor").c_str(), 65534, 65534) != 0)
    GTEST_SKIP() << "giving a folder to another user needs the administrator's rights";
  EXPECT_EQ(GuardFolder(), scratch.Wide("cache/velunor/guards/"));
  EXPECT_TRUE(TakeInstanceGuard(u"Velunor V20 Kanri"));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("velunor")));
}

TEST(MainProgramGuard, NameIsTheCodedSettingsFolder) {
  const std::u16string a = MainProgramGuardName(u"/opt/velunor/");
  EXPECT_EQ(a, MainProgramGuardName(u"/opt/velunor/"));
  EXPECT_NE(a, MainProgramGuardName(u"/home/field/velunor/"));
  ASSERT_FALSE(a.empty());
  for (char16_t c : a) EXPECT_TRUE(c >= u'A' && c <= u'P') << static_cast<int>(c);
  // The letters decode back to the UTF-16 bytes of the text.
  QyTextCoder coder;
  coder.compress = 1;
  int count = 0;
  uint8_t* bytes = coder.Decode(a.c_str(), &count);
  ASSERT_NE(bytes, nullptr);
  const std::u16string text(reinterpret_cast<const char16_t*>(bytes), static_cast<size_t>(count) / 2);
  free(bytes);
  EXPECT_EQ(text, u"Velunor V20 /opt/velunor/");
}

}  // namespace
