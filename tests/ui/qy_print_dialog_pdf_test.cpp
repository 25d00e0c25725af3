// The PDF printer's default file: in the user's documents folder, else in
// the home folder (a file there outlasts the run), and only a user without
// either gets the process's own temporary folder; never the fixed "Velunor2.pdf" of the
// shared temporary folder, where a link another user put under that name
// made the print overwrite the file it pointed at.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <string>

#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "platform/plat_gdi_print.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_utf8.h"
#include "ui/gui/qy_print_dialog.h"

namespace fs = std::filesystem;

namespace {

class PdfPrinterFile : public ::testing::Test {
 protected:
  PdfPrinterFile() {
    fs::create_directories(scratch.Path("tmp"));
    fs::create_directories(scratch.Path("home/.config"));
    scratch.Write("victim.txt", "precious");
    fs::create_symlink(scratch.Path("victim.txt"), scratch.Path("tmp/Velunor2.pdf"));
  }
  std::string DefaultOutput() {
    PlatPrinterPage page;
    EXPECT_EQ(QyMakePrinterBlocks(kQyPdfPrinterName, nullptr, &page), 1);
    return page.outputPath;
  }
  // Writes a page to the file, as the print to the PDF printer does.
  static void PrintTo(const std::string& path) {
    QPdfWriter writer(QString::fromStdString(path));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Velunor2"));
  }

  TestScratch scratch;
  ScopedEnv tmpdir{"TMPDIR", scratch.Path("tmp")};
  ScopedEnv home{"HOME", scratch.Path("home")};
  ScopedEnv config{"XDG_CONFIG_HOME", scratch.Path("home/.config")};
};

TEST_F(PdfPrinterFile, GoesToTheDocumentsFolder) {
  fs::create_directories(scratch.Path("home/Documents"));
  const std::string output = DefaultOutput();
  EXPECT_EQ(output, scratch.Path("home/Documents/Velunor2.pdf"));
  PrintTo(output);
  EXPECT_EQ(TestScratch::ReadFile(output).rfind("%PDF", 0), 0u);
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("victim.txt")), "precious");
}

TEST_F(PdfPrinterFile, WithoutADocumentsFolderGoesToTheHomeFolder) {
  const std::string output = DefaultOutput();
  EXPECT_EQ(output, scratch.Path("home/Velunor2.pdf"));
  PrintTo(output);
  EXPECT_EQ(TestScratch::ReadFile(output).rfind("%PDF", 0), 0u);
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("victim.txt")), "precious");
  EXPECT_TRUE(fs::is_symlink(scratch.Path("tmp/Velunor2.pdf")));
}

TEST_F(PdfPrinterFile, WithoutAHomeFolderGoesToTheProcesssOwnTemporaryFolder) {
  const ScopedEnv noHome{"HOME", scratch.Path("gone")};
  const std::string output = DefaultOutput();
  EXPECT_EQ(output, plat::ToUtf8(plat::GetProcessTempFolder()) + "Velunor2.pdf");
  EXPECT_EQ(output.rfind(scratch.Path("tmp/velunor-"), 0), 0u) << output;
  PrintTo(output);
  EXPECT_EQ(TestScratch::ReadFile(output).rfind("%PDF", 0), 0u);
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("victim.txt")), "precious");
  EXPECT_TRUE(fs::is_symlink(scratch.Path("tmp/Velunor2.pdf")));
}

}  // namespace
