// Tokenisers over wide texts: delimiter tokens with quotes, CSV fields and
// plain splits. Tokens are cut in place (the text is modified). Delimiter sets
// are texts; a surrogate pair in a set matches only the same pair in the text.
// A doubled quote inside a quoted token stands for one quote.
//
// QyNextTokenStatic, QyNextCsvField and QyNextToken with a null cursor share
// one process-wide cursor; QyNextCsvFieldEx with a null cursor has a second
// one. They are for one thread and one text at a time.
#pragma once
#include <string>
#include <vector>

#include "platform/plat_array.h"

// Mode value that makes consecutive delimiters yield empty tokens.
constexpr int kQyTokenEmptyFields = 999;

// Turns every pair of double-quote characters into one, in place.
void QyCollapseQuotes(char16_t* text);

// Next token of `text`, or of the text under the cursor when `text` is null.
// A null cursor means the process-wide one. `mode` on input: 999 makes
// consecutive delimiters yield empty tokens, any other value (or a null
// pointer) skips leading delimiters; on output it is 1 when the token was
// quoted, else 0. After a quoted token, the characters up to and including
// the next delimiter are passed over. Null at the end of the text.
char16_t* QyNextToken(char16_t* text, const char16_t* delimiters, char16_t** cursor, int* mode);

// The same with the process-wide cursor and without empty tokens; after a
// quoted token the cursor stays just behind the closing quote.
char16_t* QyNextTokenStatic(char16_t* text, const char16_t* delimiters, int* quoted);

// Next CSV field with the process-wide cursor: leading spaces and tabs are
// skipped; an unquoted field ends at ',' (passed over) or at CR or LF (the
// cursor stays there, so the next call gives null); a quoted field ends at its
// closing quote, one following character is passed over, doubled quotes are
// collapsed. Null at the end of the text.
char16_t* QyNextCsvField(char16_t* text);
// The same with the caller's cursor (null: a second process-wide cursor). An
// empty text gives null and leaves the cursor unchanged.
char16_t* QyNextCsvFieldEx(char16_t* text, char16_t** cursor);

// Splits a copy of the text like wcstok (runs of delimiters separate, no
// empty tokens, no quotes); the vector is cleared first. Returns the count.
int QySplitText(const char16_t* text, const char16_t* delimiters,
                std::vector<std::u16string>& tokens);

// Clears the container and fills it from a copy of the text, with
// QyNextTokenStatic when delimiters are given and QyNextCsvField otherwise.
int QySplitCsvToVector(const char16_t* text, std::vector<std::u16string>& fields,
                       const char16_t* delimiters);
int QySplitCsvToArray(const char16_t* text, CArray<std::u16string>& fields,
                      const char16_t* delimiters);
