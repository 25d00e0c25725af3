// QyRegExpression: a regular expression that hands its matches, one at a
// time, to a match notification. Its own notification keeps the start and
// length of the match it is given and stops the scan there, so that after
// Match the first match is in MatchStart and MatchLength.
#pragma once

struct QyRegExp;

class QyRegExpression {
 public:
  QyRegExpression() = default;
  QyRegExpression(const QyRegExpression&) = delete;
  QyRegExpression& operator=(const QyRegExpression&) = delete;
  virtual ~QyRegExpression();

  // 1 when the ECMAScript pattern compiles (it replaces any earlier one), 0
  // when it does not (the expression then has none).
  int SetPattern(const char16_t* pattern);
  // Scans the text from its start and calls OnMatch for each match (start
  // and length in UTF-16 units) while OnMatch answers non-zero; answers the
  // number of matches handed over (0 without a pattern or a text). An empty
  // match moves the scan on by one unit.
  int Match(const char16_t* text);
  // The notification: keeps both numbers and answers 0.
  virtual int OnMatch(int start, int length);

  // The numbers the last notification was given; -1 before any.
  int MatchStart() const { return matchStart_; }
  int MatchLength() const { return matchLength_; }

 private:
  QyRegExp* expression_ = nullptr;
  int matchStart_ = -1;
  int matchLength_ = -1;
};
