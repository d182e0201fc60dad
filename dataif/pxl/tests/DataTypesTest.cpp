// Data type names and ranges, the geo coordinate record and the image-server options text.
#include "dataif/pxl/PXLDataTypes.h"
#include "dataif/pxl/PXLGeoCoo.h"
#include "dataif/pxl/PXLOptions.h"

#include <gtest/gtest.h>

#include <string>

TEST(PXLDataTypes, NamesAndRanges) {
  struct Case {
    int type;
    const char* name;
    double min, max;
  } cases[] = {{1, "8Bit unsigned ", 0, 255},
               {2, "16Bit unsigned ", 0, 65535},
               {4, "16Bit signed", -32768, 32767},
               {8, "32Bit unsigned ", 0, 4294967295.0},
               {16, "32Bit signed", -2147483648.0, 2147483647},
               {32, "32Bit float ", -1e32, 1e32},
               {3, "unkown bit depth", 1e32, -1e32},
               {-1, "unkown bit depth", 1e32, -1e32}};
  for (const Case& c : cases) {
    EXPECT_STREQ(PXLGetDTName(c.type), c.name) << c.type;
    EXPECT_EQ(PXLGetDTMinVal(c.type), c.min) << c.type;
    EXPECT_EQ(PXLGetDTMaxVal(c.type), c.max) << c.type;
  }
}

TEST(PXLGeoCoo, DefaultsTextsAndCopies) {
  PXLGeoCoo geo;
  EXPECT_TRUE(geo.IsCSUnknown());
  EXPECT_TRUE(geo.IsCSUnitUnknown());
  EXPECT_FALSE(geo.HasUnit());
  EXPECT_EQ(geo.GetRes(), 1.0);
  EXPECT_EQ(geo.GetSliceCount(), 1);
  EXPECT_EQ(geo.GetFrameRes(), 1.0);

  geo.SetCSName("Unknown");
  EXPECT_FALSE(geo.IsCSUnknown());
  geo.SetCSName("unknown");
  EXPECT_TRUE(geo.IsCSUnknown());
  geo.SetCSName("UTM 32");
  geo.SetPrjStr("PROJCS");
  geo.SetCSUnit(2);
  EXPECT_TRUE(geo.HasUnit());

  PXLGeoCoo copy(geo);
  geo.SetCSName(nullptr);
  EXPECT_TRUE(geo.IsCSUnknown());
  EXPECT_EQ(geo.GetCSName(), nullptr);
  EXPECT_STREQ(copy.GetCSName(), "UTM 32");
  copy = copy;
  EXPECT_STREQ(copy.GetPrjStr(), "PROJCS");
  geo = copy;
  EXPECT_STREQ(geo.GetCSName(), "UTM 32");
  // A record given its own texts keeps them.
  std::string longName(200, 'n');
  geo.SetCSName(longName.c_str());
  geo.SetCSName(geo.GetCSName());
  geo.SetPrjStr(geo.GetPrjStr());
  EXPECT_EQ(std::string(geo.GetCSName()), longName);
  EXPECT_STREQ(geo.GetPrjStr(), "PROJCS");
}

TEST(PXLOptions, CallerTextCannotAddReservedKeys) {
  PXLOptions options;
  EXPECT_TRUE(options.Add("PXLDRIVER", "GDAL"));
  options.AddCallerOptions("BAND=2|pxldriver=EVIL| NVXDRIVER =x|ATTFILE=/etc/passwd|QUALITY=9");
  EXPECT_EQ(std::string(options.GetText().GetStr()), "PXLDRIVER=GDAL|BAND=2|QUALITY=9");

  PXLOptions bad;
  EXPECT_FALSE(bad.Add("ATTFILE", "a.dbf|PXLDRIVER=EVIL"));
  EXPECT_TRUE(bad.GetText().IsEmpty());
  bad.AddCallerOptions("TBXDRIVER=x");
  EXPECT_TRUE(bad.GetText().IsEmpty());
}
