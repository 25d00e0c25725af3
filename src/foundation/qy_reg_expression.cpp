#include "foundation/qy_reg_expression.h"

#include "foundation/qy_text_search.h"

QyRegExpression::~QyRegExpression() { QyDeleteRegExp(expression_); }

int QyRegExpression::SetPattern(const char16_t* pattern) {
  QyDeleteRegExp(expression_);
  expression_ = QyNewRegExp(pattern);
  return expression_ ? 1 : 0;
}

int QyRegExpression::Match(const char16_t* text) {
  if (!expression_ || !text) return 0;
  int count = 0, from = 0, start = 0, length = 0;
  while (QyFindRegExp(expression_, text, from, &start, &length)) {
    ++count;
    if (!OnMatch(start, length)) break;
    from = start + (length > 0 ? length : 1);
  }
  return count;
}

int QyRegExpression::OnMatch(int start, int length) {
  matchStart_ = start;
  matchLength_ = length;
  return 0;
}
