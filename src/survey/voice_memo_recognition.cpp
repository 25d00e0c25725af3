/*
 * Polls a speech recogniser until it finishes, holds an error or stops bringing phrases, then
 * hands back its text; the recogniser supplied here fails at once on start, so the polling ends
 * before its first wait.
 */
#include "survey/voice_memo_recognition.h"

#include "survey/db_list_shell.h"

namespace {

constexpr int kWaitMs = 1000;
constexpr int kPatientWaits = 10;
constexpr unsigned kIconInformation = 0x40;

// No speech recogniser is installed for Japanese on this system.
class MissingRecognizer : public VoiceMemoRecognizer {
 public:
  explicit MissingRecognizer(DbListShell& shell) : shell_(shell) {}
  void Start(const std::u16string&) override {
    error_ = u"日本語の音声認識エンジンがインストールされていません";
    shell_.MessageBox(u"音声認識処理ができません\r\n " + error_, kIconInformation);
  }
  // Stays false even after the failed start: RecognizeVoiceMemo stops on the error text that Start
  // sets.
  bool IsFinished() const override { return false; }
  bool GetPhraseFlag() const override { return false; }
  void ClearPhraseFlag() override {}
  std::u16string GetErrorText() const override { return error_; }
  std::u16string GetText() const override { return {}; }

 private:
  DbListShell& shell_;
  std::u16string error_;
};

}  // namespace

std::unique_ptr<VoiceMemoRecognizer> MakeSystemVoiceMemoRecognizer(DbListShell& shell) {
  return std::make_unique<MissingRecognizer>(shell);
}

int RecognizeVoiceMemo(const std::u16string& voiceFile, std::u16string* recognized, std::u16string* error,
                       VoiceMemoRecognizer& recognizer, const VoiceMemoWait& wait) {
  recognizer.Start(voiceFile);
  for (int waits = 0;;) {
    if (recognizer.IsFinished() || !recognizer.GetErrorText().empty()) break;
    wait(kWaitMs);
    ++waits;
    // The flag is not cleared during the first ten waits, so a phrase from wait 3 still carries
    // the call past wait 11; wait 12 then needs a new one.
    if (waits <= kPatientWaits) continue;
    if (!recognizer.GetPhraseFlag()) break;
    recognizer.ClearPhraseFlag();
  }
  *recognized = recognizer.GetText();
  if (const std::u16string failure = recognizer.GetErrorText(); !failure.empty()) *error = failure;
  return recognized->empty() ? 0 : 1;
}
