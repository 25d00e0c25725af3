// The script runner: the request and answer frames, and scripts run in the
// runner's own process, where a crafted script (a string-length bomb, an
// endless loop, a deep recursion, an allocation loop) ends or is stopped
// without touching this process, and the next script runs again.
#include "ui/qy_script_runner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>

#include "../support/built_script_runner.h"
#include "../support/peak_memory.h"
#include "../support/replay_cases.h"
#include "platform/plat_limited_child.h"
#include "script_wire_target.h"
#include "ui/qy_active_script_host.h"

namespace {

std::string PayloadOf(const std::string& frame) {
  EXPECT_GE(frame.size(), kScriptWireHeaderSize);
  const std::optional<uint32_t> length = ReadScriptFrameHeader(frame.data(), frame.size());
  EXPECT_TRUE(length.has_value());
  EXPECT_EQ(frame.size() - kScriptWireHeaderSize, length.value_or(0));
  return frame.substr(kScriptWireHeaderSize);
}

ScriptRequest Request(const std::u16string& script, const std::u16string& function,
                      std::vector<std::u16string> arguments = {}, uint32_t limitMs = kScriptTimeLimitMs) {
  ScriptRequest request;
  request.timeLimitMs = limitMs;
  request.language = u"JScript";
  request.script = script;
  request.function = function;
  request.arguments = std::move(arguments);
  return request;
}

TEST(ScriptWire, RequestsAndAnswersComeBackAsTheyWere) {
  const ScriptRequest request =
      Request(u"function f(a, b) { return a + b; }", u"f", {u"", u"北\t𠮷", u"true", std::u16string(1, u'\0')}, 1234);
  const std::string frame = EncodeScriptRequest(request);
  EXPECT_EQ(0, frame.compare(0, 4, "VSR1"));
  const std::optional<ScriptRequest> back = DecodeScriptRequest(PayloadOf(frame));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(1234u, back->timeLimitMs);
  EXPECT_EQ(request.language, back->language);
  EXPECT_EQ(request.script, back->script);
  EXPECT_EQ(request.function, back->function);
  EXPECT_EQ(request.arguments, back->arguments);

  ScriptAnswer answer;
  answer.stage = ScriptStage::kCalled;
  answer.callAnswer = qy_script_call::kCallFailed;
  answer.result = u"Disable,名前";
  answer.error = u"[800A03EC] x";
  const std::optional<ScriptAnswer> read = DecodeScriptAnswer(PayloadOf(EncodeScriptAnswer(answer)));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(ScriptStage::kCalled, read->stage);
  EXPECT_EQ(qy_script_call::kCallFailed, read->callAnswer);
  EXPECT_EQ(answer.result, read->result);
  EXPECT_EQ(answer.error, read->error);
}

TEST(ScriptWire, AnythingButExactlyOneMessageIsRefused) {
  const std::string request = PayloadOf(EncodeScriptRequest(Request(u"x", u"f", {u"a"})));
  // Cut anywhere, or with a byte left over.
  for (size_t cut = 0; cut < request.size(); ++cut)
    EXPECT_FALSE(DecodeScriptRequest(request.substr(0, cut)).has_value()) << cut;
  EXPECT_FALSE(DecodeScriptRequest(request + '\0').has_value());
  // A text count past the end, and an argument count over the limit.
  std::string longText = request;
  longText[4] = '\xFF';
  longText[7] = '\x7F';
  EXPECT_FALSE(DecodeScriptRequest(longText).has_value());
  std::string manyArguments(4, '\0');
  for (int text = 0; text < 3; ++text) manyArguments += std::string(4, '\0');
  manyArguments += std::string("\x01\x00\x01\x00", 4);  // 65537
  EXPECT_FALSE(DecodeScriptRequest(manyArguments).has_value());
  // An answer of an unknown stage.
  std::string answer = PayloadOf(EncodeScriptAnswer(ScriptAnswer{}));
  answer[0] = 3;
  EXPECT_FALSE(DecodeScriptAnswer(answer).has_value());
  // Headers: the magic, and a length over the limit.
  const char wrongMagic[8] = {'V', 'S', 'R', '2', 0, 0, 0, 0};
  EXPECT_FALSE(ReadScriptFrameHeader(wrongMagic, sizeof wrongMagic).has_value());
  const char tooLong[8] = {'V', 'S', 'R', '1', 1, 0, 0, 2};
  EXPECT_FALSE(ReadScriptFrameHeader(tooLong, sizeof tooLong).has_value());
  EXPECT_FALSE(ReadScriptFrameHeader(tooLong, 7).has_value());
}

TEST(ScriptWire, TheFuzzersCasesReadWithoutHarm) {
  EXPECT_GT(ReplayCases(VELUNOR_TEST_DATA_DIR "/script_wire_cases", ui_test::RunScriptWire), 0);
}

TEST(ScriptRunner, RunsAFunctionInItsOwnProcessWithANewEngineEachCall) {
  const std::u16string script = u"var calls = (typeof calls == 'number' ? calls : 0) + 1;"
                                u"function f(a, b, c) { return [a, typeof b, c, calls].join('|'); }";
  const std::optional<ScriptAnswer> first = QyRunScriptInRunner(Request(script, u"f", {u"北", u"true", u"x"}));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(ScriptStage::kCalled, first->stage);
  EXPECT_EQ(qy_script_call::kOk, first->callAnswer);
  EXPECT_EQ(u"北|boolean|x|1", first->result);
  const int runner = QyScriptRunnerPid();
  EXPECT_GT(runner, 0);
  EXPECT_NE(static_cast<int>(getpid()), runner);
  // The same runner answers the next call, with nothing left of the last.
  const std::optional<ScriptAnswer> second = QyRunScriptInRunner(Request(script, u"f", {u"", u"b", u""}));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(u"|string||1", second->result);
  EXPECT_EQ(runner, QyScriptRunnerPid());
  // What a call costs (the record pane makes one whenever a record is shown).
  constexpr int kCalls = 50;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < kCalls; ++i) ASSERT_TRUE(QyRunScriptInRunner(Request(script, u"f", {u"a", u"b", u"c"})));
  const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  std::printf("[ script   ] %d calls in the runner: %.2f ms a call\n", kCalls, spent.count() / 1000.0 / kCalls);

  // The host's own answers come back as they were.
  const std::optional<ScriptAnswer> broken = QyRunScriptInRunner(Request(u"function f( {", u"f"));
  ASSERT_TRUE(broken.has_value());
  EXPECT_EQ(ScriptStage::kNotLoaded, broken->stage);
  EXPECT_EQ(0u, broken->error.rfind(u"[800A03EC] ", 0));
  const std::optional<ScriptAnswer> unknown = QyRunScriptInRunner(Request(u"// f", u"f"));
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(qy_script_call::kCallFailed, unknown->callAnswer);
  EXPECT_EQ(u"関数名が不明です。", unknown->error);
  ScriptRequest vbscript = Request(u"Function f\nEnd Function", u"f");
  vbscript.language = u"VBScript";
  const std::optional<ScriptAnswer> noEngine = QyRunScriptInRunner(vbscript);
  ASSERT_TRUE(noEngine.has_value());
  EXPECT_EQ(ScriptStage::kNotStarted, noEngine->stage);
}

// A crafted script fails (the runner's answer, or none when it ended) and
// takes neither this process nor its memory with it; a normal script runs
// after it.
TEST(ScriptRunner, HostileScriptsEndOnlyTheRunner) {
  struct Case {
    const char* what;
    std::u16string script;
    uint32_t limitMs;
  };
  const Case cases[] = {
      // The string-length bomb that overflows the engine's string length.
      {"repeat bomb", u"function f() { var s = 'x'.repeat(1 << 30); return s + s; }", kScriptTimeLimitMs},
      {"doubling", u"function f() { var s = 'x'; for (;;) s = s + s; }", kScriptTimeLimitMs},
      {"endless loop", u"function f() { for (;;) {} }", 200},
      // The interrupt caught and the loop entered again.
      {"caught interrupt", u"function f() { for (;;) { try { for (;;) {} } catch (e) {} } }", 200},
      {"endless top level", u"while (true) {} function f() {}", 200},
      {"deep recursion", u"function f(n) { return f((n || 0) + 1) + 1; }", kScriptTimeLimitMs},
      {"allocation loop", u"function f() { var a = []; for (;;) a.push('x'.repeat(1 << 24) + a.length); }",
       kScriptTimeLimitMs},
      {"array loop", u"function f() { var a = []; for (;;) a.push(new Array(1 << 20).fill(a.length)); }", 1000},
  };
  const PeakMemory peak;
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const std::optional<ScriptAnswer> answer = QyRunScriptInRunner(Request(c.script, u"f", {}, c.limitMs));
    const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - started).count());
    std::printf("[ script   ] %-18s %s after %ld ms\n", c.what,
                !answer ? "runner ended" : answer->stage == ScriptStage::kCalled ? "call failed" : "load failed", ms);
    if (answer) {
      EXPECT_TRUE(answer->stage != ScriptStage::kCalled || answer->callAnswer == qy_script_call::kCallFailed)
          << c.what;
      EXPECT_TRUE(answer->result.empty()) << c.what;
    }
    const std::optional<ScriptAnswer> normal =
        QyRunScriptInRunner(Request(u"function CheckField(f) { return 'Disable,' + f; }", u"CheckField", {u"note"}));
    ASSERT_TRUE(normal.has_value()) << c.what;
    EXPECT_EQ(u"Disable,note", normal->result) << c.what;
  }
  // This process took none of the scripts' memory, and no runner more than
  // its cap (where there is one: a build with AddressSanitizer sets none).
  if (peak.Valid()) {
    EXPECT_LT(peak.Above(), 64ll << 20);
  }
  rusage children {};
  ASSERT_EQ(0, getrusage(RUSAGE_CHILDREN, &children));
  std::printf("[ script   ] largest runner: %ld MB resident at its peak\n", children.ru_maxrss / 1024);
  if (plat::kChildAddressSpaceCapped)
    EXPECT_LT(static_cast<uint64_t>(children.ru_maxrss) * 1024, kScriptRunnerAddressSpace);
}

// Runners that do not answer as a runner: none at the path, one that gives
// back what it reads (no answer), one that never answers (killed at the
// wall-clock limit). Each is no answer, and the real runner works after.
TEST(ScriptRunner, ARunnerThatDoesNotAnswerIsNoAnswer) {
  const ScriptRequest request = Request(u"function f() { return 1; }", u"f", {}, 100);
  const std::string silent = testing::TempDir() + "velunor-script-silent";
  {
    std::FILE* file = std::fopen(silent.c_str(), "w");
    ASSERT_NE(nullptr, file);
    std::fputs("#!/bin/sh\nexec sleep 60\n", file);
    std::fclose(file);
    ASSERT_EQ(0, chmod(silent.c_str(), 0700));
  }
  for (const std::string& program : {std::string("/nonexistent/velunor-script"), std::string("/bin/cat"), silent}) {
    const std::u16string previous = QySetScriptRunnerPath(std::u16string(program.begin(), program.end()));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(QyRunScriptInRunner(request).has_value()) << program;
    std::printf("[ script   ] %s: no answer after %ld ms\n", program.c_str(),
                static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - started).count()));
    EXPECT_EQ(0, QyScriptRunnerPid()) << program;
    QySetScriptRunnerPath(previous);
  }
  std::remove(silent.c_str());
  const std::optional<ScriptAnswer> answer = QyRunScriptInRunner(request);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(u"1", answer->result);
}

}  // namespace
