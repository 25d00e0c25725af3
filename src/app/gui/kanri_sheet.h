// CKanriSheet: the management tool, the program's settings editor ("基本設定"):
// page 1 the start project, window and display factors and the GPS receiver,
// page 2 the camera, the point search near the GPS position and the hand-memo
// application, page 3 the maintenance jobs. Each page reads its values when
// built and writes them when its data is saved (leaving the page, or OK).
#pragma once
#include <string>
#include <vector>

#include "ui/gui/qy_property_sheet.h"

class CKanriPage1 : public QyPropertyBase {
 public:
  static constexpr unsigned kTemplateId = 1026;
  CKanriPage1();
  static void RegisterTemplate();

  // Moves the window and display settings (load) or writes them (save).
  void ExchangeWindowSettings(bool save);
  void ExchangeGpsSettings(bool save);
  // Fills the COM-port list with the ports of this machine.
  void FillComPortList();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(QyDataExchange* pDX) override;
  bool OnCommand(int commandId) override;

 private:
  void ApplyEnableRules();
  std::u16string project_;
  std::vector<std::u16string> comEntries_;  // the "COM n" entries of the port list
};

class CKanriPage2 : public QyPropertyBase {
 public:
  static constexpr unsigned kTemplateId = 1027;
  CKanriPage2();
  static void RegisterTemplate();
  const std::u16string& CameraRollFolder() const { return cameraFolder8_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(QyDataExchange* pDX) override;
  bool OnCommand(int commandId) override;

 private:
  void ApplyEnableRules();
  int cameraMode_ = 0;
  std::u16string cameraApp_, cameraFolder_, cameraFolder8_, defaultCameraRoll_;
  int manualStart_ = 0, waitSeconds_ = 60, senseMode_ = 0, speakInterval_ = 6, rotateByGps_ = 0;
  double searchRadius_ = 300.0, minSpeed_ = 10.0;
  std::u16string handMemo_;
};

class CKanriPage3 : public QyPropertyBase {
 public:
  static constexpr unsigned kTemplateId = 1028;
  CKanriPage3();
  static void RegisterTemplate();
  // Builds the road network from basic-map GML files the user picks (button
  // 3301, kanri_road_job.cpp).
  void ImportRoadNetwork();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;

 private:
  std::u16string programFolder_;
};

class CKanriSheet : public QyPropertySheetBase {
 public:
  static constexpr unsigned kCaptionId = 51001;
  explicit CKanriSheet(QWidget* parent = nullptr, int firstPage = 0);
  ~CKanriSheet() override;

  CKanriPage1& Page1() { return *page1_; }
  CKanriPage2& Page2() { return *page2_; }
  CKanriPage3& Page3() { return *page3_; }

 protected:
  bool OnInitDialog() override;

 private:
  CKanriPage1* page1_;
  CKanriPage2* page2_;
  CKanriPage3* page3_;
};

// Runs the management tool modally: IDOK or IDCANCEL.
int RunKanriSheet(QWidget* parent = nullptr);
