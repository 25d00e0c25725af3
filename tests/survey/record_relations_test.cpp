// Record relations: relation texts against what they start on a recording
// desktop, relative names found next to the table, the project and the
// program, shortcuts followed once, the DoRelation command and the taps of
// the field list that open relations; and the desktop itself with xdg-open
// and xdg-mime replaced by recording scripts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../support/test_scratch.h"
#include "foundation/qy_path.h"
#include "platform/plat_desktop_entry.h"
#include "platform/plat_utf8.h"
#include "survey/record_relations.h"
#include "survey/relation_desktop.h"
#include "support/field_input_fixture.h"

namespace {

using field_input_fixture::FieldInputRig;

// Records what a relation asks of the desktop, with the scratch folder
// written "S".
class RecordingDesktop : public RelationDesktop {
 public:
  // The root is the scratch path that the log shortens. The files behind the targets need not
  // exist, because this desktop only writes down what it is asked.
  explicit RecordingDesktop(std::string root) : root_(std::move(root)) {}
  // A refused call is logged too, with " refused" at its end, so a test sees the attempt as well
  // as what follows it. Every shortcut is refused, which forces the code under test to read the
  // .desktop file itself.
  bool ShellOpen(const std::u16string& target, const std::u16string& parameters,
                 const std::u16string& folder) override {
    const bool refused = refuseAll || target.ends_with(u".desktop") || refused_.count(target) != 0;
    calls.push_back("open " + Short(target) + "|" + Short(parameters) + "|" + Short(folder) + (refused ? " refused" : ""));
    return !refused;
  }
  // Looks the program up by the text from the last dot on, dot included and case kept, so a test
  // registers ".jpg". An extension without an entry returns false and leaves both outputs
  // untouched.
  bool FindExecutable(const std::u16string& file, std::u16string* program,
                      std::vector<std::u16string>* arguments) override {
    // Without a dot rfind gives npos, which substr would answer with an exception. The minimum
    // turns it into the size, and the extension is then empty.
    const std::u16string extension = file.substr(std::min(file.rfind(u'.'), file.size()));
    auto found = programs.find(extension);
    if (found == programs.end()) return false;
    *program = found->second;
    // The program comes back without arguments of its own, so the document seen in the logged call
    // was added by the caller.
    arguments->clear();
    return true;
  }
  // Never fails. Each argument gets its own brackets, so one word with a blank, [two words],
  // differs from two words, [two] [words]. An empty folder leaves a bare "@" at the end.
  bool StartProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                    const std::u16string& folder) override {
    std::string call = "start " + Short(program);
    for (const std::u16string& argument : arguments) call += " [" + Short(argument) + "]";
    calls.push_back(call + " @" + Short(folder));
    return true;
  }
  void RunMapCommandString(const std::u16string& command) override { calls.push_back("command " + Short(command)); }

  // Takes the full target as the desktop receives it, not the shortened form of the log.
  void Refuse(const std::u16string& target) { refused_.insert(target); }
  std::vector<std::string> calls;
  std::map<std::u16string, std::u16string> programs;  // extension -> program
  bool refuseAll = false;

 private:
  // Replaces every occurrence of the root, searching from the start again after each one. The root
  // must not be empty: an empty text is found at position 0 each time and the loop would not end.
  std::string Short(const std::u16string& text) const {
    std::string utf8 = plat::ToUtf8(text);
    for (size_t at = utf8.find(root_); at != std::string::npos; at = utf8.find(root_)) utf8.replace(at, root_.size(), "S");
    return utf8;
  }
  std::string root_;
  std::set<std::u16string> refused_;
};

// A site: the project file in S/site, the survey layer's file in S/layer,
// the program in S/program, documents, pictures, a program and shortcuts.
struct RelationSite {
  // Members are initialised in this order, and root, the rig and the desktop are all built from
  // scratch, so it must stay first.
  TestScratch scratch;
  std::string root = scratch.Path();
  FieldInputRig r{plat::FromUtf8(scratch.Path("site/project.orv"))};
  RecordingDesktop desktop{root};
  RelationContext context;

  RelationSite() {
    // near.jpg lies in all three searched folders, proj.jpg in two and prog.jpg in one, so the
    // path that is opened tells which folder was tried first. The PDF files are created out of
    // name order, so their sorted opening cannot come from the order of creation.
    for (const char* file : {"site/project.orv", "layer/pts.ndv", "layer/near.jpg", "site/near.jpg",
                             "program/near.jpg", "site/proj.jpg", "program/proj.jpg", "program/prog.jpg",
                             "photos dir/a b.jpg", "docs/d3.pdf", "docs/d1.pdf", "docs/d5.pdf", "docs/d2.pdf",
                             "docs/d4.pdf", "env/env.jpg", "pics/a.jpg", "pics/b.png", "pics/c.tif"})
      scratch.Write(file);
    scratch.Write("bin/tool.exe");
    // This file has no extension and gets its execute bit from the chmod below. tool.exe is given
    // none here.
    scratch.Write("bin/run");
    ::chmod(scratch.Path("bin/run").c_str(), 0755);
    WriteShortcut("links/one.desktop", scratch.Path("bin/tool.exe"), {u"arg one"});
    // Two shortcuts that name each other and one that names itself: following them without a limit
    // would never end.
    WriteShortcut("links/a.desktop", scratch.Path("links/b.desktop"), {});
    WriteShortcut("links/b.desktop", scratch.Path("links/a.desktop"), {});
    WriteShortcut("links/self.desktop", scratch.Path("links/self.desktop"), {});
    r.survey.layer->SetPathName(scratch.Wide("layer/pts.ndv").c_str());
    // The argument is the path of a file in the program's folder, and relative names are then
    // looked for in S/program. This setting and the environment variable belong to the process,
    // not to the site, so the destructor takes both back before the next test.
    QySetHomeFolder(scratch.Wide("program/velunor").c_str());
    ::setenv("VELUNOR_RELATION_TEST", scratch.Path("env").c_str(), 1);
    context.desktop = &desktop;
    context.projectPath = scratch.Wide("site/project.orv");
  }
  ~RelationSite() {
    QySetHomeFolder(nullptr);
    ::unsetenv("VELUNOR_RELATION_TEST");
  }
  // An ASSERT returns from the function it stands in, which must be void. A failed write is
  // reported, but the constructor goes on without that shortcut.
  void WriteShortcut(const std::string& name, const std::string& program, std::vector<std::u16string> arguments) {
    std::filesystem::create_directories(std::filesystem::path(scratch.Path(name)).parent_path());
    plat::DesktopEntry entry;
    entry.name = u"link";
    entry.program = plat::FromUtf8(program);
    entry.arguments = std::move(arguments);
    ASSERT_TRUE(plat::WriteDesktopEntry(scratch.Wide(name), entry));
  }
  // Puts the scratch root in place of the "S" of each "S/" before running the text, the reverse of
  // what the desktop does for its log.
  int Run(const std::string& text, int field = -1) {
    std::string expanded = text;
    // The search goes on behind the inserted root, at its slash, so a root that itself contains
    // "S/" is not expanded again.
    for (size_t at = expanded.find("S/"); at != std::string::npos; at = expanded.find("S/", at + root.size()))
      expanded.replace(at, 1, root);
    return RunRelation(plat::FromUtf8(expanded), r.survey.table, field, context);
  }
};

TEST(RecordRelations, RelationTextsStartWhatTheyName) {
  // The result is not the number of calls: the pattern returns 4 for its four documents, while
  // @Multi returns 1 although it makes four calls.
  struct Case {
    const char* text;
    int result;
    std::vector<std::string> calls;
  } cases[] = {
      // Quoted whole: a path with blanks; unquoted it ends at the blank.
      {"\"S/photos dir/a b.jpg\"", 1, {"open S/photos dir/a b.jpg||S/photos dir"}},
      {"S/photos dir/a b.jpg", 0, {}},
      // Relative names: next to the layer's file, then the project file,
      // then the program's folder.
      {"near.jpg", 1, {"open S/layer/near.jpg||S/layer"}},
      {"proj.jpg", 1, {"open S/site/proj.jpg||S/site"}},
      {"prog.jpg", 1, {"open S/program/prog.jpg||S/program"}},
      {"\"%VELUNOR_RELATION_TEST%/env.jpg\"", 1, {"open S/env/env.jpg||S/env"}},
      // A document with its parameter.
      {"near.jpg zoom", 1, {"open S/layer/near.jpg|zoom|S/layer"}},
      // A pattern: the first four in name order.
      {"S/docs/*.pdf", 4,
       {"open S/docs/d1.pdf||S/docs", "open S/docs/d2.pdf||S/docs", "open S/docs/d3.pdf||S/docs",
        "open S/docs/d4.pdf||S/docs"}},
      // A program with its arguments, each one word; an executable file is a
      // program too.
      {"S/bin/tool.exe -x \"two words\" ,last", 1, {"start S/bin/tool.exe [-x] [two words] [last] @S/bin"}},
      {"S/bin/run a(b)", 1, {"start S/bin/run [a] [b] @S/bin"}},
      // Several pictures and a program.
      {"@Multi S/pics/a.jpg S/pics/b.png S/pics/c.tif S/bin/tool.exe", 1,
       {"open S/pics/a.jpg||S/pics", "open S/pics/b.png||S/pics", "open S/pics/c.tif||S/pics",
        "start S/bin/tool.exe @S/bin"}},
      {"COMMAND: ZoomFit;Next", 1, {"command ZoomFit;Next"}},
      {"SHELL: https://example.org/a b", 1, {"open https://example.org/a b||"}},
      // A shortcut the desktop refuses is followed once.
      {"S/links/one.desktop", 1,
       {"open S/links/one.desktop||S/links refused", "start S/bin/tool.exe [arg one] @S/bin"}},
      {"S/links/a.desktop", 0, {"open S/links/a.desktop||S/links refused", "open S/links/b.desktop||S/links refused"}},
      {"S/links/self.desktop", 0,
       {"open S/links/self.desktop||S/links refused", "open S/links/self.desktop||S/links refused"}},
      // Never the relation commands themselves.
      {"Relation near.jpg", 0, {}},
      {"dorelation", 0, {}},
      {"@Multi", 0, {}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    // A new site for each text starts with an empty call log. The comparison covers the order of
    // the calls and fails on an extra one.
    RelationSite site;
    EXPECT_EQ(site.Run(c.text), c.result) << c.text;
    EXPECT_EQ(site.desktop.calls, c.calls) << c.text;
  }
}

TEST(RecordRelations, DocumentsGoToTheirProgramBeforeTheDesktop) {
  RelationSite site;
  // Only .jpg has a program. a.jpg is therefore started with the viewer, in the viewer's folder,
  // while b.png finds none and goes to ShellOpen.
  site.desktop.programs[u".jpg"] = u"/usr/bin/viewer";
  EXPECT_EQ(site.Run("@Multi S/pics/a.jpg S/pics/b.png S/bin/tool.exe"), 1);
  EXPECT_EQ(site.desktop.calls, (std::vector<std::string>{"start /usr/bin/viewer [S/pics/a.jpg] @/usr/bin",
                                                          "open S/pics/b.png||S/pics", "start S/bin/tool.exe @S/bin"}));
  // SHELL: refused: the rest is a file target.
  RelationSite refused;
  refused.desktop.Refuse(plat::FromUtf8(refused.root + "/pics/a.jpg"));
  refused.desktop.programs[u".jpg"] = u"/usr/bin/viewer";
  // SHELL: hands its text to the desktop with no folder, hence the empty last part of the logged
  // call. Only after the refusal is the same path tried as a document, which finds the viewer.
  EXPECT_EQ(refused.Run("SHELL: S/pics/a.jpg"), 1);
  EXPECT_EQ(refused.desktop.calls, (std::vector<std::string>{"open S/pics/a.jpg|| refused",
                                                             "start /usr/bin/viewer [S/pics/a.jpg] @/usr/bin"}));
}

TEST(RecordRelations, AProgramInAMissingFolderStartsWithoutOne) {
  RecordingDesktop desktop("/nowhere");
  // The folder of the program, /nowhere/at/all, does not exist, so an empty folder is passed on
  // and nothing follows the "@". The start itself is still attempted and its success returned.
  EXPECT_TRUE(LaunchProgram(desktop, u"/nowhere/at/all/tool.exe", {u"a"}));
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{"start S/at/all/tool.exe [a] @"}));
}

TEST(RecordRelations, DoRelationRunsTheRelationFieldsOfTheEditRow) {
  RelationSite site;
  FieldInputRig& r = site.r;
  r.rig.shell.relationDesktop = &site.desktop;
  OrvDb& t = r.Table();
  t.SetCellParsed(r.document, kEditRowRecord, u"near.jpg", 0);
  t.SetCellParsed(r.photo, kEditRowRecord, u"proj.jpg", 0);
  // The empty link field must add no call. The two filled fields still give 1, not 2.
  t.SetCellParsed(r.link, kEditRowRecord, u"", 0);
  EXPECT_EQ(r.Pane().OnDoRelation({}), 1);
  EXPECT_EQ(site.desktop.calls,
            (std::vector<std::string>{"open S/layer/near.jpg||S/layer", "open S/site/proj.jpg||S/site"}));
  site.desktop.calls.clear();
  // A field name limits the command to that field: the document, also filled, is not opened.
  EXPECT_EQ(r.Pane().OnDoRelation({u"写真"}), 1);
  EXPECT_EQ(site.desktop.calls, (std::vector<std::string>{"open S/site/proj.jpg||S/site"}));
  // As a command string of the pane.
  site.desktop.calls.clear();
  EXPECT_EQ(r.Pane().RunCommandString(0, u"DoRelation 図面"), 1);
  EXPECT_EQ(site.desktop.calls, (std::vector<std::string>{"open S/layer/near.jpg||S/layer"}));
  // Without a survey layer.
  r.rig.shell.surveyLayer = nullptr;
  // The project is set again after the shell has lost its layer, so the pane takes up the new
  // state before the command is run.
  r.Pane().SetProject(&r.survey.project);
  EXPECT_EQ(r.Pane().OnDoRelation({}), -1);
}

TEST(RecordRelations, TapsOnAReferenceRowAndThePhotoMenuOpenWithoutChangingTheRecord) {
  RelationSite site;
  FieldInputRig& r = site.r;
  r.rig.shell.relationDesktop = &site.desktop;
  // The value goes into the edit row, which is what a tap reads, not into a stored record.
  r.Table().SetCellParsed(r.link, kEditRowRecord, u"near.jpg", 0);
  r.TapField(r.link);
  EXPECT_EQ(site.desktop.calls, (std::vector<std::string>{"open S/layer/near.jpg||S/layer"}));
  r.Table().SetCellParsed(r.photo, kEditRowRecord, u"prog.jpg", 0);
  // The fake menu answers at once, so the choice has to be set before the tap.
  r.ui.menuChoice = kPhotoMenuView;
  r.TapField(r.photo);
  EXPECT_EQ(site.desktop.calls.back(), "open S/program/prog.jpg||S/program");
  EXPECT_EQ(r.Pane().GetEditFlag(), 0);
  // One menu for two taps: the reference row opened its document without asking, and only the
  // photo row showed a menu.
  EXPECT_TRUE(r.ui.calls == std::vector<std::u16string>{u"menu"});
}

// The desktop with xdg-open and xdg-mime replaced by scripts that record
// their arguments.
TEST(RecordRelations, TheDesktopOpensThroughXdgOpenAndFindsTheTypesProgram) {
  TestScratch scratch;
  const std::string log = scratch.Path("log");
  // A target ending in .bad makes the script exit with 3, which ShellOpen has to report as false.
  // Other targets leave the case without a match and exit with 0.
  scratch.Write("bin/xdg-open", "#!/bin/sh\necho \"open $*\" >> '" + log + "'\ncase \"$1\" in *.bad) exit 3;; esac\n");
  // Answers both questions by the second argument: "query filetype FILE" gives image/png, and
  // "query default image/png" gives viewer.desktop.
  scratch.Write("bin/xdg-mime",
                "#!/bin/sh\necho \"mime $*\" >> '" + log + "'\n"
                "if [ \"$2\" = filetype ]; then echo image/png; else echo viewer.desktop; fi\n");
  scratch.Write("bin/viewer", "#!/bin/sh\necho \"viewer $*\" >> '" + log + "'\n");
  for (const char* name : {"bin/xdg-open", "bin/xdg-mime", "bin/viewer"}) ::chmod(scratch.Path(name).c_str(), 0755);
  plat::DesktopEntry entry;
  entry.name = u"Viewer";
  entry.program = scratch.Wide("bin/viewer");
  entry.arguments = {u"--view"};
  // The entry named by xdg-mime is looked up in the applications folder below XDG_DATA_HOME, which
  // is pointed at the scratch data folder further down.
  std::filesystem::create_directories(scratch.Path("data/applications"));
  ASSERT_TRUE(plat::WriteDesktopEntry(scratch.Wide("data/applications/viewer.desktop"), entry));
  // Kept to be restored at the end. The scratch bin folder goes in front of it, so the scripts are
  // found before installed tools of the same name while the shell's own commands stay reachable.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (scratch.Path("bin") + ":" + path).c_str(), 1);
  ::setenv("XDG_DATA_HOME", scratch.Path("data").c_str(), 1);

  ShellRelationDesktop desktop;
  EXPECT_TRUE(desktop.ShellOpen(u"/x/a b.png", u"", u""));
  EXPECT_FALSE(desktop.ShellOpen(u"/x/c.bad", u"", u""));
  std::u16string program;
  std::vector<std::u16string> arguments;
  EXPECT_TRUE(desktop.FindExecutable(u"/x/a b.png", &program, &arguments));
  EXPECT_EQ(program, scratch.Wide("bin/viewer"));
  // Only the entry's own argument comes back. The document is not among them and is left for the
  // caller to add.
  EXPECT_EQ(arguments, (std::vector<std::u16string>{u"--view"}));
  // Started without a shell: the text of a record is one word.
  ASSERT_TRUE(LaunchProgram(desktop, program, {u"--view", u"$(touch pwned); a b"}));
  // Waits in steps of 10 ms, for at most 2 seconds.
  for (int wait = 0; wait < 200 && !std::filesystem::exists(log); ++wait) ::usleep(10000);
  auto logged = [&] {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // The viewer runs on its own after LaunchProgram returns, so its line may come late; the wait
  // ends after 3 seconds. No earlier line contains "viewer", so finding the word means that the
  // viewer has written.
  for (int wait = 0; wait < 300 && logged().find("viewer") == std::string::npos; ++wait) ::usleep(10000);
  EXPECT_EQ(logged(), "open /x/a b.png\nopen /x/c.bad\nmime query filetype /x/a b.png\n"
                      "mime query default image/png\nviewer --view $(touch pwned); a b\n");
  // The program is started in its own folder, so a shell that carried out the $(...) would have
  // left the file in bin.
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("bin/pwned")));
  ::setenv("PATH", path.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
