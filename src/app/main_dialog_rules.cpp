/*
 * Decides for the main dialog which command definitions load, how large the record pane becomes,
 * which window state stands and what happens at exit. The pane and window rules only calculate
 * from the values passed in, so the caller applies the result and keeps what is needed between
 * calls, such as the pane's share before hiding. Loading hands its message back as text, while the
 * save loop shows its own message box.
 */
#include "app/main_dialog_rules.h"

#include <algorithm>

#include "app/app_file_path.h"
#include "app/app_message_box.h"
#include "ui/command_defs.h"
#include "foundation/qy_path.h"
#include "foundation/qy_resources.h"
#include "foundation/qy_trace.h"
#include "platform/plat_wformat.h"

std::u16string LoadCommandDefinitions(CommandDefs& defs, std::u16string& path) {
  // A Command.prm of the user's own (beside the settings or the program)
  // comes before the one the program ships in its resources.
  if (!ResolveAppFilePath(u"Command.prm", path)) {
    const std::u16string shipped = QyResources::MainFolder() + u"Command.prm";
    if (QyPathExists(shipped)) path = shipped;
  }
  if (defs.Load(path) < 0)
    return plat::Format(u"コマンド定義ファイル(%s)を開くことができませんでした", path.c_str());
  const std::u16string problems = defs.CheckProblems();
  if (problems.empty()) return {};
  return plat::Format(u"コマンド定義ファイル(%s) \r\n%s", path.c_str(), problems.c_str());
}

int NextDbPaneSize(const PaneSizeStep& s) {
  const int tenth = s.extent / 10;
  // With extent 1000, minimum 100 and dbPanePer 30 this is 300; at 95 the cap gives 900, leaving
  // one minimum of the extent free.
  const int restored = std::min(static_cast<int>(s.dbPanePer / 100.0 * s.extent), s.extent - s.minimum);
  // Brought back after hiding, the pane takes the share it had; a pane
  // hidden since the start comes back at DbPanePer.
  if (s.step == kPaneRestore && s.shareBeforeHide > 0)
    return std::min(static_cast<int>(s.shareBeforeHide * s.extent), s.extent - s.minimum);
  if (s.step == kPaneRestore) return restored;
  // Has to come before the test for steps below 1, where -999 would count as one step smaller.
  if (s.step == kPaneHide) return 0;
  if (s.step < 1) {
    // A non-zero mode knows two sizes only: smaller goes straight to the minimum, larger to the
    // dbPanePer size.
    if (s.dbPaneMode != 0) return s.minimum;
    const int smaller = s.current - tenth;
    // With extent 1000 and minimum 100, a pane of 200 shrinks to 100, but 150 would reach 50 and
    // gives -1.
    return smaller < s.minimum ? -1 : smaller;
  }
  if (s.dbPaneMode != 0) return restored;
  const int larger = s.current + tenth;
  return larger >= s.extent ? -1 : larger;
}

// Matches the smaller step of NextDbPaneSize in mode 0, so both have to change together.
bool CanShrinkDbPane(int current, int minimum, int extent) { return current >= minimum + extent / 10; }

int KeptWindowState(int old, int current, bool noRestore, bool noMinimize) {
  // Only a fresh minimise is undone: 2 to 3 gives 2 back, while a window that was already
  // minimised is left as it is.
  if (noMinimize && (current & kWindowMinimised) && !(old & kWindowMinimised)) return old;
  // A minimised window passes through unchanged; a plain 0 becomes 2.
  if (noRestore && !(current & (kWindowMinimised | kWindowMaximised))) return current | kWindowMaximised;
  return current;
}

std::u16string ExitQuestion(const std::u16string& editingUid) {
  std::u16string text = u"終了します、よろしいですか？";
  if (!editingUid.empty()) text += plat::Format(u"\r\nUID[%s] が編集中です、この編集分も破棄されます", editingUid.c_str());
  return text;
}

bool SaveBeforeExit(const std::function<bool(std::u16string& error)>& save) {
  while (true) {
    // Declared inside the loop so that each try starts with an empty error text.
    std::u16string error;
    if (save(error)) return true;
    QyTrace(u"exit: the project could not be saved: %s", error.c_str());
    const std::u16string text = plat::Format(
        u"プロジェクトを保存できませんでした\r\n%s\r\n\r\n再試行しますか？\r\n（キャンセルで保存せずに終了します）",
        error.c_str());
    // Any answer other than retry ends without saving.
    if (VelunorMessageBox(text, mb::kRetryCancel | mb::kIconExclamation) != mb::kIdRetry) {
      QyTrace(u"exit: ended without saving");
      return false;
    }
  }
}

std::vector<SystemMenuEntry> SystemMenuEntries(bool jopMode) {
  std::vector<SystemMenuEntry> entries;
  if (jopMode) {
    entries.push_back({0, nullptr});
    entries.push_back({128, u"No11Excelから定義ファイル生成..."});
    entries.push_back({144, u"現プロジェクトからNo11Excel出力..."});
  }
  // The texts are string literals, so the pointers in the entries outlive the vector.
  entries.insert(entries.end(), {{0, nullptr},
                                 {112, u"コマンドパッド"},
                                 {0, nullptr},
                                 {32, u"管理ツール..."},
                                 {48, u"新規プロジェクト生成..."},
                                 {96, u"既存プロジェクト調整・更新..."},
                                 {0, nullptr},
                                 {64, u"調査済プロジェクト統合..."},
                                 {0, nullptr},
                                 {80, u"最新版をダウンロード"},
                                 {0, nullptr},
                                 {16, u"バージョン情報 Velunor(&A)..."}});
  return entries;
}
