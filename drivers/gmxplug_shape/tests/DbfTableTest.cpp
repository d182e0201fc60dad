// dBase tables through the table manager: field names, widths and decimals,
// values and the write cursor, read back through the driver and OGR.
#include "drivers/gmxplug_shape/tests/ShapeTest.h"

#include "dataif/nvx/NVXMoniker.h"
#include "dataif/tbx/TBXFile.h"

#include <cmath>
#include <limits>

using namespace shapetest;

namespace {

struct Field {
  const char* name;
  OGRFieldType type;
  int width;
  int precision;
};

} // namespace

class DbfTable : public ShapeTest {
protected:
  std::string path;
  void SetUp() override {
    ShapeTest::SetUp();
    path = box / "objects.dbf";
  }
  std::unique_ptr<TBXFile> Create() {
    auto file = std::make_unique<TBXFile>(DFile(path.c_str()), "DBF", eFrmtAccessWrite, vector, nullptr);
    EXPECT_FALSE(file->IsError()) << file->GetErrorMsg().GetStr();
    return file;
  }
};

TEST_F(DbfTable, ColumnsBecomeFields) {
  {
    auto file = Create();
    ASSERT_NE(file->GetHandle(), nullptr);
    EXPECT_TRUE(file->InitTable(1, 9));
    const TBXColDef defs[] = {
        {"Mean Brightness (Layer 1)", eTBXColDouble, 1, -1, -1},
        {"Mean Brightness (Layer 2)", eTBXColDouble, 1, 0, -1},
        {"Class name", eTBXColString, 1, -1, -1},
        {"Comment", eTBXColString, 1, 300, -1},
        {"Ratio", eTBXColDouble, 1, 10, 12},
        {"Gr\xC3\xB6\xC3\x9F" "e", eTBXColInt, 1, -1, -1},
        {"\xE2\x82\xAC", eTBXColInt, 1, 5, -1},
        {"Mean_Brigh", eTBXColInt, 1, 40, -1},
        {"Flag", eTBXColNone, 1, 1, 0},
    };
    for (const TBXColDef& def : defs) EXPECT_TRUE(file->AddCol(&def)) << def.pszName;
  }
  const Field expected[] = {
      {"Mean_Brigh", OFTReal, 32, 16}, {"Mean_Bri_1", OFTReal, 32, 16}, {"Class_name", OFTString, 254, 0},
      {"Comment", OFTString, 254, 0},   {"Ratio", OFTReal, 10, 9},       {"Grv_e", OFTReal, 32, 0},
      {"FIELD7", OFTInteger, 5, 0},     {"Mean_Bri_2", OFTReal, 32, 0},  {"Flag", OFTString, 1, 0},
  };
  Dataset ds = OpenVector(path);
  ASSERT_TRUE(ds);
  OGRFeatureDefn* defn = ds->GetLayer(0)->GetLayerDefn();
  ASSERT_EQ(defn->GetFieldCount(), 9);
  for (int i = 0; i < 9; ++i) {
    OGRFieldDefn* field = defn->GetFieldDefn(i);
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(field->GetNameRef(), expected[i].name);
    EXPECT_EQ(field->GetWidth(), expected[i].width);
    EXPECT_EQ(field->GetPrecision(), expected[i].precision);
    EXPECT_EQ(field->GetType() == OFTString, expected[i].type == OFTString);
  }
  std::string info = OgrInfo(path);
  EXPECT_NE(info.find("Mean_Brigh: Real (32.16)"), std::string::npos) << info;
  EXPECT_NE(info.find("Class_name: String (254.0)"), std::string::npos) << info;

  // Read back through the driver: names, and the string and logical fields as type 3.
  TBXFile read(DFile(path.c_str()), "DBF", eFrmtAccessRead, nullptr, nullptr);
  ASSERT_FALSE(read.IsError()) << read.GetErrorMsg().GetStr();
  EXPECT_EQ(read.GetNumCol(0), 9);
  EXPECT_EQ(read.GetNumRow(0), 0);
  EXPECT_STREQ(read.GetColName(1, 0), "Mean_Bri_1");
  EXPECT_EQ(read.GetColType(0, 0), eTBXColDouble);
  EXPECT_EQ(read.GetColType(2, 0), eTBXColString);
  EXPECT_EQ(read.GetColType(6, 0), eTBXColInt);
  EXPECT_EQ(read.GetColType(8, 0), eTBXColString);
}

TEST_F(DbfTable, ValuesAndTheWriteCursor) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::string longText(300, 'x');
  std::string cutAtChar = std::string(253, 'a') + "\xC3\xA4"; // the 254th byte starts a character
  {
    auto file = Create();
    ASSERT_NE(file->GetHandle(), nullptr);
    file->AddCol(DString("id"), eTBXColInt);
    file->AddCol(DString("Area"), eTBXColDouble);
    file->AddCol(DString("Name"), eTBXColString);
    const TBXColDef narrow{"Narrow", eTBXColDouble, 1, 5, 2};
    file->AddCol(&narrow);

    EXPECT_FALSE(file->WriteInt(9)) << "no row yet";
    EXPECT_EQ(std::string(file->GetErrorMsg(true).GetStr()),
              "Can't write to dBase file '" + path + "' before a row is added");
    file->AddRow();
    EXPECT_TRUE(file->WriteInt(1));
    EXPECT_TRUE(file->WriteDouble(2.5));
    EXPECT_TRUE(file->WriteString("Wald\xC3\xA4"));
    EXPECT_TRUE(file->WriteDouble(12.345));
    EXPECT_FALSE(file->WriteInt(5)) << "past the last field";
    EXPECT_EQ(std::string(file->GetErrorMsg(true).GetStr()),
              "Can't write column 5 of dBase file '" + path + "': it has 4 fields");

    file->AddRow();
    EXPECT_TRUE(file->WriteInt(2));
    EXPECT_TRUE(file->WriteDouble(nan));
    EXPECT_TRUE(file->WriteString(longText.c_str()));
    EXPECT_FALSE(file->WriteDouble(1234.5)) << "does not fit 5.2";
    EXPECT_EQ(std::string(file->GetErrorMsg(true).GetStr()),
              "The number 1234.5 does not fit field 'Narrow' of 5 characters with 2 decimals");

    file->AddRow(); // written to no column: an empty record
    file->AddRow();
    EXPECT_TRUE(file->WriteInt(4));
    EXPECT_TRUE(file->WriteInt(7)); // an integer into a double field
    EXPECT_TRUE(file->WriteString(cutAtChar.c_str()));
    EXPECT_TRUE(file->WriteDouble(-std::numeric_limits<double>::infinity()));
    file->AddRow();
  }

  Dataset ds = OpenVector(path);
  ASSERT_TRUE(ds);
  OGRLayer* layer = ds->GetLayer(0);
  ASSERT_EQ(layer->GetFeatureCount(), 5);
  std::unique_ptr<OGRFeature> f(layer->GetFeature(0));
  EXPECT_EQ(f->GetFieldAsInteger(0), 1);
  EXPECT_EQ(f->GetFieldAsDouble(1), 2.5);
  EXPECT_STREQ(f->GetFieldAsString(2), "Wald\xC3\xA4");
  EXPECT_DOUBLE_EQ(f->GetFieldAsDouble(3), 12.35);
  f.reset(layer->GetFeature(1));
  EXPECT_TRUE(f->IsFieldNull(1));
  EXPECT_EQ(std::string(f->GetFieldAsString(2)), longText.substr(0, 254));
  EXPECT_TRUE(f->IsFieldNull(3));
  f.reset(layer->GetFeature(2));
  EXPECT_TRUE(f->IsFieldNull(0));
  f.reset(layer->GetFeature(3));
  EXPECT_EQ(f->GetFieldAsDouble(1), 7.0);
  EXPECT_EQ(std::string(f->GetFieldAsString(2)), std::string(253, 'a'));
  EXPECT_TRUE(f->IsFieldNull(3));
  EXPECT_EQ(vyrtest::ReadFile(box / "objects.cpg"), "UTF-8");

  TBXFile read(DFile(path.c_str()), "DBF", eFrmtAccessRead, nullptr, nullptr);
  ASSERT_FALSE(read.IsError());
  EXPECT_EQ(read.GetNumRow(0), 5);
  EXPECT_EQ(read.ReadInt(0, 0, 0), 1);
  EXPECT_EQ(read.ReadDouble(0, 1, 0), 2.5);
  EXPECT_STREQ(read.ReadString(0, 2, 0), "Wald\xC3\xA4");
  EXPECT_EQ(read.ReadInt(5, 0, 0), 0) << "past the last row";
  EXPECT_EQ(read.ReadString(0, 9, 0), nullptr);
  EXPECT_FALSE(read.WriteInt(1));
}

TEST_F(DbfTable, AFourthWriteOnARowOfThreeFieldsFails) {
  auto file = Create();
  for (const char* name : {"a", "b", "c"}) file->AddCol(DString(name), eTBXColInt);
  file->AddRow();
  for (int value : {1, 2, 3}) EXPECT_TRUE(file->WriteInt(value));
  EXPECT_FALSE(file->WriteInt(4));
  file->AddRow();
  EXPECT_TRUE(file->WriteInt(5)) << "the next row starts at its first column";
}
