// Number and text functions.
#include "found/base/DNumFunc.h"

#include "found/os/DOs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* DecimalPoint() {
  const lconv* lc = std::localeconv();
  return lc && lc->decimal_point ? lc->decimal_point : nullptr;
}

// 10 to the power n (n >= 0) by repeated squaring.
double PowerOfTen(int n) {
  double result = 1.0, base = 10.0;
  for (unsigned e = static_cast<unsigned>(n); e; e >>= 1) {
    if (e & 1u) result *= base;
    base *= base;
  }
  return result;
}

bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

// ---- parsing ----

int StrToInt(const char* text, int dflt) {
  int value = 0;
  return text && std::sscanf(text, "%d", &value) == 1 ? value : dflt;
}

unsigned long StrToULong(const char* text, int dflt) {
  unsigned long value = 0;
  return text && std::sscanf(text, "%lu", &value) == 1 ? value : static_cast<unsigned long>(dflt);
}

int64_t StrToLongLong(const char* text, int64_t dflt) {
  long long value = 0;
  return text && std::sscanf(text, "%lld", &value) == 1 ? static_cast<int64_t>(value) : dflt;
}

double StrToDbl(const char* text) { return text ? std::atof(text) : 0.0; }

double StrToDbl(const char* text, const char* sep) {
  if (!text) return 0.0;
  const char* point = DecimalPoint();
  if (!point) return 0.0;
  DString copy(text);
  if (sep && *sep) copy.Replace(sep, point);
  return std::atof(copy.GetStr());
}

bool ParseStr(const char* text, double& value) {
  if (!text) {
    value = 0.0;
    return false;
  }
  char* end = nullptr;
  value = std::strtod(text, &end);
  // Nothing converted: only the empty text counts as a number.
  if (end == text) return !*text;
  return !*end;
}

bool IsNumber(const char* text) {
  double value = 0.0;
  return ParseStr(text, value);
}

bool IsInteger(const char* text) {
  if (!text) return false;
  if (!*text) return true;
  char* end = nullptr;
  std::strtol(text, &end, 10);
  return end != text && !*end;
}

bool IsInteger(double x) {
  if (!(x >= INT_MIN - 0.5 && x <= INT_MAX + 0.5)) return false;
  double rounded = x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
  if (rounded < INT_MIN || rounded > INT_MAX) return false;
  return static_cast<double>(static_cast<int>(rounded)) == x;
}

// ---- numbers into text ----

DString IntToStr(int value) { return DString::Printf("%d", value); }

DString LongLongToStr(int64_t value) { return DString::Printf("%lld", static_cast<long long>(value)); }

DString ULongToStr(unsigned long value, const char* format) {
  DString text;
  text.Format(format ? format : "%lu", value);
  return text;
}

DString DoubleToStr(double x) { return DString::Printf("%.15g", x); }

DString DoubleToStr(double x, const char* sep) {
  const char* point = DecimalPoint();
  if (!point) return DString();
  DString text = DoubleToStr(x);
  if (*point) text.Replace(point, sep ? sep : "");
  return text;
}

DString FormatDouble(double x, int decimals) {
  if (decimals < 0 || decimals > 9) return DString::Printf("%g", x);
  return DString::Printf("%.*f", decimals, x);
}

DString GcvtStr(double x, int digits) {
  if (!std::isfinite(x)) return DString::Printf("%g", x);
  if (digits < 1) digits = 1;
  if (digits > 40) digits = 40;
  // Rounded digits and exponent; the text is built here so that the point is '.'
  // whatever the locale.
  char sci[64];
  std::snprintf(sci, sizeof sci, "%.*e", digits - 1, x);
  std::string mant;
  const char* p = sci;
  bool negative = *p == '-';
  for (; *p && *p != 'e' && *p != 'E'; ++p)
    if (std::isdigit(static_cast<unsigned char>(*p))) mant += *p;
  int exp = *p ? std::atoi(p + 1) : 0;
  while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
  if (x == 0) exp = 0;
  std::string out = negative ? "-" : "";
  if (exp < -4 || exp >= digits) {
    out += mant[0];
    out += '.';
    out.append(mant, 1, std::string::npos);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%03d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    out += tail;
  } else if (exp < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += mant;
  } else {
    std::string whole = mant.substr(0, std::min(mant.size(), static_cast<size_t>(exp) + 1));
    whole.append(static_cast<size_t>(exp) + 1 - whole.size(), '0');
    out += whole;
    out += '.';
    if (mant.size() > static_cast<size_t>(exp) + 1) out.append(mant, static_cast<size_t>(exp) + 1, std::string::npos);
  }
  return DString(out.c_str());
}

DString FormatDoubleStat(double x) {
  if (!std::isfinite(x)) return DString("undefined");
  if (std::fabs(x) < 0.1) return DString::Printf("%.10g", x);
  if (std::fabs(x - Round(x, 0)) < 0.0001) return DString::Printf("%.0f", x);
  if (std::fabs(10 * x - Round(10 * x, 0)) < 0.001) return DString::Printf("%.1f", x);
  if (std::fabs(100 * x - Round(100 * x, 0)) < 0.01) return DString::Printf("%.2f", x);
  if (std::fabs(1000 * x - Round(1000 * x, 0)) < 0.1) return DString::Printf("%.3f", x);
  return DString::Printf("%.7f", x);
}

DString FormatDoublePropGUI(double x) {
  if (std::fabs(x - Round(x, 0)) < 1e-12) return DString::Printf("%.0f", x);
  if (std::fabs(x) < 1) return DString::Printf("%.12f", x);
  return DString::Printf("%.7f", x);
}

DString FrmtDblPropGUISmll(double x) {
  double a = std::fabs(x);
  if (a < 1) return DString::Printf("%.9g", x);
  if (a < 10 && x - std::floor(x) > 0.0001) return DString::Printf("%.5g", x);
  if (a >= 1e32 || !std::isfinite(a)) return DString::Printf("%g", x);
  int count = 0;
  while (a > 1) {
    a /= 10;
    ++count;
  }
  return DString::Printf("%.*g", count + 2, x);
}

DString FormatGroupThousands(const DString& number) {
  DString text = number;
  int end = text.Find('.');
  if (end < 0) end = text.GetLength();
  for (int pos = end - 3; pos > 0; pos -= 3) {
    DString head = text.Left(pos);
    head += ',';
    head += text.Mid(pos);
    text = head;
  }
  return text;
}

// ---- times and durations ----

DString FormatTimeInLcl(int64_t seconds, const char* format, bool withSeconds) {
  DCalendarTime t;
  if (seconds <= 0 || !ToCalendarTime(seconds, true, t)) return DString("unknown");
  bool monthFirst = format && std::strcmp(format, "MM/DD/YYYY") == 0;
  int first = monthFirst ? t.iMonth : t.iDay;
  int second = monthFirst ? t.iDay : t.iMonth;
  char sep = monthFirst ? '/' : '.';
  if (withSeconds)
    return DString::Printf("%02d%c%02d%c%4d %02d:%02d:%02d", first, sep, second, sep, t.iYear, t.iHour, t.iMinute,
                           t.iSecond);
  return DString::Printf("%02d%c%02d%c%4d %02d:%02d", first, sep, second, sep, t.iYear, t.iHour, t.iMinute);
}

DString FormatSysTimeInLcl(int64_t time100ns) { return FormatTimeInLcl(time100ns / 10000000, nullptr, true); }

DString FormatTimeSpan(double seconds) {
  // Whole seconds within the range a calendar conversion takes (up to the year 3000).
  const double kLimit = 32535215999.0;
  if (!(seconds > -1.0 && seconds < kLimit + 1.0)) return DString::Printf("%.4Gs", seconds);
  int64_t whole = static_cast<int64_t>(seconds);
  int64_t days = whole / 86400;
  int rest = static_cast<int>(whole % 86400);
  int hours = rest / 3600, minutes = rest / 60 % 60, secs = rest % 60;
  if (days >= 1) return DString::Printf("%lldd, %02d:%02d:%02d", static_cast<long long>(days), hours, minutes, secs);
  if (hours > 0) return DString::Printf("%02d:%02d:%02d", hours, minutes, secs);
  if (minutes > 0 || secs > 0) return DString::Printf("%02d:%02d", minutes, secs);
  if (seconds < 0.001) return DString("< 1 ms");
  return DString::Printf("%.3Gs", seconds);
}

// ---- rounding and angles ----

int DivideRoundUp(int a, int b) { return a / b + (a % b != 0 ? 1 : 0); }

int RoundUpNextMultiple(int a, int b) { return b * DivideRoundUp(a, b); }

double Round(double x, int decimals) {
  double c = PowerOfTen(decimals < 0 ? -decimals : decimals);
  if (decimals < 0) c = 1.0 / c;
  return std::floor(c * x + 0.5) / c;
}

double RoundTo(double x, int digits, int mode) {
  if (x == 0 || !std::isfinite(x)) return x;
  double c = digits > 1 ? PowerOfTen(digits - 1) : 1.0;
  int steps = 0;
  while (std::fabs(x) < c) {
    x *= 10;
    ++steps;
  }
  while (std::fabs(x) > 10 * c) {
    x *= 0.1;
    --steps;
  }
  if (mode == 0) x = std::ceil(x);
  else if (mode == 1) x = std::floor(x);
  else if (mode == 2) {
    double up = std::ceil(x), down = std::floor(x);
    x = up - x > x - down ? down : up;
  }
  for (; steps > 0; --steps) x *= 0.1;
  for (; steps < 0; ++steps) x *= 10;
  return x;
}

double GetPi() { return 3.141592653589793; }
double DegToRad(double x) { return GetPi() * (x / 180); }
double RadToDeg(double x) { return x / GetPi() * 180; }

// ---- names and versions ----

void IncrmntName(DString& name) {
  int n = name.GetLength();
  char last = n > 0 ? name.GetAt(n - 1) : 0;
  if (!IsAsciiDigit(static_cast<unsigned char>(last))) name += '1';
  else if (last == '9') {
    name.SetAt(n - 1, '1');
    name += '0';
  } else
    name.SetAt(n - 1, static_cast<char>(last + 1));
}

void IncrementName(DString& name) {
  int n = name.GetLength();
  int start = n;
  while (start > 0 && IsAsciiDigit(static_cast<unsigned char>(name.GetAt(start - 1)))) --start;
  if (start == n) {
    name += '1';
    return;
  }
  // Count up in decimal text, so that runs of any length work.
  DString digits = name.Mid(start);
  int zeros = 0;
  while (zeros < digits.GetLength() - 1 && digits.GetAt(zeros) == '0') ++zeros;
  digits = digits.Mid(zeros);
  int i = digits.GetLength() - 1;
  for (; i >= 0 && digits.GetAt(i) == '9'; --i) digits.SetAt(i, '0');
  if (i >= 0) digits.SetAt(i, static_cast<char>(digits.GetAt(i) + 1));
  else digits = DString("1", digits.GetStr());
  name = name.Left(start) + digits;
}

DString GetMajVrsnNum(const DString& version) {
  int point = version.ReverseFind('.');
  return point < 0 ? version : version.Left(point);
}

// ---- natural order ----

int CmpStrLogical(const DString& first, const DString& second, bool flag) {
  DString a = first, b = second;
  if (!flag) {
    for (int i = 0; i < a.GetLength(); ++i) a.SetAt(i, LowerAscii(a.GetAt(i)));
    for (int i = 0; i < b.GetLength(); ++i) b.SetAt(i, LowerAscii(b.GetAt(i)));
  }
  if (a.IsEmpty()) return b.IsEmpty() ? 0 : -1;
  if (b.IsEmpty()) return 1;
  const auto* pa = reinterpret_cast<const unsigned char*>(a.GetStr());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.GetStr());
  bool alnumA = IsAsciiLetter(pa[0]) || IsAsciiDigit(pa[0]);
  bool alnumB = IsAsciiLetter(pb[0]) || IsAsciiDigit(pb[0]);
  if (alnumA != alnumB) return alnumA ? 1 : -1;

  while (*pa && *pb) {
    if (IsAsciiDigit(*pa) || IsAsciiDigit(*pb)) {
      const unsigned char* endA = pa;
      const unsigned char* endB = pb;
      while (IsAsciiDigit(*endA)) ++endA;
      while (IsAsciiDigit(*endB)) ++endB;
      const unsigned char* sigA = pa;
      const unsigned char* sigB = pb;
      while (sigA < endA && *sigA == '0') ++sigA;
      while (sigB < endB && *sigB == '0') ++sigB;
      if (endA - sigA != endB - sigB) return endA - sigA < endB - sigB ? -1 : 1;
      for (; sigA < endA; ++sigA, ++sigB)
        if (*sigA != *sigB) return *sigA < *sigB ? -1 : 1;
      if (endA - pa != endB - pb) return endA - pa > endB - pb ? -1 : 1;
      pa = endA;
      pb = endB;
      continue;
    }
    if (IsAsciiLetter(*pa)) {
      if (!IsAsciiLetter(*pb)) return 1;
      char la = LowerAscii(static_cast<char>(*pa)), lb = LowerAscii(static_cast<char>(*pb));
      if (la != lb) return la < lb ? -1 : 1;
    } else if (IsAsciiLetter(*pb)) {
      return -1;
    } else if (*pa != *pb) {
      return *pa < *pb ? -1 : 1;
    }
    ++pa;
    ++pb;
  }
  if (!*pa && !*pb) return 0;
  return !*pa ? -1 : 1;
}
