// CGCoordDlg ("住所から緯度経度算出（ジオコーディング）"): the modal batch
// geocoding of an attribute table. The user ticks the address fields, may
// give a prefix for names the records leave out, and may keep records that
// already hold coordinates; OK geocodes every record with a progress bar
// and a cancel button. Settings section "GCoordDlg": "KName", "Check".
#pragma once
#include <functional>
#include <string>

class OrvDb;
class OrvGcDictionary;
class QWidget;

constexpr const char16_t* kGCoordSection = u"GCoordDlg";
constexpr const char16_t* kNoAddressField = u"住所フィールドを指定して下さい";
constexpr const char16_t* kCancelGeocoding = u"処理をキャンセルしますか？";

struct GCoordHooks {
  // The dictionary, or null (its owner has told the user why).
  std::function<OrvGcDictionary*()> dictionary;
  // A message box with the flags (information 0x40, Yes/No 0x4); the answer.
  std::function<int(const std::u16string&, unsigned flags)> message;
  // A short notice.
  std::function<void(const std::u16string&)> notice;
};

// Runs the dialog over the table; true when it closed with OK (the table
// was geocoded).
bool RunGCoordDlg(OrvDb& table, QWidget* parent, GCoordHooks hooks);
