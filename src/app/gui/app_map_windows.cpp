#include "app/gui/app_map_windows.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

#include "app/gui/menu_dlg.h"
#include "app/gui/progress_wnd.h"
#include "graphics/packed_dib.h"
#include "mapview/map_program_commands.h"
#include "platform/plat_process.h"
#include "media/gui/image_show_frame.h"
#include "raster/orv_image.h"
#include "render/decor/qr_encoder.h"

namespace {

constexpr int kQrLevel = 2;       // Q
constexpr int kQrQuietZone = 2;   // modules
constexpr int kQrWindowSize = 500;

}  // namespace

bool ShowUrlQrWindow(QWidget* parent, const std::u16string& text) {
  PackedDib* dib = EncodeQrSymbolToDib(text.c_str(), kQrLevel, kQrQuietZone);
  if (dib == nullptr) return false;
  auto code = std::make_unique<OrvImage>();
  code->SetDib(dib);
  // The code in the image viewer frame, 500 x 500 and centred on the main
  // window, titled with the link and over the other windows.
  QRect area(0, 0, kQrWindowSize, kQrWindowSize);
  if (parent != nullptr) area.moveCenter(parent->window()->geometry().center());
  CImageShowFrame* frame = ShowImageFrame(std::move(code), text, &area, parent);
  if (frame == nullptr) return false;
  frame->setObjectName("UrlQrWindow");
  frame->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  frame->setGeometry(area);
  frame->show();
  frame->raise();
  return true;
}

bool StartFolderCopyWindow(QWidget* parent, const std::u16string& source, const std::u16string& destination) {
  const std::vector<std::string> argv = FolderCopyArguments(source, destination);
  const std::string program = plat::FindProgram(argv.front());
  if (program.empty()) return false;
  auto* window = new QDialog(parent);
  window->setObjectName("FolderCopyWindow");
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QString::fromUtf16(u"データのコピー"));
  auto* output = new QPlainTextEdit(window);
  output->setReadOnly(true);
  auto* close = new QPushButton(QString::fromUtf16(u"閉じる"), window);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(output);
  layout->addWidget(close);
  QObject::connect(close, &QPushButton::clicked, window, &QDialog::close);
  window->resize(640, 360);

  auto* process = new QProcess(window);
  QStringList arguments;
  for (size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
  process->setProgram(QString::fromStdString(program));
  process->setArguments(arguments);
  process->setProcessChannelMode(QProcess::MergedChannels);
  output->appendPlainText(QString::fromUtf16(u"コピー元: ") + QString::fromStdU16String(source));
  output->appendPlainText(QString::fromUtf16(u"コピー先: ") + QString::fromStdU16String(destination));
  QObject::connect(process, &QProcess::readyRead, output,
                   [process, output] { output->appendPlainText(QString::fromUtf8(process->readAll()).trimmed()); });
  auto tries = std::make_shared<int>(0);
  QObject::connect(process, &QProcess::finished, window, [=](int exitCode, QProcess::ExitStatus status) {
    if (status == QProcess::NormalExit && exitCode == 0) {
      output->appendPlainText(QString::fromUtf16(u"コピーが終わりました"));
      return;
    }
    if (++*tries > kFolderCopyRetries) {
      output->appendPlainText(QString::fromUtf16(u"コピーできませんでした"));
      return;
    }
    output->appendPlainText(QString::fromUtf16(u"コピーに失敗しました。%1 秒後にもう一度試みます (%2/%3)")
                                .arg(kFolderCopyRetryWaitMs / 1000)
                                .arg(*tries)
                                .arg(kFolderCopyRetries));
    QTimer::singleShot(kFolderCopyRetryWaitMs, process, [process] { process->start(); });
  });
  window->show();
  process->start();
  return true;
}

int ChooseFromListDialog(QWidget* parent, const std::u16string& title, const std::vector<std::u16string>& entries,
                         int current) {
  return ChooseFromList(parent, entries, current, title, false);
}

void ShowWaitMessageWindow(const std::u16string& caption, const std::u16string& text) {
  // One wait window at a time; its cancel button closes it.
  static std::unique_ptr<WaitEx> wait;
  wait = std::make_unique<WaitEx>(caption, text);
  QObject::connect(wait->Window()->CancelButton(), &QPushButton::clicked, wait->Window(), [] {
    QTimer::singleShot(0, [] { wait.reset(); });
  });
}
