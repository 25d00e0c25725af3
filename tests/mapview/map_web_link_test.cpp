#include "mapview/map_web_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/plat_utf8.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

TEST(WebLink, SchemesInAnyCase) {
  for (const char16_t* text : {u"http://a", u"HTTP://a", u"https://a", u"Https:x"}) EXPECT_TRUE(IsWebLink(text));
  for (const char16_t* text : {u"", u"http", u"ftp://a", u" http://a", u"file:///a", u"photo.jpg"})
    EXPECT_FALSE(IsWebLink(text));
}

TEST(WebLink, OpensTheAddressWithItsCapitals) {
  TestScratch scratch;
  ScopedEnv path("PATH", scratch.Path() + ":" + std::getenv("PATH"));
  const std::string fifo = scratch.Path("args");
  mkfifo(fifo.c_str(), 0600);
  const std::string script = scratch.Write("xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + fifo + "'\n");
  chmod(script.c_str(), 0700);
  EXPECT_EQ(OpenWebLink(u"photo.JPG"), 0);
  ASSERT_EQ(OpenWebLink(u"HTTPS://Maps.Example.jp/Map?Id=AbC"), 1);
  std::ifstream in(fifo);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "HTTPS://Maps.Example.jp/Map?Id=AbC");
}

}  // namespace
