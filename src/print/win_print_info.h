// WinPrintInfo: how a project prints its map: the printer, the scale and
// paper, the print area, the frame and its texts, the footer items, the
// overprint allowances of the feature kinds, the image and world-file
// output options and the extended frame. Block form and XML form.
#pragma once
#include <cstdint>
#include <string>

#include "core/orv_block_data.h"
#include "foundation/qy_rect.h"
#include "print/print_frame_ex.h"
#include "print/print_frame_info.h"
#include "print/printer_info.h"

class COXParserElement;
class OrvBaseParser;
class OrvXmlWrite;

class WinPrintInfo : public OrvBlockData {
 public:
  static constexpr int kHeadSize = 804;

  PrinterInfo Printer;
  double ScaleDenomi = 2500;
  double SizeX = 800;
  double SizeY = 600;
  int32_t CenterMode = 1;
  int32_t StrictClip = 0;
  int32_t ImageOut = 0;
  int32_t ImageMode = 0;
  int32_t FileOut = 0;
  int32_t BitmapPrinter = 0;
  std::u16string PathName;
  int32_t ReadyView = 0;
  QyRotRect PrintView;  // the print area on the map
  int32_t MenuCenterMode = 0;
  int32_t NextMenu = 0;
  QyRotRect LocalRect;
  int32_t LockScale = 0, LockSize = 0, PrinterSizeX = 0, PrinterSizeY = 0, PrinterReso = 0;
  double DataPrintSizeX = 0, DataPrintSizeY = 0;
  int32_t FrameMode = 0;
  PrintFrameInfo Frame;
  std::u16string FileName, TempMgrFileName, TempDbFileName;
  int32_t TempDbRec = 0;
  int32_t OverPrint = 0;
  float ArcOverPrintLen = 0, PolOverPrintLen = 0, SymOverPrintLen = 0, TextOverPrintLen = 0,
        BkPicOverPrintLen = 0, BkImageOverPrintLen = 0;
  // Footer items.
  int32_t Title = 0, Date = 0, Time = 0, Scale = 0, Comment = 0, Conditional = 0;
  double pt = 9.0;
  std::u16string sz;
  int32_t FtScaleBar = 0, FtCompassBar = 0, PrintFrame = 0, QRCode = 0;
  float PrintFramePenWidth = 0.25f;
  uint32_t PrintFrameColor = 0;
  int32_t FrameEx = 0;
  PrintFrameEx FrameExtended;
  int32_t WorldFile = 0;

  WinPrintInfo() = default;
  WinPrintInfo(const WinPrintInfo&) = default;
  WinPrintInfo& operator=(const WinPrintInfo&) = default;

  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;
  void WriteXml(OrvXmlWrite* writer, int level) const;
  int ReadXml(OrvBaseParser* parser, const COXParserElement* element);
  void Copy(const WinPrintInfo& other);
  // Keeps BitmapPrinter and the printer's type in step.
  void ApplyPrinterTypeRule();
};
