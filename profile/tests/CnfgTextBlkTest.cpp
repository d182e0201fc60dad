// Text blocks on the application bitmaps: colours, lines, fonts and the iterator.
#include "CnfgTestUtil.h"

TEST_F(CnfgTest, ColourTextsAreStoredAsBGR) {
  struct Case {
    const char* text;
    uint32_t color;
  } cases[] = {
      {"red", 255},           {"navy", 8388608},      {"Red", 0},           {"white", 0xFFFFFF},
      {"lime", 0x00FF00},     {"silver", 0xC0C0C0},   {"teal", 0x808000},   {"fuchsia", 0xFF00FF},
      {"#16711680", 0x0000FF}, {"#255", 0xFF0000},    {"#ff0000", 0},       {"#", 0},
      {"", 0},                {nullptr, 0},           {"#4294967295", 0xFFFFFF}, {"orange", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CnfgLdr::ColorFromText(c.text), c.color) << (c.text ? c.text : "null");
}

TEST_F(CnfgTest, BlocksJoinTheirLinesAndNeedAFont) {
  XMLNode bitmaps;
  ASSERT_TRUE(bitmaps.Load(R"(<Bitmaps>
    <Bitmap name="splash">
      <Block x="10" y="20"><Font face="Tahoma" weight="400" size="12" color="navy"/><Line></Line><Line>one</Line><Line/><Line>three</Line></Block>
      <Block x="1"><Line>no font</Line></Block>
      <Block><Font/></Block>
      <Block><Other/><Font/><Font face="second"/><Line>defaults</Line></Block>
    </Bitmap>
    <Bitmap name="about"><Block><Font/><Line>about 1</Line></Block><NotABlock><Font/><Line>x</Line></NotABlock></Bitmap>
    <Bitmap name="about"><Block><Font/><Line>about 2</Line></Block></Bitmap>
    <Bitmap><Block><Font/><Line>no name</Line></Block></Bitmap>
  </Bitmaps>)",
                           nullptr));
  ASSERT_TRUE(Ldr().LoadBmpInfo(&bitmaps));

  CnfgLdr::ItrTextBlock splash("splash");
  ASSERT_TRUE(splash.Cont());
  EXPECT_EQ(splash->ptPos, DPoint(10, 20));
  EXPECT_STREQ(splash->sFace, "Tahoma");
  EXPECT_EQ(splash->iWeight, 400);
  EXPECT_EQ(splash->iSize, 12);
  EXPECT_EQ(splash->uColor, 8388608u);
  EXPECT_STREQ(splash->sText, "one\r\n\r\nthree");
  splash.Next();
  ASSERT_TRUE(splash.Cont());
  EXPECT_STREQ(splash->sFace, "Arial");
  EXPECT_EQ(splash->iWeight, 700);
  EXPECT_EQ(splash->iSize, 40);
  EXPECT_EQ(splash->uColor, 16777215u);
  EXPECT_STREQ(splash->sText, "defaults");
  splash.Next();
  EXPECT_FALSE(splash.Cont());
  splash.Next();
  EXPECT_FALSE(splash.Cont());

  // All keys in key order, each key's blocks in file order.
  std::vector<std::string> all;
  CnfgLdr::ItrTextBlock every(nullptr);
  for (every.Frst(); every.Cont(); every.Next()) all.emplace_back(every->sText.GetStr());
  std::vector<std::string> expected{"no name", "about 1", "about 2", "one\r\n\r\nthree", "defaults"};
  EXPECT_EQ(all, expected);

  // The caller may change a block through the iterator; a copy keeps its position.
  CnfgLdr::ItrTextBlock about("about");
  CnfgLdr::ItrTextBlock copy(about);
  about->sText = "changed";
  EXPECT_STREQ(copy->sText, "changed");
  about.Next();
  about.Next();
  EXPECT_FALSE(about.Cont());
  about.Frst();
  EXPECT_STREQ(about.Crnt().sText, "changed");
  EXPECT_FALSE(CnfgLdr::ItrTextBlock("nothing").Cont());

  XMLNode block("Block");
  EXPECT_FALSE(Ldr().LoadTxtBlk("k", nullptr));
  EXPECT_FALSE(Ldr().LoadTxtBlk("k", &block));
  block.AddChld("Font");
  EXPECT_TRUE(Ldr().LoadTxtBlk("k", &block));
  EXPECT_FALSE(CnfgLdr::ItrTextBlock("k").Cont()); // no line, no block

  Ldr().Reset();
  EXPECT_FALSE(CnfgLdr::ItrTextBlock("").Cont());
}

TEST_F(CnfgTest, IteratorCreatesTheLoader) {
  ASSERT_FALSE(CnfgLdr::HasInstance());
  CnfgLdr::ItrTextBlock it("splash");
  EXPECT_TRUE(CnfgLdr::HasInstance());
  EXPECT_FALSE(it.Cont());
}
