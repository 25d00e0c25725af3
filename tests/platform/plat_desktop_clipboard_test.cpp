// The desktop clipboard: text the program copies is the desktop's text, text
// another program copied reaches the program, and other formats travel as the
// program's own types; without a GUI application the data stays in the
// process.
#include "platform/plat_desktop_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

namespace {

plat::ClipboardBlock Utf16Block(const std::u16string& text) {
  plat::ClipboardBlock block;
  for (char16_t c : text) {
    block.push_back(static_cast<uint8_t>(c & 0xFF));
    block.push_back(static_cast<uint8_t>(c >> 8));
  }
  block.push_back(0);
  block.push_back(0);
  return block;
}

TEST(DesktopClipboard, WithoutAGuiApplicationTheDataStaysInTheProcess) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  auto clipboard = plat::MakeDesktopClipboard();
  ASSERT_TRUE(clipboard->Open());
  EXPECT_FALSE(clipboard->Open());
  clipboard->Empty();
  ASSERT_TRUE(clipboard->SetData(plat::kCfUnicodeText, Utf16Block(u"測点 12")));
  clipboard->Close();
  plat::ClipboardBlock block;
  EXPECT_FALSE(clipboard->GetData(plat::kCfUnicodeText, block));  // closed
  ASSERT_TRUE(clipboard->Open());
  ASSERT_TRUE(clipboard->GetData(plat::kCfUnicodeText, block));
  EXPECT_EQ(block, Utf16Block(u"測点 12"));
  clipboard->Close();
}

TEST(DesktopClipboard, TextAndOwnFormatsGoThroughTheDesktop) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "test_platform";
  char* argv[] = {name, nullptr};
  auto application = std::make_unique<QGuiApplication>(argc, argv);

  auto clipboard = plat::MakeDesktopClipboard();
  ASSERT_TRUE(clipboard->Open());
  clipboard->Empty();
  clipboard->SetData(plat::kCfUnicodeText, Utf16Block(u"UID-0042\t地点"));
  clipboard->SetData(0xC123, {1, 2, 3, 0, 255});
  clipboard->Close();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("UID-0042\t地点"));
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("application/x-velunor-clipboard-format-49443"),
            QByteArray("\x01\x02\x03\x00\xff", 5));

  // Another program copies a text: the program reads it, and not the block it
  // set before.
  QGuiApplication::clipboard()->setText(QStringLiteral("外から"));
  plat::ClipboardBlock block;
  ASSERT_TRUE(clipboard->Open());
  ASSERT_TRUE(clipboard->GetData(plat::kCfUnicodeText, block));
  EXPECT_EQ(block, Utf16Block(u"外から"));
  EXPECT_FALSE(clipboard->GetData(0xC123, block));
  clipboard->Close();
}

}  // namespace
