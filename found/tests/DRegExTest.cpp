// DRegEx: groups, positions from a start, replacement with group references, bad patterns.
#include "found/misc/DRegEx.h"

#include <gtest/gtest.h>

TEST(DRegEx, FindStrReturnsTheRequestedGroup) {
  DRegEx re("(\\d+)_(\\d+)");
  EXPECT_EQ(re.FindStr("Tile_12_34.tif", 0), "12_34");
  EXPECT_EQ(re.FindStr("Tile_12_34.tif", 1), "12");
  EXPECT_EQ(re.FindStr("Tile_12_34.tif", 2), "34");
  EXPECT_EQ(re.FindStr("Tile_12_34.tif", 3), "");
  EXPECT_EQ(re.FindStr("no digits", 0), "");
  EXPECT_EQ(DRegEx("(a)|(b)").FindStr("xb", 1), "") << "a group outside the match is empty";
  EXPECT_EQ(DRegEx(nullptr).FindStr("abc", 0), "");
}

TEST(DRegEx, FindPosCountsFromTheWholeTextAndIgnoresCase) {
  DString match("old");
  EXPECT_EQ(DRegEx("abc").FindPos("xABCx", match, 0, 0), 1);
  EXPECT_EQ(match, "ABC");

  EXPECT_EQ(DRegEx("ab\\d").FindPos("ab1ab2", match, 3, 0), 3);
  EXPECT_EQ(match, "ab2");

  int length = 0;
  EXPECT_EQ(DRegEx("b(\\d+)").FindPos("ab1ab22", length, 2, 1), 5);
  EXPECT_EQ(length, 2);

  // A start at the end returns at once and leaves the output alone.
  match = "keep";
  EXPECT_EQ(DRegEx("a").FindPos("abc", match, 3, 0), -1);
  EXPECT_EQ(match, "keep");
  length = 7;
  EXPECT_EQ(DRegEx("a").FindPos("abc", length, 5, 0), -1);
  EXPECT_EQ(length, 7);

  // A miss, a bad index and a bad pattern empty the output.
  EXPECT_EQ(DRegEx("z").FindPos("abc", match, 0, 0), -1);
  EXPECT_EQ(match, "");
  match = "x";
  EXPECT_EQ(DRegEx("a").FindPos("abc", match, 0, 1), -1);
  EXPECT_EQ(match, "");
  EXPECT_EQ(DRegEx("(").FindPos("abc", length, 0, 0), -1);
  EXPECT_EQ(length, 0);
  // An unmatched group has no position.
  EXPECT_EQ(DRegEx("(a)|(b)").FindPos("xb", match, 0, 1), -1);
}

TEST(DRegEx, ReplaceSubstitutesEveryMatch) {
  struct Case {
    const char* pattern;
    const char* format;
    const char* text;
    const char* expected;
  } cases[] = {
      {"a", "b", "banana", "bbnbnb"},
      {"(\\d+)-(\\d+)", "$2-$1", "1-2 and 3-4", "2-1 and 4-3"},
      {"X", "[$&]", "axbX", "a[x]b[X]"},
      {"(", "y", "a(b", "a(b"},
      {"q", "z", "none", "none"},
  };
  for (const Case& c : cases) {
    DString text(c.text);
    DRegEx(c.pattern).Replace(text, c.format);
    EXPECT_EQ(text, c.expected) << c.pattern;
  }
  EXPECT_EQ(DRegEx("(").FindStr("a(b", 0), "");
}

TEST(DRegEx, CopiesKeepTheirOwnPattern) {
  DRegEx a("\\d+");
  DRegEx b(a);
  DRegEx c("x");
  c = a;
  EXPECT_EQ(b.FindStr("ab12", 0), "12");
  EXPECT_EQ(c.FindStr("ab12", 0), "12");
}
