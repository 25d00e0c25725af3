#include "platform/plat_wformat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/plat_utf8.h"

namespace plat {
namespace {

enum class Size { kDefault, kChar, kShort, kLong32, kLong64, kPtr, kLongDouble };

struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  Size size = Size::kDefault;
  char conversion = 0;
};

// Appends text padded to the conversion's width; precision limits the characters taken.
void AppendPadded(std::u16string& out, std::u16string_view text, const Spec& spec) {
  if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) {
    text = text.substr(0, spec.precision);
  }
  size_t pad = spec.width > 0 && static_cast<size_t>(spec.width) > text.size()
                   ? spec.width - text.size()
                   : 0;
  bool left = spec.flags.find('-') != std::string::npos;
  bool zero = !left && spec.flags.find('0') != std::string::npos;
  if (!left) out.append(pad, zero ? u'0' : u' ');
  out.append(text);
  if (left) out.append(pad, u' ');
}

std::u16string_view WideLength(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return {text, n};
}

// Builds the narrow C format of one numeric conversion.
std::string NarrowSpec(const Spec& spec, const char* length) {
  std::string f = "%" + spec.flags;
  if (spec.width >= 0) f += std::to_string(spec.width);
  if (spec.precision >= 0) f += "." + std::to_string(spec.precision);
  f += length;
  f += spec.conversion;
  return f;
}

template <typename T>
void AppendNumber(std::u16string& out, const Spec& spec, const char* length, T value) {
  std::string f = NarrowSpec(spec, length);
  char small[128];
  int n = std::snprintf(small, sizeof small, f.c_str(), value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(small[i]));
    return;
  }
  std::string big(n + 1, '\0');
  std::snprintf(big.data(), big.size(), f.c_str(), value);
  for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(big[i]));
}

}  // namespace

std::u16string FormatV(const char16_t* format, va_list args) {
  std::u16string out;
  if (format == nullptr) return out;
  va_list ap;
  va_copy(ap, args);
  const char16_t* p = format;
  while (*p != 0) {
    if (*p != u'%') {
      out.push_back(*p++);
      continue;
    }
    const char16_t* start = p++;
    if (*p == u'%') {
      out.push_back(u'%');
      ++p;
      continue;
    }
    Spec spec;
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
      if (spec.flags.find(static_cast<char>(*p)) == std::string::npos) {
        spec.flags.push_back(static_cast<char>(*p));
      }
      ++p;
    }
    if (*p == u'*') {
      spec.width = va_arg(ap, int);
      if (spec.width < 0) {
        spec.flags.push_back('-');
        spec.width = -spec.width;
      }
      ++p;
    } else {
      while (*p >= u'0' && *p <= u'9') spec.width = (spec.width < 0 ? 0 : spec.width * 10) + (*p++ - u'0');
    }
    if (*p == u'.') {
      ++p;
      spec.precision = 0;
      if (*p == u'*') {
        spec.precision = va_arg(ap, int);
        ++p;
      } else {
        while (*p >= u'0' && *p <= u'9') spec.precision = spec.precision * 10 + (*p++ - u'0');
      }
    }
    // Length modifiers, including the Windows I64 / I32 / I forms.
    if (*p == u'h') {
      ++p;
      spec.size = Size::kShort;
      if (*p == u'h') {
        ++p;
        spec.size = Size::kChar;
      }
    } else if (*p == u'l') {
      ++p;
      spec.size = Size::kLong32;
      if (*p == u'l') {
        ++p;
        spec.size = Size::kLong64;
      }
    } else if (*p == u'L') {
      ++p;
      spec.size = Size::kLongDouble;
    } else if (*p == u'I') {
      if (p[1] == u'6' && p[2] == u'4') {
        p += 3;
        spec.size = Size::kLong64;
      } else if (p[1] == u'3' && p[2] == u'2') {
        p += 3;
        spec.size = Size::kLong32;
      } else {
        ++p;
        spec.size = Size::kPtr;
      }
    } else if (*p == u'z' || *p == u'j' || *p == u't') {
      ++p;
      spec.size = Size::kPtr;
      if (p[-1] == u'j') spec.size = Size::kLong64;
    } else if (*p == u'w') {
      ++p;
      spec.size = Size::kLong32;  // %ws: wide text
    }
    if (*p == 0) {
      out.append(start, p);
      break;
    }
    char16_t c = *p++;
    spec.conversion = static_cast<char>(c);
    switch (c) {
      case u'd':
      case u'i':
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        bool is_signed = c == u'd' || c == u'i';
        switch (spec.size) {
          case Size::kLong64:
            if (is_signed) AppendNumber(out, spec, "ll", va_arg(ap, long long));
            else AppendNumber(out, spec, "ll", va_arg(ap, unsigned long long));
            break;
          case Size::kPtr:
            if (is_signed) AppendNumber(out, spec, "ll", static_cast<long long>(va_arg(ap, std::ptrdiff_t)));
            else AppendNumber(out, spec, "ll", static_cast<unsigned long long>(va_arg(ap, size_t)));
            break;
          case Size::kShort:
            if (is_signed) AppendNumber(out, spec, "", static_cast<int>(static_cast<short>(va_arg(ap, int))));
            else AppendNumber(out, spec, "", static_cast<unsigned>(static_cast<unsigned short>(va_arg(ap, unsigned))));
            break;
          case Size::kChar:
            if (is_signed) AppendNumber(out, spec, "", static_cast<int>(static_cast<signed char>(va_arg(ap, int))));
            else AppendNumber(out, spec, "", static_cast<unsigned>(static_cast<unsigned char>(va_arg(ap, unsigned))));
            break;
          default:  // int and the 32-bit long of the wide formatter
            if (is_signed) AppendNumber(out, spec, "", va_arg(ap, int));
            else AppendNumber(out, spec, "", va_arg(ap, unsigned));
            break;
        }
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        if (spec.size == Size::kLongDouble) AppendNumber(out, spec, "L", va_arg(ap, long double));
        else AppendNumber(out, spec, "", va_arg(ap, double));
        break;
      case u'p': {
        spec.size = Size::kDefault;
        spec.conversion = 'X';
        if (spec.precision < 0) spec.precision = static_cast<int>(2 * sizeof(void*));
        AppendNumber(out, spec, "ll", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(ap, void*))));
        break;
      }
      case u'c':
      case u'C': {
        bool narrow = (c == u'C' && spec.size != Size::kLong32) || spec.size == Size::kShort;
        int value = va_arg(ap, int);
        char16_t unit = narrow ? static_cast<char16_t>(static_cast<unsigned char>(value))
                               : static_cast<char16_t>(value);
        Spec one = spec;
        one.precision = -1;
        AppendPadded(out, std::u16string_view(&unit, 1), one);
        break;
      }
      case u's':
      case u'S': {
        bool narrow = (c == u'S' && spec.size != Size::kLong32) || spec.size == Size::kShort;
        if (narrow) {
          const char* text = va_arg(ap, const char*);
          std::u16string wide = text ? FromUtf8(text) : std::u16string(u"(null)");
          AppendPadded(out, wide, spec);
        } else {
          const char16_t* text = va_arg(ap, const char16_t*);
          AppendPadded(out, text ? WideLength(text) : std::u16string_view(u"(null)"), spec);
        }
        break;
      }
      case u'n':
        (void)va_arg(ap, void*);
        break;
      default:  // unknown conversion: keep the text as it stands
        out.append(start, p);
        break;
    }
  }
  va_end(ap);
  return out;
}

std::u16string Format(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string out = FormatV(format, args);
  va_end(args);
  return out;
}

}  // namespace plat
