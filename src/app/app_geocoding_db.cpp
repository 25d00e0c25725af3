#include "app/app_geocoding_db.h"

#include <memory>

#include "app/app_file_path.h"
#include "app/app_message_box.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_shell_open.h"
#include "gps/geocode/orv_gc_dictionary.h"

namespace {

std::unique_ptr<OrvGcDictionary> g_dictionary;

}  // namespace

OrvGcDictionary* GetGeocodingDb() {
  if (g_dictionary) return g_dictionary.get();
  std::u16string path;
  ResolveAppFilePath(kGcDictionaryFileName, path);
  auto dictionary = std::make_unique<OrvGcDictionary>();
  if (!dictionary->Open(path)) {
    const int answer = VelunorMessageBox(u"ジオコーディングデータベース " + path + u" を読み込めませんでした\r\n" +
                                             u"　ジオコーディングデータベースをダウンロードしますか ?",
                                         mb::kYesNo);
    if (answer == mb::kIdYes) {
      const std::u16string address = QyGetProfileString(kGcDownloadSection, kGcDownloadKey, u"");
      if (!address.empty()) {
        plat::ShellOpen(address);
      } else {
        // Without a download address the user is told where the file goes.
        const std::u16string folder = GetVelunorApp().GetSettingsFolder();
        VelunorMessageBox(u"住所辞書ファイル \"" + std::u16string(kGcDictionaryFileName) + u"\" を設定フォルダー（" +
                              folder + u"）またはプログラムのフォルダーに置いてください",
                          mb::kIconExclamation);
      }
    }
    return nullptr;
  }
  g_dictionary = std::move(dictionary);
  return g_dictionary.get();
}

void ResetGeocodingDb() { g_dictionary.reset(); }
