// The test dialog of the user-interface tests: template 1332 with labels,
// edits and buttons, a settings file of its own per test, and a message-box
// hook that records the texts instead of showing them.
#pragma once
#include <QApplication>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_dialog_base.h"
#include "ui/qy_dialog_template.h"

namespace ui_test {

constexpr unsigned kTestTemplate = 1332;
constexpr int kNameEdit = 1001;
constexpr int kValueEdit = 1002;
constexpr int kNote = 1003;
constexpr int kBrowseButton = 1004;
constexpr int kCalcEdit = 1005;
constexpr int kFolderEdit = 1006;
constexpr int kFileEdit = 1007;
constexpr int kMenuButton = 1008;

inline QyDialogTemplate TestTemplate(bool sizingBorder = true) {
  QyDialogTemplate t;
  t.id = kTestTemplate;
  t.caption = u"調査地点の設定";
  t.x = 40;
  t.y = 30;
  t.width = 420;
  t.height = 300;
  t.sizingBorder = sizingBorder;
  using K = QyDialogItemKind;
  t.items = {
      {-1, K::kStatic, u"地点名(&N):", 12, 14, 90, 20, {}},
      {kNameEdit, K::kEdit, u"", 110, 12, 200, 24, {}},
      {-1, K::kStatic, u"標高 (m):", 12, 46, 90, 20, {}},
      {kValueEdit, K::kEdit, u"", 110, 44, 200, 24, {}},
      {kNote, K::kStatic, u"写真とメモは記録フォルダに保存されます。", 12, 78, 390, 22, {}},
      {kBrowseButton, K::kPushButton, u"参照...", 320, 12, 88, 26, {}},
      {-1, K::kStatic, u"計算:", 12, 112, 90, 20, {}},
      {kCalcEdit, K::kEdit, u"", 110, 110, 200, 24, {}},
      {-1, K::kStatic, u"フォルダ:", 12, 144, 90, 20, {}},
      {kFolderEdit, K::kEdit, u"", 110, 142, 298, 24, {}},
      {-1, K::kStatic, u"ファイル:", 12, 176, 90, 20, {}},
      {kFileEdit, K::kEdit, u"", 110, 174, 298, 24, {}},
      {kMenuButton, K::kPushButton, u"操作", 12, 262, 88, 28, {}},
      {plat::IDOK, K::kDefPushButton, u"OK", 228, 262, 88, 28, {}},
      {plat::IDCANCEL, K::kPushButton, u"キャンセル", 322, 262, 88, 28, {}},
  };
  return t;
}

// A dialog on the test template whose exchange and initialisation the test
// gives; it records the commands it receives.
class TestDialog : public QyDialogBase {
 public:
  explicit TestDialog(int mode = 0, const char16_t* section = u"TestDlg", QWidget* parent = nullptr)
      : QyDialogBase(kTestTemplate, parent) {
    SetPlacementMode(mode, section);
  }
  std::function<void(QyDataExchange*)> exchange;
  std::function<void(TestDialog*)> init;
  std::vector<int> commands;
  using QyDialogBase::OnInitDialog;

 protected:
  bool OnInitDialog() override {
    QyDialogBase::OnInitDialog();
    if (init) init(this);
    return true;
  }
  void DoDataExchange(QyDataExchange* pDX) override {
    if (exchange) exchange(pDX);
  }
  bool OnCommand(int commandId) override {
    commands.push_back(commandId);
    return QyDialogBase::OnCommand(commandId);
  }
};

// A settings file of the test's own, the test template in the main module,
// and message boxes recorded.
class DialogFixtureBase {
 public:
  DialogFixtureBase() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    QyAddDialogTemplate(kQyMainModule, TestTemplate());
    previousHook = plat::SetMessageBoxHook([this](QWidget*, const QString& text, const QString&, unsigned) {
      messages.push_back(text);
      return plat::IDOK;
    });
  }
  ~DialogFixtureBase() {
    plat::SetMessageBoxHook(previousHook);
    QyResetProfileStore();
  }
  TestScratch scratch;
  std::vector<QString> messages;
  plat::MessageBoxHook previousHook;
};

// A window that records the messages it is sent (a parent of controls, a
// main window).
class RecordingWindow : public QWidget, public plat::Window {
 public:
  RecordingWindow() : plat::Window(this) {}
  struct Message {
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
  };
  std::vector<Message> messages;

 protected:
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override {
    messages.push_back({message, wParam, lParam});
    return 0;
  }
};

}  // namespace ui_test
