#include <gtest/gtest.h>

#include "platform/plat_path_compact.h"

TEST(PlatPathCompact, KeepsTheStartAndTheLastElement) {
  const struct {
    const char16_t* path;
    int maxChars;
    const char16_t* out;
  } cases[] = {
      {u"C:\\data\\photos\\site\\a.jpg", 40, u"C:\\data\\photos\\site\\a.jpg"},  // fits
      {u"C:\\data\\photos\\site\\a.jpg", 26, u"C:\\data\\photos\\site\\a.jpg"},  // 25 characters and the terminator
      {u"C:\\data\\photos\\site\\a.jpg", 20, u"C:\\data\\ph...\\a.jpg"},
      {u"/home/u/pictures/2024/photo.png", 20, u"/home/.../photo.png"},
      {u"http://example.org/very/long/path/file.gif", 24, u"http://exam.../file.gif"},
      {u"C:\\x\\averyveryverylongfilename.jpg", 15, u"averyveryve..."},
      {u"nofolderatallbutlong.txt", 10, u"nofold..."},
      {u"abcdef", 3, u".."},
      {u"abcdef", 1, u""},
  };
  for (const auto& c : cases) {
    const std::u16string out = plat::PathCompactPathEx(c.path, c.maxChars);
    EXPECT_EQ(out, c.out) << c.maxChars;
    EXPECT_LT(static_cast<int>(out.size()), c.maxChars > 0 ? c.maxChars : 1);
  }
}
