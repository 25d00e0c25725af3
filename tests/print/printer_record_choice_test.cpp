// A printer record chooses its printer and page: the PDF file of the record
// with the paper and orientation its mode asks for, written back from a
// chosen printer and chosen again alike.
#include <gtest/gtest.h>

#include "core/orv_le.h"
#include "platform/plat_utf8.h"
#include "print/gui/printer_record_choice.h"
#include "print/printer_info.h"
#include "ui/gui/qy_print_dialog.h"

// Each size is given upright in millimetres. 100 x 100 has no code of its own, so 0 stands for a
// size that isn't known.
TEST(PrinterRecordChoice, PaperCodesOfKnownSizes) {
  const struct {
    double w, h;
    int code;
  } cases[] = {{210, 297, 9}, {297, 420, 8}, {148, 210, 11}, {257, 364, 12}, {215.9, 279.4, 1}, {100, 100, 0}};
  for (const auto& c : cases) EXPECT_EQ(PaperCodeOfSize(c.w, c.h), c.code) << c.w << "x" << c.h;
}

// The sizes stay upright and the turn is kept apart. A turned A4 is still 2100 tenths of a
// millimetre wide in the mode, with orientation 2, while dx holds the turned width of 297.
TEST(PrinterRecordChoice, StoredPdfPrinterComesBackWithItsPaperAndOrientation) {
  const struct {
    double widthMm, heightMm;
    bool landscape;
  } pages[] = {{210, 297, false}, {210, 297, true}, {297, 420, false}, {297, 420, true}, {100, 150, false}};
  for (const auto& p : pages) {
    PlatPrinterPage page;
    page.paperWidthMm = p.widthMm;
    page.paperHeightMm = p.heightMm;
    page.landscape = p.landscape;
    page.outputPath = "/tmp/velunor-choice.pdf";
    const std::vector<uint8_t> names =
        PlatMakeDevNames(u"/tmp/velunor-choice.pdf", kQyPdfPrinterName, u"/tmp/velunor-choice.pdf");
    PrinterInfo record;
    StorePrinterInRecord(&record, names, page);
    // This must stop the test when it fails, because the reads below use fixed offsets into the
    // buffer.
    ASSERT_EQ(record.DevMode.size(), 220u);
    EXPECT_EQ(orv_le::GetU16(record.DevMode.data() + devmode::kWideSizeAt), 220);
    EXPECT_EQ(orv_le::GetU16(record.DevMode.data() + devmode::kWideOrientationAt), p.landscape ? 2 : 1);
    EXPECT_EQ(orv_le::GetU16(record.DevMode.data() + devmode::kWidePaperWidthAt), p.widthMm * 10);
    EXPECT_EQ(record.dx, p.landscape ? p.heightMm : p.widthMm);
    EXPECT_EQ(record.Type, PrinterInfo::kTypeDevice);

    PrinterRecordChoice choice;
    ASSERT_TRUE(ChoosePrinterOfRecord(record, &choice));
    EXPECT_FALSE(choice.fellBack);
    EXPECT_EQ(choice.wanted, kQyPdfPrinterName);
    // The PDF printer is told by an empty printer name in the page. Its real name appears only in
    // wanted.
    EXPECT_EQ(choice.page.printerName, "");
    EXPECT_EQ(choice.page.outputPath, "/tmp/velunor-choice.pdf");
    // The mode holds whole tenths of a millimetre, so a size may come back off by up to half a
    // tenth.
    EXPECT_NEAR(choice.page.paperWidthMm, p.widthMm, 0.05);
    EXPECT_NEAR(choice.page.paperHeightMm, p.heightMm, 0.05);
    EXPECT_EQ(choice.page.landscape, p.landscape);
  }
}

// The printer name sits at the very start of the mode, and the zeroed buffer ends it.
TEST(PrinterRecordChoice, TheModesDeviceNameServesWithoutNames) {
  PrinterInfo record;
  record.DevMode.assign(220, 0);
  orv_le::PutU16(record.DevMode.data() + devmode::kWideSizeAt, 220);
  const std::u16string name = kQyPdfPrinterName;
  orv_le::PutUtf16(record.DevMode.data(), name.data(), name.size());
  // Only the paper size field is marked as present, so code 8 alone must give 297 x 420, the
  // reverse of the lookup in the first test.
  orv_le::PutU32(record.DevMode.data() + devmode::kWideFieldsAt, devmode::kFieldPaperSize);
  orv_le::PutU16(record.DevMode.data() + devmode::kWidePaperSizeAt, 8);
  PrinterRecordChoice choice;
  ASSERT_TRUE(ChoosePrinterOfRecord(record, &choice));
  EXPECT_EQ(choice.wanted, kQyPdfPrinterName);
  EXPECT_EQ(choice.page.paperWidthMm, 297);
  EXPECT_EQ(choice.page.paperHeightMm, 420);
}
