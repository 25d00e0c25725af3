// The transcription of a voice memo: how long the call waits on the speech
// session, what it hands back, and the system's missing recogniser.
#include <gtest/gtest.h>

#include <map>

#include "support/pane_fixture.h"
#include "survey/voice_memo_recognition.h"

namespace {

// A session driven by a script: per wait (counted from 1) a phrase, the end
// of the stream, or nothing.
class ScriptedSession : public VoiceMemoRecognizer {
 public:
  enum Event { kPhrase, kEnd };
  // Keyed by wait number; a number without an entry is a silent second.
  std::map<int, Event> script;
  std::u16string startError;
  int waits = 0;

  // The error shows only once Start has run; an empty startError means the start succeeds.
  void Start(const std::u16string& file) override {
    started = file;
    error_ = startError;
  }
  bool IsFinished() const override { return finished_; }
  bool GetPhraseFlag() const override { return phrase_; }
  // The flag stays up over later waits until the caller clears it, while the text keeps growing
  // regardless.
  void ClearPhraseFlag() override { phrase_ = false; }
  std::u16string GetErrorText() const override { return error_; }
  std::u16string GetText() const override { return text_; }
  // One wait: the session's notifications of that second arrive.
  void Wait(int milliseconds) {
    EXPECT_EQ(milliseconds, 1000);
    // Counting up before the lookup makes the first wait number 1. No real time passes.
    auto event = script.find(++waits);
    if (event == script.end()) return;
    if (event->second == kEnd) {
      finished_ = true;
    } else {
      phrase_ = true;
      // The digit is the wait's number modulo 10, so a phrase in wait 12 ends in 2.
      text_ += u"句" + std::u16string(1, static_cast<char16_t>(u'0' + waits % 10)) + u" ";
    }
  }
  std::u16string started;

 private:
  bool finished_ = false, phrase_ = false;
  std::u16string error_, text_;
};

int Transcribe(ScriptedSession& session, std::u16string* text, std::u16string* error) {
  // The session moves on only through this callback, so its wait count is exactly how often the
  // call waited.
  return RecognizeVoiceMemo(u"/memo/U1-1.wav", text, error, session, [&](int ms) { session.Wait(ms); });
}

TEST(VoiceMemoText, WaitsFollowTheSessionsNotifications) {
  using E = ScriptedSession::Event;
  struct Case {
    const char* what;
    std::map<int, E> script;
    int waits;
    int answer;
  };
  std::map<int, E> everySecond;
  for (int n = 1; n <= 15; ++n) everySecond[n] = E::kPhrase;
  everySecond[16] = E::kEnd;
  // Silence is given up after 11 waits, and a phrase at wait 3 stretches that to 12. Phrases in
  // every second carry the call past both, until the end at wait 16 stops it. The answer is 1
  // where a phrase came and 0 where none did.
  const Case cases[] = {
      {"the end in the first wait", {{1, E::kEnd}}, 1, 0},
      {"nothing at all", {}, 11, 0},
      {"a phrase in the first ten waits", {{3, E::kPhrase}}, 12, 1},
      {"a phrase in every second to the end", everySecond, 16, 1},
  };
  for (const Case& c : cases) {
    ScriptedSession session;
    session.script = c.script;
    // The old text must be replaced even when nothing was heard, whereas the error must stay
    // untouched if the session reports none.
    std::u16string text = u"old", error = u"kept";
    EXPECT_EQ(Transcribe(session, &text, &error), c.answer) << c.what;
    EXPECT_EQ(session.waits, c.waits) << c.what;
    EXPECT_EQ(text, session.GetText()) << c.what;
    EXPECT_EQ(error, u"kept") << c.what;
    EXPECT_EQ(session.started, u"/memo/U1-1.wav");
  }
}

TEST(VoiceMemoText, TheTextIsThePhrasesInOrderEachWithABlank) {
  ScriptedSession session;
  // The silent wait 3 leaves no gap in the text, and the digits 2 and 4 prove the order.
  session.script = {{2, ScriptedSession::kPhrase}, {4, ScriptedSession::kPhrase}, {5, ScriptedSession::kEnd}};
  std::u16string text, error;
  EXPECT_EQ(Transcribe(session, &text, &error), 1);
  EXPECT_EQ(text, u"句2 句4 ");
}

TEST(VoiceMemoText, AFailedStartWaitsNotAndHandsBackItsError) {
  ScriptedSession session;
  session.startError = u"no engine";
  std::u16string text = u"old", error;
  EXPECT_EQ(Transcribe(session, &text, &error), 0);
  EXPECT_EQ(session.waits, 0);
  // A failed start still empties the caller's text, so no earlier transcription is left behind.
  EXPECT_EQ(text, u"");
  EXPECT_EQ(error, u"no engine");
}

TEST(VoiceMemoText, TheSystemHasNoJapaneseRecogniser) {
  pane_fixture::FakeShell shell;
  std::unique_ptr<VoiceMemoRecognizer> recognizer = MakeSystemVoiceMemoRecognizer(shell);
  std::u16string text, error;
  // The callback only counts, so a wait would show up here without slowing the test.
  int waits = 0;
  EXPECT_EQ(RecognizeVoiceMemo(u"/memo/a.wav", &text, &error, *recognizer, [&](int) { ++waits; }), 0);
  EXPECT_EQ(waits, 0);
  // Stops the test here if there is no message, because the checks below index the first one.
  ASSERT_EQ(shell.messages.size(), 1u);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(shell.messages[0].rfind(u"音声認識処理ができません\r\n ", 0), 0u);
  EXPECT_FALSE(error.empty());
  // The same error text reaches both the caller and the message shown to the user.
  EXPECT_NE(shell.messages[0].find(error), std::u16string::npos);
}

}  // namespace
