// CAddrJumpDlg ("住所検索"): the modeless address search box over the map.
// The user types an address; the dictionary parses and looks it up, and the
// map centres on the place found. The last 20 searches are kept in settings
// section "AddrJumpDlg" (Key0 the newest) and offered in the drop-down.
#pragma once
#include <functional>
#include <string>
#include <vector>

class OrvGcDictionary;
class QWidget;

constexpr const char16_t* kAddrJumpSection = u"AddrJumpDlg";
constexpr int kAddrJumpHistory = 20;
constexpr const char16_t* kAddressNotFound = u"該当住所は見つかりませんでした";

struct AddrJumpHooks {
  // The dictionary, or null (its owner has told the user why).
  std::function<OrvGcDictionary*()> dictionary;
  // Centres the map on the longitude and latitude; false without a project.
  std::function<bool(double lon, double lat)> centre;
  // A short notice for the user (the address was not found).
  std::function<void(const std::u16string&)> notice;
  // Shows (true) or hides the on-screen keyboard; true when shown.
  std::function<bool(bool show)> keyboard;
  // The file of a button picture ("find.png", ...), empty when none; the
  // buttons keep their texts only without it.
  std::function<std::u16string(const std::u16string& name)> findImage;
};

// The stored history, newest first.
std::vector<std::u16string> LoadAddrJumpHistory();
// Puts the text first and keeps the other earlier entries after it, up to
// 20; an empty text changes nothing.
void SaveAddrJumpHistory(const std::u16string& text);

// 1 when the window existed and is shown again, 4 when it was created.
int ShowAddrJumpDlg(QWidget* parent, AddrJumpHooks hooks);
// The open window, or null.
QWidget* AddrJumpWindow();
