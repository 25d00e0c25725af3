#include "app/app_geocoding_db.h"

#include <memory>

#include "app/app_file_path.h"
#include "app/app_message_box.h"
#include "app/velunor_app.h"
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
    // There is no server to download the dictionary from: the user is told
    // where to put the file instead.
    const std::u16string folder = GetVelunorApp().GetSettingsFolder();
    VelunorMessageBox(u"ジオコーディングデータベース " + path + u" を読み込めませんでした\r\n" +
                          u"　住所辞書ファイル \"" + kGcDictionaryFileName + u"\" を設定フォルダー（" + folder +
                          u"）またはプログラムのフォルダーに置いてください",
                      mb::kIconExclamation);
    return nullptr;
  }
  g_dictionary = std::move(dictionary);
  return g_dictionary.get();
}

void ResetGeocodingDb() { g_dictionary.reset(); }
