// The sandboxed script host: functions called by name with text arguments,
// errors in the host's form, no way out of the sandbox, and a runaway script
// stopped at the time limit.
#include "ui/qy_active_script_host.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/test_scratch.h"
#include "platform/plat_utf8.h"

namespace {

QyActiveScriptHost& Loaded(QyActiveScriptHost& host, const std::u16string& script) {
  EXPECT_TRUE(host.Start(u"JScript"));
  EXPECT_TRUE(host.LoadScript(script)) << plat::ToUtf8(host.GetLastError());
  return host;
}

TEST(QyActiveScriptHost, CallsByNameWithTextsAndBooleans) {
  QyActiveScriptHost host;
  Loaded(host, u"function f(a, b, c) { return typeof a + ':' + a + '|' + typeof b + '|' + typeof c + ':' + c; }");
  ASSERT_EQ(qy_script_call::kOk, host.CallFunction(u"f", {u"true", u"false", u"x y"}));
  EXPECT_EQ(u"boolean:true|boolean|string:x y", host.GetResult());
  // A function without a return value answers an empty text.
  Loaded(host, u"function g() {}");
  ASSERT_EQ(qy_script_call::kOk, host.CallFunction(u"g", {}));
  EXPECT_EQ(u"", host.GetResult());
}

TEST(QyActiveScriptHost, ReportsErrorsInItsOwnForm) {
  QyActiveScriptHost host;
  ASSERT_TRUE(host.Start(u"jscript"));
  EXPECT_FALSE(host.LoadScript(u"function ( {"));
  EXPECT_EQ(0u, host.GetLastError().rfind(u"[800A03EC] ", 0)) << plat::ToUtf8(host.GetLastError());
  EXPECT_EQ(qy_script_call::kNotLoaded, host.CallFunction(u"f", {}));

  Loaded(host, u"// CheckField is only mentioned here\nfunction t() {\n  var x = 1;\n  throw new TypeError('boom');\n}");
  EXPECT_EQ(qy_script_call::kCallFailed, host.CallFunction(u"CheckField", {}));
  EXPECT_EQ(u"関数名が不明です。", host.GetLastError());
  EXPECT_EQ(qy_script_call::kCallFailed, host.CallFunction(u"t", {}));
  // The engine's report: description, source and the line of the throw.
  EXPECT_EQ(u"boom\nSrc: TypeError\nLine:4", host.GetLastError());
  // The text is one for all hosts.
  EXPECT_EQ(QyScriptLastError(), host.GetLastError());
  QyActiveScriptHost other;
  other.SetLastError(u"other");
  EXPECT_EQ(u"other", host.GetLastError());
  // A call clears it before it runs.
  ASSERT_EQ(qy_script_call::kOk, Loaded(host, u"function ok() { return 1; }").CallFunction(u"ok", {}));
  EXPECT_EQ(u"", QyScriptLastError());

  QyActiveScriptHost vb;
  EXPECT_FALSE(vb.Start(u"VBScript"));
  EXPECT_FALSE(vb.Start(u""));  // no name means VBScript
  EXPECT_EQ(0u, QyScriptLastError().rfind(u"[80040154] ", 0));
  EXPECT_FALSE(vb.LoadScript(u"function f() {}"));
}

TEST(QyActiveScriptHost, ScriptsSeeNothingOutsideTheLanguage) {
  TestScratch scratch;
  const std::string secret = scratch.Path("secret.txt");
  std::ofstream(secret) << "secret";
  QyActiveScriptHost host;
  Loaded(host,
         u"function probe() { return [typeof require, typeof Qt, typeof XMLHttpRequest, typeof console,"
         u" typeof print, typeof readFile, typeof process, typeof fetch].join(','); }");
  ASSERT_EQ(qy_script_call::kOk, host.CallFunction(u"probe", {}));
  EXPECT_EQ(u"undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined", host.GetResult());

  // Modules cannot be imported, so the file's text cannot be reached.
  const std::u16string path = plat::FromUtf8(secret);
  QyActiveScriptHost importer;
  ASSERT_TRUE(importer.Start(u"JScript"));
  EXPECT_FALSE(importer.LoadScript(u"import * as m from '" + path + u"'; function f() { return m; }"));
  ASSERT_TRUE(importer.Start(u"JScript"));
  EXPECT_FALSE(importer.LoadScript(u"function f(p) { import(p).then(function (m) { r = m; }); }"));
}

TEST(QyActiveScriptHost, StopsARunawayScript) {
  QyActiveScriptHost host;
  host.SetTimeLimit(100);
  Loaded(host, u"function spin() { for (;;) {} } function ok() { return 'alive'; }");
  EXPECT_EQ(qy_script_call::kCallFailed, host.CallFunction(u"spin", {}));
  EXPECT_EQ(0u, host.GetLastError().rfind(u"[80004004] ", 0));
  // The host stays usable after the interruption.
  ASSERT_EQ(qy_script_call::kOk, host.CallFunction(u"ok", {}));
  EXPECT_EQ(u"alive", host.GetResult());
  // A top level that never ends is stopped as well.
  QyActiveScriptHost loader;
  loader.SetTimeLimit(100);
  ASSERT_TRUE(loader.Start(u"JScript"));
  EXPECT_FALSE(loader.LoadScript(u"while (true) {}"));
}

}  // namespace
