// Whether the database links a file brings may connect. A link makes the
// program connect to what its file names and run the query it holds, so a
// link connects only with the user's yes for what it does: the question shows
// the file, the link, the connection (the rebuilt text without its password)
// and the link's SQL text or procedure. A yes is kept under a digest of the
// file's full path and of those texts (and of the password) (section "DbLinkConsent" of the answers
// file below), so that the same link of the same file connects without a
// question from then on, and a file saved anew at the same path whose link
// connects elsewhere or runs another query asks again; a no holds for the
// rest of the run, and the next run asks again. (The links of a file that
// read tables of the same database share one yes.) The application installs the
// asker (the program's message box); without one no link connects.
//
// The answers (these and the table-script answers) live in a file of their
// own beside the settings ("Consent.ini"), the user's alone (0600): a file
// another user could write is not read.
#pragma once
#include <initializer_list>
#include <string>

#include "platform/plat_odbc_connect_text.h"

class OrvBase;

class OrvDbLinkAsker {
 public:
  virtual ~OrvDbLinkAsker() = default;
  // The question with Yes and No buttons, No the default; true for Yes.
  virtual bool AskYesNo(const std::u16string& text) = 0;
  // A notice with an OK button.
  virtual void Tell(const std::u16string& text) = 0;
};

// The key under which an answer about what a file asks to do (connect a
// link, run a script) is kept: the SHA-1 of the file's full path with links
// resolved and of the texts consented to (each ended by a NUL), in
// hexadecimal; empty for no path.
std::u16string OrvFileConsentKey(const std::u16string& path, std::initializer_list<std::u16string> subjects);

// The answer kept under the key in the section of the answers file, or 0
// when none is (or the file is not the user's alone).
int OrvGetConsentAnswer(const char16_t* section, const std::u16string& key);
// Keeps the answer; the file is made (or made again) the user's alone.
void OrvKeepConsentAnswer(const char16_t* section, const std::u16string& key, int answer);
// The answers file: "Consent.ini" in the settings folder.
std::u16string OrvConsentFileName();

// Installs the asker (null: none) and answers the previous one.
OrvDbLinkAsker* OrvSetDbLinkAsker(OrvDbLinkAsker* asker);
OrvDbLinkAsker* OrvGetDbLinkAsker();

// Restores the asker in force before it, for tests.
class OrvDbLinkAskerScope {
 public:
  explicit OrvDbLinkAskerScope(OrvDbLinkAsker* asker) : previous_(OrvSetDbLinkAsker(asker)) {}
  ~OrvDbLinkAskerScope() { OrvSetDbLinkAsker(previous_); }
  OrvDbLinkAskerScope(const OrvDbLinkAskerScope&) = delete;
  OrvDbLinkAskerScope& operator=(const OrvDbLinkAskerScope&) = delete;

 private:
  OrvDbLinkAsker* previous_;
};

// The file an object's links came from: its owner project's file, else the
// file being opened on this thread, else the object's own file; empty when
// it came from none.
std::u16string OrvDbLinkOrigin(OrvBase* object);

// Whether the link named linkName (a table's title, a line-set entry's
// table) that the file origin holds may connect to what shown describes (the
// rebuilt connection text without its password) and run query (its SQL text
// or "{CALL name}" of its procedure; empty for a link that reads a table): 1
// when the user said yes to that connection and query from that file, now
// or before; 0 otherwise. A link of no file asks each time. `connect` is the
// rebuilt text with its password: where it holds one, the yes is kept for
// that password only (under a digest, never the password). The question
// shows the whole query; a query longer than it can show (2,000 characters)
// is refused without a question, the link named.
int OrvDbMayConnectLink(const std::u16string& origin, const std::u16string& linkName, const std::string& shown,
                        const std::u16string& query = {}, const std::string& connect = {});

// The message for a connection text that was refused: the link and why.
std::u16string OrvDbLinkRefusalText(const std::u16string& linkName, plat::OdbcTextRefusal why,
                                    const std::string& subject);
// Tells the user that a link was refused (the text, also in the trace log,
// naming the link) and answers the text.
std::u16string OrvDbReportRefusal(const std::u16string& text);
// Tells the user that the link was refused (the message above, also in the
// trace log) and answers the message.
std::u16string OrvDbReportRefusedLink(const std::u16string& linkName, plat::OdbcTextRefusal why,
                                      const std::string& subject);
