// Number and text functions: parsing, display formats, durations, rounding, names, natural order.
#include "found/base/DNumFunc.h"

#include "testsupport/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

TEST(DNumFunc, ParsingNumbers) {
  EXPECT_EQ(StrToInt("12abc", 5), 12);
  EXPECT_EQ(StrToInt("abc", 5), 5);
  EXPECT_EQ(StrToInt(nullptr, 5), 5);
  EXPECT_EQ(StrToInt("  -7", 0), -7);
  EXPECT_EQ(StrToULong("42", 1), 42ul);
  EXPECT_EQ(StrToULong("x", 1), 1ul);
  EXPECT_EQ(StrToLongLong("9000000000", 0), 9000000000LL);
  EXPECT_EQ(StrToLongLong(nullptr, -3), -3);

  double v = -1;
  EXPECT_TRUE(ParseStr("3.5", v));
  EXPECT_EQ(v, 3.5);
  EXPECT_FALSE(ParseStr("3.5x", v));
  EXPECT_EQ(v, 3.5);
  EXPECT_TRUE(ParseStr("", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(ParseStr(" 2", v)) << "leading white space is accepted";
  EXPECT_FALSE(ParseStr("2 ", v)) << "trailing white space is not";
  EXPECT_FALSE(ParseStr(nullptr, v));
  EXPECT_FALSE(IsNumber(" "));
  EXPECT_TRUE(IsNumber("-1e3"));

  EXPECT_TRUE(IsInteger("12"));
  EXPECT_TRUE(IsInteger(""));
  EXPECT_FALSE(IsInteger("12.0"));
  EXPECT_FALSE(IsInteger(static_cast<const char*>(nullptr)));
  for (double x : {2.0, -2.0, 0.0}) EXPECT_TRUE(IsInteger(x)) << x;
  for (double x : {2.3, 3e10, -3e10, std::nan("")}) EXPECT_FALSE(IsInteger(x)) << x;

  EXPECT_EQ(StrToDbl("1,5", ","), 1.5);
  EXPECT_EQ(StrToDbl("2.25"), 2.25);
  EXPECT_EQ(StrToDbl(nullptr), 0);
  EXPECT_EQ(DoubleToStr(0.25, ","), "0,25");
  EXPECT_EQ(DoubleToStr(0.1), "0.1");
}

TEST(DNumFunc, DisplayFormats) {
  EXPECT_EQ(IntToStr(-12), "-12");
  EXPECT_EQ(LongLongToStr(-9000000000LL), "-9000000000");
  EXPECT_EQ(ULongToStr(7, nullptr), "7");
  EXPECT_EQ(ULongToStr(7, "%03lu"), "007");
  EXPECT_EQ(FormatDouble(2.5, 10), "2.5");
  EXPECT_EQ(FormatDouble(2.5, 0), "2");
  EXPECT_EQ(FormatDouble(2.25, 3), "2.250");

  struct {
    double x;
    const char* stat;
  } stats[] = {{0.05, "0.05"},       {2.0, "2"},
               {2.5, "2.5"},         {2.125, "2.125"},
               {2.1234, "2.1234000"}, {std::numeric_limits<double>::infinity(), "undefined"},
               {std::nan(""), "undefined"}};
  for (const auto& c : stats) EXPECT_EQ(FormatDoubleStat(c.x), c.stat) << c.x;

  EXPECT_EQ(FormatDoublePropGUI(3.0), "3");
  EXPECT_EQ(FormatDoublePropGUI(0.5), "0.500000000000");
  EXPECT_EQ(FormatDoublePropGUI(2.5), "2.5000000");

  struct {
    double x;
    const char* text;
  } small[] = {{0.5, "0.5"}, {5.25, "5.25"}, {12345.678, "12345.68"}, {5.0, "5"}, {1e40, "1e+40"}, {-0.25, "-0.25"}};
  for (const auto& c : small) EXPECT_EQ(FrmtDblPropGUISmll(c.x), c.text) << c.x;

  struct {
    const char* in;
    const char* out;
  } groups[] = {{"1234567", "1,234,567"}, {"1234.5678", "1,234.5678"}, {"123", "123"}, {"", ""}, {"123456", "123,456"}};
  for (const auto& c : groups) EXPECT_EQ(FormatGroupThousands(c.in), c.out) << c.in;
}

TEST(DNumFunc, TimesAndDurations) {
  struct {
    double seconds;
    const char* text;
  } spans[] = {{0.0005, "< 1 ms"}, {0.25, "0.25s"},       {59.9, "00:59"}, {3600, "01:00:00"},
               {90061, "1d, 01:01:01"}, {-1, "-1s"},      {0, "< 1 ms"},   {61.5, "01:01"},
               {400 * 86400.0, "400d, 00:00:00"}, {1e300, "1E+300s"}};
  for (const auto& c : spans) EXPECT_EQ(FormatTimeSpan(c.seconds), c.text) << c.seconds;

  vyrtest::EnvGuard tz("TZ", "UTC");
  tzset();
  EXPECT_EQ(FormatTimeInLcl(0, nullptr, true), "unknown");
  EXPECT_EQ(FormatTimeInLcl(-5, "MM/DD/YYYY", true), "unknown");
  const int64_t t = 1700000000; // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(FormatTimeInLcl(t, "MM/DD/YYYY", true), "11/14/2023 22:13:20");
  EXPECT_EQ(FormatTimeInLcl(t, "MM/DD/YYYY", false), "11/14/2023 22:13");
  EXPECT_EQ(FormatTimeInLcl(t, nullptr, true), "14.11.2023 22:13:20");
  EXPECT_EQ(FormatTimeInLcl(t, "DD.MM.YYYY", false), "14.11.2023 22:13");
  EXPECT_EQ(FormatSysTimeInLcl(t * 10000000 + 9999999), "14.11.2023 22:13:20");
}

TEST(DNumFunc, Rounding) {
  EXPECT_EQ(Round(2.5, 0), 3);
  EXPECT_EQ(Round(-2.5, 0), -2);
  EXPECT_EQ(Round(1234, -2), 1200);
  EXPECT_DOUBLE_EQ(Round(1.23456, 3), 1.235);

  EXPECT_DOUBLE_EQ(RoundTo(1234.5, 2, 0), 1300);
  EXPECT_DOUBLE_EQ(RoundTo(1234.5, 2, 1), 1200);
  EXPECT_DOUBLE_EQ(RoundTo(1234.5, 2, 2), 1200);
  EXPECT_DOUBLE_EQ(RoundTo(0.012345, 3, 2), 0.0123);
  for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(RoundTo(0, 2, mode), 0);
  EXPECT_TRUE(std::isinf(RoundTo(std::numeric_limits<double>::infinity(), 2, 0))) << "returns instead of looping";
  EXPECT_TRUE(std::isnan(RoundTo(std::nan(""), 2, 0)));

  EXPECT_EQ(DivideRoundUp(7, 2), 4);
  EXPECT_EQ(DivideRoundUp(6, 2), 3);
  EXPECT_EQ(DivideRoundUp(-3, 2), 0);
  EXPECT_EQ(RoundUpNextMultiple(7, 4), 8);
  EXPECT_DOUBLE_EQ(DegToRad(180), GetPi());
  EXPECT_DOUBLE_EQ(RadToDeg(GetPi() / 2), 90);
}

TEST(DNumFunc, NameCounters) {
  struct {
    const char* in;
    const char* last;  // IncrmntName
    const char* whole; // IncrementName
  } cases[] = {{"scene9", "scene10", "scene10"},  {"scene19", "scene110", "scene20"}, {"scene1", "scene2", "scene2"},
               {"scene10", "scene11", "scene11"}, {"scene", "scene1", "scene1"},      {"", "1", "1"},
               {"scene007", "scene008", "scene8"}, {"99", "910", "100"},
               {"s99999999999999999999", "s999999999999999999910", "s100000000000000000000"}};
  for (const auto& c : cases) {
    DString a(c.in), b(c.in);
    IncrmntName(a);
    IncrementName(b);
    EXPECT_EQ(a, c.last) << c.in;
    EXPECT_EQ(b, c.whole) << c.in;
  }
  EXPECT_EQ(GetMajVrsnNum("8.0.2"), "8.0");
  EXPECT_EQ(GetMajVrsnNum("8"), "8");
}

TEST(DNumFunc, NaturalOrder) {
  struct {
    const char* a;
    const char* b;
  } before[] = {{"file2", "file10"}, {"file010", "file10"}, {"alpha", "Beta"}, {"_x", "a"},
                {"abc", "abcd"},     {"x0", "xa"},          {"xa", "x5"},      {"", "a"},
                {"a-b", "a_b"},      {"f00a", "f0"}};
  for (const auto& c : before) {
    EXPECT_LT(CmpStrLogical(c.a, c.b, false), 0) << c.a << " < " << c.b;
    EXPECT_GT(CmpStrLogical(c.b, c.a, false), 0) << c.b << " > " << c.a;
  }
  EXPECT_EQ(CmpStrLogical("", "", false), 0);
  EXPECT_EQ(CmpStrLogical("File10", "file10", false), 0);
  EXPECT_EQ(CmpStrLogical("File10", "file10", true), 0);

  std::vector<std::string> names = {"scene10", "scene2", "Scene1", "scene02b", "_tmp"};
  std::sort(names.begin(), names.end(),
            [](const std::string& x, const std::string& y) { return CmpStrLogical(x.c_str(), y.c_str(), false) < 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"_tmp", "Scene1", "scene02b", "scene2", "scene10"}));
}

TEST(DNumFunc, GcvtKeepsThePointAndDropsTrailingZeros) {
  struct {
    double x;
    int digits;
    const char* text;
  } cases[] = {{1.0, 10, "1."},          {0.5, 10, "0.5"},         {-3.25, 10, "-3.25"},
               {0.0, 10, "0."},          {123.456, 10, "123.456"}, {1e20, 10, "1.e+020"},
               {0.0001, 10, "0.0001"},   {0.00001, 10, "1.e-005"}, {9.765625e-4, 10, "0.0009765625"},
               {2.0 / 3.0, 4, "0.6667"}, {1234567, 3, "1.23e+006"}, {100, 3, "100."}};
  for (const auto& c : cases) EXPECT_EQ(GcvtStr(c.x, c.digits), c.text) << c.x;
}
