// DChngInfo: stamping, the two attributes, times after 2038.
#include "found/os/DOs.h"
#include "found/xml/DChngInfo.h"
#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

TEST(DChngInfo, ReadWriteAndStamping) {
  int64_t now = GetEpochFileTime() / 10000000;
  DChngInfo info;
  EXPECT_EQ(info.GetUserNameA(), GetOSUserName());
  EXPECT_NEAR(static_cast<double>(info.GetChngTime()), static_cast<double>(now), 5.0);

  // After 2038, through a saved document.
  XMLNode element("item");
  element.AddAttr("strUserName", "ann");
  element.AddAttr("tChngTime", "4102444800"); // 2100-01-01
  info.FromXMLNode(&element);
  XMLNode written("item");
  info.ToXMLNode(&written);
  XMLNode loaded;
  ASSERT_TRUE(loaded.Load(written.Save(), nullptr));
  DChngInfo back;
  back.FromXMLNode(&loaded);
  EXPECT_EQ(back.GetUserNameA(), "ann");
  EXPECT_EQ(back.GetChngTime(), 4102444800LL);
  EXPECT_STREQ(loaded.GetAttrVal("tChngTime"), "4102444800");

  // Without the attributes: "unknown" and 0, stamped anew when written.
  XMLNode bare("item");
  back.FromXMLNode(&bare);
  EXPECT_EQ(back.GetUserNameA(), "unknown");
  EXPECT_EQ(back.GetChngTime(), 0);
  back.ToXMLNode(&bare);
  EXPECT_STREQ(bare.GetAttrVal("strUserName"), GetOSUserName().GetStr());
  EXPECT_GE(bare.GetAttrI64("tChngTime"), now);

  // Only the exact "unknown" (or time 0) triggers stamping.
  struct Case {
    const char* user;
    const char* time;
    const char* written;
  } cases[] = {{"unknownx", "100", "unknownx"}, {"", "100", ""}, {"unknown", "100", nullptr}, {"bob", "0", nullptr}};
  for (const auto& c : cases) {
    XMLNode in("in");
    in.AddAttr("strUserName", c.user);
    in.AddAttr("tChngTime", c.time);
    DChngInfo rec;
    rec.FromXMLNode(&in);
    XMLNode out("out");
    rec.ToXMLNode(&out);
    EXPECT_STREQ(out.GetAttrVal("strUserName"), c.written ? c.written : GetOSUserName().GetStr()) << c.user;
  }
  info.ToXMLNode(nullptr);
  info.FromXMLNode(nullptr);
}
