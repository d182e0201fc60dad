// DString: block sizes, comparison, search, editing and formatting.
#include "found/base/DString.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

TEST(DString, BlockSizesFollowThePowerOfTwoRule) {
  DString empty;
  EXPECT_EQ(empty.GetBufSize(), 0u);
  EXPECT_STREQ(empty.GetStr(), "");
  EXPECT_TRUE(empty.IsEmpty());
  empty = "";
  empty = static_cast<const char*>(nullptr);
  EXPECT_EQ(empty.GetBufSize(), 0u) << "assigning an empty text allocates nothing";

  EXPECT_EQ(DString(std::string(23, 'x').c_str()).GetBufSize(), 32u);
  EXPECT_EQ(DString(std::string(24, 'x').c_str()).GetBufSize(), 64u);
  EXPECT_EQ(DString(std::string(55, 'x').c_str()).GetBufSize(), 64u);
  EXPECT_EQ(DString(std::string(56, 'x').c_str()).GetBufSize(), 128u);

  DString cap(100);
  EXPECT_EQ(cap.GetBufSize(), 128u);
  EXPECT_EQ(cap.GetLength(), 0);
  cap = "abc";
  cap = "";
  EXPECT_EQ(cap.GetBufSize(), 128u) << "a block never shrinks";
  EXPECT_EQ(cap.GetLength(), 0);
}

TEST(DString, CopiesNeverShareABuffer) {
  DString a("hello");
  DString b(a);
  EXPECT_NE(a.GetStr(), b.GetStr());
  b.SetAt(0, 'j');
  EXPECT_EQ(a, "hello");
  a = a;
  EXPECT_EQ(a, "hello");
  DString c("x", "yz");
  EXPECT_EQ(c, "xyz");
  EXPECT_EQ(DString(nullptr, "b"), "b");
  EXPECT_EQ(DString('-', 3), "---");
}

TEST(DString, Comparison) {
  DString null;
  EXPECT_TRUE(null == "");
  EXPECT_EQ(null.Compare(""), 0);
  EXPECT_EQ(DString("a").Compare("\xE9"), -1) << "bytes compare unsigned";
  EXPECT_TRUE(DString("abc") < "abd");
  EXPECT_GT(DString("b").CompareNoCase("A"), 0);
  EXPECT_TRUE(DString("ABC").EqualNoCase("abc"));

  struct Case {
    const char* a;
    const char* b;
    int diff;
  } cases[] = {{"abc", "abd", 2}, {"abc", "ab", 2}, {"abc", "abc", -1}, {"", "", -1}, {"x", "y", 0}};
  for (const auto& c : cases) EXPECT_EQ(DString(c.a).FindFirstDifference(DString(c.b)), c.diff) << c.a << "/" << c.b;
  EXPECT_EQ(DString("ABC").FindFirstIDifference(DString("abd")), 2);
}

TEST(DString, Search) {
  EXPECT_EQ(DString().Find('x', 0), -1);
  EXPECT_EQ(DString().Find("x", 0), -1);
  EXPECT_EQ(DString("abc").Find(static_cast<const char*>(nullptr), 0), 0);
  EXPECT_EQ(DString("abc").Find("", 2), 2);
  EXPECT_EQ(DString("abcabc").Find("bc", 2), 4);
  EXPECT_EQ(DString("abcabc").Find('c', 3), 5);
  EXPECT_EQ(DString("abc").FindNoCase("", 0), -1);
  EXPECT_EQ(DString("abc").FindNoCase("B", -1), -1);
  EXPECT_EQ(DString("abc").FindNoCase("B", 0), 1);
  EXPECT_EQ(DString("abcab").ReverseFind("ab"), 3);
  EXPECT_EQ(DString("abc").ReverseFind("ab"), 0);
  EXPECT_EQ(DString("abcab").ReverseFind('b'), 4);
  EXPECT_EQ(DString("abcab").ReverseFind('b', 3), 1);
  EXPECT_EQ(DString("abc").ReverseFind('a', 5), -1);
}

TEST(DString, ReplaceAndRemove) {
  DString s("abab");
  EXPECT_EQ(s.Replace("ab", "abab"), 2);
  EXPECT_EQ(s, "abababab");
  EXPECT_EQ(s.Replace('a', 'a'), 0);
  DString t("Hello HELLO");
  EXPECT_EQ(t.ReplaceNoCase("hello", nullptr), 2);
  EXPECT_EQ(t, " ");
  DString u("a.b.c");
  EXPECT_EQ(u.Replace(".", ""), 2);
  EXPECT_EQ(u, "abc");
  DString long1(std::string(30, 'a').c_str());
  EXPECT_EQ(long1.Replace("a", "bb"), 30);
  EXPECT_EQ(long1.GetLength(), 60);
  DString r("a-b-c");
  EXPECT_EQ(r.Remove('-'), 2);
  EXPECT_EQ(r, "abc");
  r.Delete(1, 1);
  EXPECT_EQ(r, "ac");
  r.Reverse();
  EXPECT_EQ(r, "ca");
}

TEST(DString, SubStrings) {
  DString abc("abc");
  EXPECT_TRUE(abc.Left(-1).IsEmpty());
  EXPECT_TRUE(abc.Mid(3).IsEmpty());
  EXPECT_TRUE(abc.SubStr(2, 5).IsEmpty());
  EXPECT_EQ(abc.Mid(1, 10), "bc");
  EXPECT_EQ(abc.Right(2), "bc");
  EXPECT_EQ(abc.Right(10), "abc");
  EXPECT_EQ(abc.Left(2), "ab");
  EXPECT_EQ(abc.SubStr(2, 1), "bc");
  EXPECT_EQ(abc.GetAt(5), 0);
  DString s;
  s.SetString("hello", 3);
  EXPECT_EQ(s, "hel");
  s.SetString("hello", -1);
  EXPECT_EQ(s, "hel");
  s.SetString("hello", 2, 3);
  EXPECT_EQ(s, "lo");

  // A counted source without a terminating zero is read no further than its count.
  vyrtest::GuardedBytes field(std::string("keyfield"));
  s.SetString(field.Data(), 8);
  EXPECT_EQ(s, "keyfield");
  s.SetString(field.Data(), 3, 5);
  EXPECT_EQ(s, "eld");
}

TEST(DString, Trimming) {
  DString s(" \t x y \r\n");
  s.Trim();
  EXPECT_EQ(s, "x y");
  DString hi("\xA0\xA0x\xA0\xA0");
  hi.TrimLeft('\xA0');
  EXPECT_EQ(hi, "\xA0\xA0x\xA0\xA0") << "left trimming stops at bytes of 0x80 and above";
  hi.TrimRight('\xA0');
  EXPECT_EQ(hi, "\xA0\xA0x");
  DString set("xyabcyx");
  set.TrimLeft("xy").TrimRight("xy");
  EXPECT_EQ(set, "abc");
  DString up("ab\xE9");
  up.MakeUpper();
  EXPECT_EQ(up, "AB\xE9");
}

TEST(DString, FormatAndAppend) {
  DString s("keep");
  EXPECT_EQ(s.Format(nullptr), -1);
  EXPECT_EQ(s, "keep");
  EXPECT_EQ(s.Format("%d-%s", 42, "x"), 4);
  EXPECT_EQ(s, "42-x");
  EXPECT_EQ(DString::Printf("%05.1f", 2.25), "002.2");
  DString a;
  for (int i = 0; i < 100; ++i) a += 'z';
  EXPECT_EQ(a.GetLength(), 100);
  EXPECT_EQ(a.GetBufSize(), 128u);
  a += "";
  a += static_cast<const char*>(nullptr);
  EXPECT_EQ(a.GetLength(), 100);
  DString b;
  b.SetBufferSize(10);
  std::snprintf(b.GetBuffer(), 11, "0123456789");
  b.ReleaseBuffer(4);
  EXPECT_EQ(b, "0123");
}

TEST(DString, OwnTextAsArgument) {
  DString s("abcdefghijklmnopqrst"); // 20 characters: the appended result needs a new block
  s += s;
  EXPECT_EQ(s, "abcdefghijklmnopqrstabcdefghijklmnopqrst");
  DString r("ab");
  r.SetBufferSize(100); // room enough: appended in place
  r += r;
  EXPECT_EQ(r, "abab");
  r += r.GetStr() + 2;
  EXPECT_EQ(r, "ababab");

  DString f("0123456789012345678");
  EXPECT_EQ(f.Format("%s|%s", f.GetStr(), f.GetStr()), 39); // grows
  EXPECT_EQ(f, "0123456789012345678|0123456789012345678");
  DString g("xyz");
  g.SetBufferSize(100);
  g.Format("<%s>", g.GetStr()); // in place
  EXPECT_EQ(g, "<xyz>");
}
