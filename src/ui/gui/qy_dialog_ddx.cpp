// The DdxText family of QyDialogBase. The library's own numeric overloads
// never fail and never show a message; the framework's overloads (date-time,
// decimal, GUID, currency, file time, texts) fail on text they cannot read,
// with the framework's message.
#include <QLineEdit>
#include <QWidget>

#include <cinttypes>
#include <cstdio>

#include "foundation/qy_angle_format.h"
#include "foundation/qy_angle_parse.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_dialog_base.h"
#include "ui/qy_ddx_numbers.h"

namespace {

// Numeric fields are parsed from at most this many UTF-16 units of the control's text; anything
// beyond is ignored.
constexpr int kIntegerTextMax = 255;
constexpr int kRealTextMax = 511;

// Shown by FrameworkText when the text cannot be parsed, each asking the user to enter that kind
// of value. The date-time message serves both FILETIME and COleDateTime.
const char16_t kDateTimeMessage[] = u"日付/時刻を入力してください。";
const char16_t kNumberMessage[] = u"数字を入力してください。";
const char16_t kGuidMessage[] = u"GUID を入力してください。";
const char16_t kCurrencyMessage[] = u"通貨型を入力してください。";

// Reads the control's text, at most maxCount characters; false when the
// dialog has no such control.
bool QyDdxReadText(QyDataExchange* pDX, int controlId, std::u16string* text, int maxCount) {
  // Looking the control up also records it in the exchange, so a later Fail knows which one to
  // focus. When false is returned, the caller's text is unchanged.
  QWidget* control = pDX->PrepareEditCtrl(controlId);
  if (!control || !text) return false;
  *text = plat::GetWindowText(control).left(maxCount).toStdU16String();
  return true;
}

// The callers ignore the result, so a field whose control is missing is simply skipped when the
// dialog is filled.
bool QyDdxWriteText(QyDataExchange* pDX, int controlId, const std::u16string& text) {
  QWidget* control = pDX->PrepareEditCtrl(controlId);
  if (!control) return false;
  plat::SetWindowText(control, QString::fromStdU16String(text));
  return true;
}

// The format must match the type of the value exactly, since snprintf cannot check it. The longest
// 64-bit integer takes 20 characters, well within the buffer, and the output is plain ASCII, so
// widening each char is enough.
std::u16string Formatted(const char* format, auto value) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, value);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

// Reads an integer row: no control gives 0.
int64_t ReadInteger(QyDataExchange* pDX, int controlId, bool wide) {
  // The wide flag picks the 64-bit parser; the callers narrow the result to their own type. A
  // missing control therefore overwrites the value with 0, while FrameworkText leaves it alone.
  std::u16string text;
  if (!QyDdxReadText(pDX, controlId, &text, kIntegerTextMax)) return 0;
  return wide ? QyDdxTextToInt64(text) : QyDdxTextToLong(text);
}

// The framework's exchange of a value it reads and writes as text.
template <typename T, typename Parse, typename Format>
void FrameworkText(QyDataExchange* pDX, int controlId, T& value, Parse parse, Format format,
                   const char16_t* message) {
  // After the first failure the remaining exchanges do nothing, so the user sees one message and
  // the focus stays on the first bad field.
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    std::u16string text;
    // A missing control is no failure here: the value keeps what it had.
    if (!QyDdxReadText(pDX, controlId, &text, 0x7FFFFFFF)) return;
    if (!parse(text, value)) {
      // The message comes before Fail, so the focus moves to the control once the box has been
      // closed.
      plat::MessageBox(pDX->m_pDlgWnd, QString::fromStdU16String(message), QString(), plat::MB_ICONEXCLAMATION);
      pDX->Fail();
    }
  } else {
    QyDdxWriteText(pDX, controlId, format(value));
  }
}

}  // namespace

QWidget* QyDataExchange::PrepareEditCtrl(int controlId) {
  // A failed lookup stores null, so Fail cannot move the focus to a control left over from an
  // earlier field.
  m_pPrepared = plat::FindDlgItem(m_pDlgWnd, controlId);
  return m_pPrepared;
}

void QyDataExchange::Fail() {
  // The flag is set even when there is no control to focus, because it is what stops the later
  // exchanges.
  m_bFailed = true;
  if (!m_pPrepared) return;
  m_pPrepared->setFocus(Qt::OtherFocusReason);
  // Only a line edit gets its text selected, ready to be typed over; other widgets just receive
  // the focus.
  if (auto* edit = qobject_cast<QLineEdit*>(m_pPrepared)) edit->selectAll();
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, FILETIME& value) {
  FrameworkText(
      pDX, controlId, value,
      [](const std::u16string& text, FILETIME& out) {
        // The text is parsed into a local number of days first, so bad text leaves the caller's
        // file time as it was.
        double days = 0.0;
        if (!plat::ParseDateTimeText(text, &days)) return false;
        out = plat::DaysToFileTime(days);
        return true;
      },
      [](const FILETIME& in) { return plat::FormatDateTimeText(plat::FileTimeToDays(in)); }, kDateTimeMessage);
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, DECIMAL& value) {
  FrameworkText(
      pDX, controlId, value, [](const std::u16string& text, DECIMAL& out) { return plat::ParseDecimalText(text, &out); },
      [](const DECIMAL& in) { return plat::FormatDecimalText(in); }, kNumberMessage);
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, GUID& value) {
  FrameworkText(
      pDX, controlId, value, [](const std::u16string& text, GUID& out) { return plat::ParseGuidText(text, &out); },
      [](const GUID& in) { return plat::FormatGuidText(in); }, kGuidMessage);
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, COleDateTime& value) {
  FrameworkText(
      pDX, controlId, value,
      [](const std::u16string& text, COleDateTime& out) {
        double days = 0.0;
        if (!plat::ParseDateTimeText(text, &days)) return false;
        out = COleDateTime(days);
        return true;
      },
      [](const COleDateTime& in) {
        // A date whose status is not valid is shown as an empty field, and its m_dt is not
        // formatted.
        return in.m_status == COleDateTime::valid ? plat::FormatDateTimeText(in.m_dt) : std::u16string();
      },
      kDateTimeMessage);
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, COleCurrency& value) {
  // Only the m_cur member takes part in the exchange, in both directions.
  FrameworkText(
      pDX, controlId, value,
      [](const std::u16string& text, COleCurrency& out) { return plat::ParseCurrencyText(text, &out.m_cur); },
      [](const COleCurrency& in) { return plat::FormatCurrencyText(in.m_cur); }, kCurrencyMessage);
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, double& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    std::u16string text;
    // A missing control sets the value to 0.0; no message is shown for text that is not a number.
    value = QyDdxReadText(pDX, controlId, &text, kRealTextMax) ? QyDdxTextToDouble(text) : 0.0;
  } else {
    // The 15 here and the 6 in the float overload equal the decimal digits that each type holds
    // reliably.
    QyDdxWriteText(pDX, controlId, QyDdxFormatReal(value, 15));
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, float& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    std::u16string text;
    value = QyDdxReadText(pDX, controlId, &text, kRealTextMax) ? static_cast<float>(QyDdxTextToDouble(text)) : 0.0f;
  } else {
    QyDdxWriteText(pDX, controlId, QyDdxFormatReal(value, 6));
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, char16_t* buffer, int maxLength) {
  // maxLength counts the terminating zero, so a buffer of 1 can hold only the empty string.
  if (pDX->Failed() || !buffer || maxLength < 1) return;
  if (pDX->m_bSaveAndValidate) {
    std::u16string text;
    // With maxLength 8 at most 7 units are read, and the zero written below lands at index 7 at
    // the latest. A missing control leaves the buffer untouched.
    if (!QyDdxReadText(pDX, controlId, &text, maxLength - 1)) return;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
  } else {
    QyDdxWriteText(pDX, controlId, std::u16string(buffer));
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, std::u16string& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    // The limit is the largest int, so in practice the text is read whole. The string keeps its
    // content when the control is missing.
    QyDdxReadText(pDX, controlId, &value, 0x7FFFFFFF);
  } else {
    QyDdxWriteText(pDX, controlId, value);
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, unsigned long long& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    // The text goes through the signed 64-bit parser, and the cast wraps negative results: -1
    // becomes 18446744073709551615.
    value = static_cast<unsigned long long>(ReadInteger(pDX, controlId, true));
  } else {
    QyDdxWriteText(pDX, controlId, Formatted("%llu", value));
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, long long& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    value = ReadInteger(pDX, controlId, true);
  } else {
    QyDdxWriteText(pDX, controlId, Formatted("%lld", value));
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, unsigned long& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    // The step through uint32_t keeps the result within 32 bits where unsigned long has 64: a
    // parsed -1 becomes 4294967295 on every platform.
    value = static_cast<uint32_t>(ReadInteger(pDX, controlId, false));
  } else {
    QyDdxWriteText(pDX, controlId, Formatted("%lu", value));
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, long& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    // In the same way, int32_t holds the value to the signed 32-bit range even where long is
    // wider.
    value = static_cast<int32_t>(ReadInteger(pDX, controlId, false));
  } else {
    QyDdxWriteText(pDX, controlId, Formatted("%ld", value));
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, unsigned int& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<uint32_t>(ReadInteger(pDX, controlId, false));
  } else {
    QyDdxWriteText(pDX, controlId, Formatted("%u", value));
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, int& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int32_t>(ReadInteger(pDX, controlId, false));
  } else {
    QyDdxWriteText(pDX, controlId, Formatted("%d", value));
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, short& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    // Only the low 16 bits are kept, without a message: a parsed 70000 is stored as 4464, and
    // 40000 as -25536.
    value = static_cast<short>(static_cast<uint16_t>(ReadInteger(pDX, controlId, false)));
  } else {
    QyDdxWriteText(pDX, controlId, Formatted("%d", static_cast<int>(value)));
  }
}

void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, unsigned char& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    // Only the low 8 bits are kept, so a parsed 300 is stored as 44.
    value = static_cast<unsigned char>(ReadInteger(pDX, controlId, false));
  } else {
    // Widened so that the byte appears as a number and not as a character.
    QyDdxWriteText(pDX, controlId, Formatted("%u", static_cast<unsigned>(value)));
  }
}

// The extra argument selects this overload, which exchanges the value as an angle text instead of
// a plain number. It matters only for writing; reading takes the text as it comes, and a missing
// control gives 0.0.
void QyDialogBase::DdxText(QyDataExchange* pDX, int controlId, double& value, int decimals) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    std::u16string text;
    value = QyDdxReadText(pDX, controlId, &text, kRealTextMax) ? QyParseDms(text.c_str()) : 0.0;
  } else {
    QyDdxWriteText(pDX, controlId, QyFormatDmsStr(value, decimals));
  }
}
