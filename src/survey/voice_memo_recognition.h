// The transcription of a voice memo: the speech-to-text session runs over
// the memo's sound file while this call waits, pumping the messages through
// which the session reports its phrases, and hands back the text gathered.
#pragma once
#include <functional>
#include <memory>
#include <string>

class DbListShell;

// One recognition over a sound file, as the speech-to-text dialog runs it.
class VoiceMemoRecognizer {
 public:
  virtual ~VoiceMemoRecognizer() = default;
  // Starts the recognition of the file. A start that fails has shown its
  // message and leaves an error text.
  virtual void Start(const std::u16string& voiceFile) = 0;
  // Set at the end of the sound stream.
  virtual bool IsFinished() const = 0;
  // Set on every recognised phrase; cleared by the caller.
  virtual bool GetPhraseFlag() const = 0;
  virtual void ClearPhraseFlag() = 0;
  // The error of a failed start; empty otherwise.
  virtual std::u16string GetErrorText() const = 0;
  // Every phrase recognised so far, each followed by a blank.
  virtual std::u16string GetText() const = 0;
};

// The recogniser of this system: there is no Japanese speech recogniser, so
// every start fails with the message "音声認識処理ができません" and the
// reason, shown through the shell.
std::unique_ptr<VoiceMemoRecognizer> MakeSystemVoiceMemoRecognizer(DbListShell& shell);

// The waits of one second during which the session's notifications come in.
using VoiceMemoWait = std::function<void(int milliseconds)>;

// Transcribes the memo: the recognised text is always set, the error text
// only when the session holds one. 1 when text was recognised, else 0.
// Without a phrase the call gives up after 11 waits; from the 11th wait on
// it goes on while a phrase came in since the previous check.
int RecognizeVoiceMemo(const std::u16string& voiceFile, std::u16string* recognized, std::u16string* error,
                       VoiceMemoRecognizer& recognizer, const VoiceMemoWait& wait);
