// The road-network job of the management tool's third page: the user picks
// basic-map GML files or zip archives, the road centre lines among them are
// merged into one network without expressways, and the network is saved as
// a ".nav" layer where the user says.
#include <QApplication>

#include <memory>

#include "app/app_message_box.h"
#include "app/gui/kanri_sheet.h"
#include "app/gui/progress_wnd.h"
#include "app/kanri_road_network.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

constexpr const char16_t* kNoRoadFiles = u"道路中心線(RdCL)データファイルの指定がありません";
constexpr const char16_t* kReadFailed = u"道路中心線(RdCL)データファイル取り込みに失敗しました";
constexpr const char16_t* kSaved = u"道路ネットワーク 保存完了";
constexpr const char16_t* kSaveFailed = u"道路ネットワークを保存できませんでした";
// A run of more paths than this shows its progress.
constexpr size_t kQuietPaths = 3;

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// A picker proposing the stored name, in its folder.
QyPickRequest Request(QyPickKind kind, const char16_t* extension, const std::u16string& proposed,
                      const char16_t* filter, const char16_t* title) {
  QyPickRequest request;
  request.kind = kind;
  request.defaultExtension = extension;
  request.proposedName = proposed;
  request.startFolder = QySplitPath(proposed).GetFolder();
  request.filter = filter;
  request.title = title;
  return request;
}

}  // namespace

void CKanriPage3::ImportRoadNetwork() {
  const std::u16string stored = QyGetProfileString(kKanriRoadSection, kKanriGmlPathKey, u"");
  const std::vector<std::u16string> chosen =
      QyPickFiles(nullptr, Request(QyPickKind::kOpenFiles, u"xml", stored, u"国土基本情報(GML)|*.xml;*.zip||", u""));
  if (chosen.empty()) return;
  const std::vector<std::u16string> paths = KanriRoadPaths(chosen);
  if (paths.empty()) {
    VelunorMessageBox(kNoRoadFiles, mb::kIconInformation);
    return;
  }
  QyWriteProfileString(kKanriRoadSection, kKanriGmlPathKey, paths.front().c_str());

  std::unique_ptr<OrvLayer> network;
  {
    WaitCursor wait;
    // The program's progress window over the paths: a running bar, no
    // cancel button and no percentage.
    std::unique_ptr<CProgressWnd> progress;
    if (paths.size() > kQuietPaths) {
      progress = std::make_unique<CProgressWnd>();
      progress->showCancel = false;
      progress->showPercent = false;
      progress->barMode = 2;
      progress->Create(this, u"Velunor2");
      progress->SetText(u"GML道路ネットワーク取り込み中...");
      progress->SetRange(0, static_cast<int>(paths.size()), 1);
    }
    network.reset(KanriBuildRoadNetwork(paths, [&](int index) {
                    if (!progress) return;
                    progress->SetPos(index);
                    QApplication::processEvents();
                  }).layer);
    if (progress) progress->Destroy();
  }
  if (!network) {
    VelunorMessageBox(kReadFailed, mb::kIconInformation);
    return;
  }

  const std::u16string nav = QyGetProfileString(kKanriRoadSection, kKanriNavPathKey, kKanriNavPathDefault);
  QApplication::beep();
  const std::u16string target = QyPick(nullptr, Request(QyPickKind::kSaveFile, u"nav", nav, u"道路ネットワーク(*.nav)|*.nav||",
                                                       u"道路ネットワークデータの保存先"));
  if (target.empty()) return;
  int code = 0;
  int saved = 0;
  {
    WaitCursor wait;
    saved = network->SaveFile(target, &code, nullptr);
  }
  // A failed save is said as such, never as a completed one.
  if (saved) VelunorMessageBox(kSaved, mb::kIconInformation);
  else VelunorMessageBox(std::u16string(kSaveFailed) + u"\n" + target, mb::kIconExclamation);
}
