// The GDAL module as a table driver (raster attribute tables of Imagine files, through
// the table driver manager and its entry points) and as a metadata browsing driver.
#include "GdalTest.h"

#include "dataif/nvx/NVXDrvrMngr.h"
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/file/DFile.h"
#include "found/report/DError.h"

using namespace gdaltest;

namespace {

DList<DFile> ModuleList() {
  DList<DFile> files;
  files.Add(DFile(ModulePath().c_str()));
  return files;
}

// An Imagine file whose band has a table: Value (int), Name (string), Ratio (real), Red
// (a colour column, which GDAL shows for Imagine files as integers 0 to 255).
std::string MakeClassImage(const std::string& path) {
  Image image;
  image.driver = "HFA";
  image.Write(path);
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_Update);
  EXPECT_NE(ds, nullptr);
  GDALRasterAttributeTableH rat = GDALCreateRasterAttributeTable();
  GDALRATCreateColumn(rat, "Value", GFT_Integer, GFU_Generic);
  GDALRATCreateColumn(rat, "Name", GFT_String, GFU_Generic);
  GDALRATCreateColumn(rat, "Ratio", GFT_Real, GFU_Generic);
  GDALRATCreateColumn(rat, "Red", GFT_Real, GFU_Red);
  GDALRATSetRowCount(rat, 3);
  const char* names[] = {"water", "", "forest"};
  for (int r = 0; r < 3; ++r) {
    GDALRATSetValueAsInt(rat, r, 0, 10 * r);
    GDALRATSetValueAsString(rat, r, 1, names[r]);
    GDALRATSetValueAsDouble(rat, r, 2, r * 0.5);
    GDALRATSetValueAsInt(rat, r, 3, r * 127);
  }
  GDALSetDefaultRAT(GDALGetRasterBand(ds, 1), rat);
  GDALDestroyRasterAttributeTable(rat);
  GDALClose(ds);
  return path;
}

class GdalTableTest : public GdalTestBase {
protected:
  void TearDown() override { TBXDrvrMngr::DeleteInstance(); }
};

TEST_F(GdalTableTest, ReadsThroughTheTableManager) {
  std::string path = MakeClassImage(dir / "classes.img");
  TBXDrvrMngr* mngr = TBXDrvrMngr::Instance();
  mngr->LoadFromList(ModuleList());
  TBXDrvr* drvr = mngr->GetDrvr("IMG", 0);
  ASSERT_NE(drvr, nullptr);
  EXPECT_EQ(drvr->GetDriverId(), "GDAL");
  EXPECT_EQ(drvr->GetDriverInfo(), "VYR GDAL driver v1.7.2");
  EXPECT_EQ(drvr->GetFrmt(1), nullptr);

  void* table = nullptr;
  DError error;
  ASSERT_TRUE(mngr->OpenFile(NVXMoniker(DFile(path.c_str())), &drvr, &table, nullptr, &error, nullptr));
  EXPECT_EQ(drvr->GetNumRow(table, 0), 3);
  EXPECT_EQ(drvr->GetNumCol(table, 0), 4);
  EXPECT_STREQ(drvr->GetColName(table, 1, 0), "Name");
  EXPECT_EQ(drvr->GetColType(table, 0, 0), 1);
  EXPECT_EQ(drvr->GetColType(table, 1, 0), 3);
  EXPECT_EQ(drvr->GetColType(table, 2, 0), 2);
  EXPECT_EQ(drvr->ReadInt(table, 2, 0, 0), 20);
  EXPECT_EQ(drvr->ReadRed(table, 1, 2, 0), 127);
  EXPECT_EQ(drvr->ReadDouble(table, 1, 2, 0), 0.5);
  EXPECT_EQ(drvr->ReadRed(table, 1, 3, 0), 127);
  EXPECT_EQ(drvr->ReadRed(table, 2, 3, 0), 254);
  const char* first = drvr->ReadString(table, 0, 1, 0);
  EXPECT_STREQ(first, "water");
  const char* empty = drvr->ReadString(table, 1, 1, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  drvr->CloseFile(table);
}

TEST_F(GdalTableTest, WritesIntoAnExistingImage) {
  std::string path = dir / "out.img";
  Image image;
  image.driver = "HFA";
  image.Write(path);
  void* module = gdal.module;
  auto open = reinterpret_cast<void* (*)(const char*, const char*)>(GetDynLibProc(module, "TBX_DRVR_Open"));
  auto close = reinterpret_cast<void (*)(void*)>(GetDynLibProc(module, "TBX_DRVR_Close"));
  auto init = reinterpret_cast<void (*)(void*, int, int)>(GetDynLibProc(module, "TBX_DRVR_InitTable"));
  auto addCol = reinterpret_cast<bool (*)(void*, const TBXColDef*)>(GetDynLibProc(module, "TBX_DRVR_AddCol"));
  auto addRow = reinterpret_cast<void (*)(void*)>(GetDynLibProc(module, "TBX_DRVR_AddRow"));
  auto writeInt = reinterpret_cast<bool (*)(void*, int)>(GetDynLibProc(module, "TBX_DRVR_WriteInt"));
  auto writeStr = reinterpret_cast<bool (*)(void*, const char*)>(GetDynLibProc(module, "TBX_DRVR_WriteString"));
  auto writeRed = reinterpret_cast<bool (*)(void*, int)>(GetDynLibProc(module, "TBX_DRVR_WriteRed"));
  auto create = reinterpret_cast<void* (*)(const char*, const char*)>(GetDynLibProc(module, "TBX_DRVR_Create"));
  ASSERT_TRUE(open && close && init && addCol && addRow && writeInt && writeStr && writeRed && create);
  EXPECT_EQ(create(path.c_str(), ""), nullptr);

  void* table = open(path.c_str(), "update");
  ASSERT_NE(table, nullptr);
  init(table, 0, 3);
  std::string longBlanks = "word" + std::string(16, ' ') + std::string(50, 'x'); // 70 characters
  std::string longPlain = std::string(10, 'y') + std::string(60, 'z'); // 70 without
  TBXColDef cols[] = {{"Class:Id", eTBXColInt, 0, -1, -1},
                      {longBlanks.c_str(), eTBXColString, 0, -1, -1},
                      {"Red", eTBXColString, 0, -1, -1},
                      {longPlain.c_str(), eTBXColDouble, 0, -1, -1},
                      {"bad", eTBXColNone, 0, -1, -1}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(addCol(table, &cols[i])) << i;
  EXPECT_FALSE(addCol(table, &cols[4]));
  for (int r = 0; r < 3; ++r) {
    addRow(table);
    EXPECT_TRUE(writeInt(table, r + 1));
    EXPECT_TRUE(writeStr(table, r == 1 ? "two" : ""));
    EXPECT_TRUE(writeRed(table, 255));
  }
  close(table);

  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  ASSERT_NE(ds, nullptr);
  GDALRasterAttributeTableH rat = GDALGetDefaultRAT(GDALGetRasterBand(ds, 1));
  ASSERT_NE(rat, nullptr);
  EXPECT_EQ(GDALRATGetRowCount(rat), 3);
  ASSERT_EQ(GDALRATGetColumnCount(rat), 4);
  EXPECT_STREQ(GDALRATGetNameOfCol(rat, 0), "Class>Id");
  EXPECT_STREQ(GDALRATGetNameOfCol(rat, 1), ("word    " + std::string(50, 'x')).c_str());
  EXPECT_STREQ(GDALRATGetNameOfCol(rat, 3), ("..." + std::string(60, 'z')).c_str());
  EXPECT_EQ(GDALRATGetValueAsInt(rat, 2, 0), 3);
  EXPECT_STREQ(GDALRATGetValueAsString(rat, 1, 1), "two");
  GDALClose(ds);
  // The colour written as 255 (stored as 1.0) reads back as 255.
  auto readRed = reinterpret_cast<int (*)(void*, int, int, int)>(GetDynLibProc(module, "TBX_DRVR_ReadRed"));
  table = open(path.c_str(), "");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(readRed(table, 1, 2, 0), 255);
  close(table);
}

class GdalMetaTest : public GdalTestBase {
protected:
  void TearDown() override { NVXDrvrMngr::DeleteInstance(); }
  NVXDrvr* Driver() {
    NVXDrvrMngr* mngr = NVXDrvrMngr::Instance();
    mngr->LoadFromList(ModuleList());
    return mngr->FindDriverByFrmt("GDAL_MD");
  }
  // Names and values of the children of a node, through the wrapper's search.
  std::vector<std::string> Children(NVXDrvr* drvr, NVXNode* parent, int mask) {
    std::vector<std::string> out;
    NVXSearch search = drvr->FindFirstChildNode(parent, mask);
    while (NVXNode* node = drvr->FindNextChildNode(search)) {
      out.push_back(std::string(node->pszName) + "=" + (node->pszValue ? node->pszValue : "(none)"));
      drvr->CloseNode(node);
    }
    drvr->FindClose(search);
    return out;
  }
};

TEST_F(GdalMetaTest, LayersThenItems) {
  Image image;
  image.bands = 2;
  image.metadata = {"AREA=north", "SENSOR=test"};
  std::string path = Make("meta.tif", image);
  NVXDrvr* drvr = Driver();
  ASSERT_NE(drvr, nullptr);
  EXPECT_EQ(drvr->GetVersion(), 1);
  EXPECT_FALSE(drvr->CanReadPath(path.c_str()));

  NVXNode* file = nullptr;
  ASSERT_NE(drvr->OpenRepository(path.c_str(), &file), nullptr);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->nKind, 2);
  EXPECT_STREQ(file->pszName, "Raster File");
  EXPECT_EQ(drvr->GetNodeAttr(file, "NVX_Path_On_Disk"), dir.Path() + "/");
  EXPECT_EQ(Children(drvr, file, 512), std::vector<std::string>{}); // the file holds only the group
  std::vector<std::string> group = Children(drvr, file, 8);
  EXPECT_EQ(group, std::vector<std::string>{"Meta Data=(none)"});
  drvr->CloseNode(file);

  NVXNode* meta = nullptr;
  ASSERT_NE(drvr->OpenRepository((path + "?//MetaData/x").c_str(), &meta), nullptr);
  EXPECT_EQ(meta->nKind, 8);
  EXPECT_EQ(std::string(meta->pszPath), path + "?/MetaData");
  EXPECT_EQ(Children(drvr, meta, 512 | 1024),
            (std::vector<std::string>{"Physical Layer 1=", "Physical Layer 2=", "AREA=north", "SENSOR=test"}));
  EXPECT_EQ(Children(drvr, meta, 512), (std::vector<std::string>{"AREA=north", "SENSOR=test"}));
  EXPECT_EQ(Children(drvr, meta, 1024), (std::vector<std::string>{"Physical Layer 1=", "Physical Layer 2="}));
  drvr->CloseNode(meta);

  NVXNode* other = nullptr;
  EXPECT_EQ(drvr->OpenRepository((path + "?/Other").c_str(), &other), nullptr);
  EXPECT_EQ(drvr->OpenRepository((dir / "missing.tif").c_str(), &other), nullptr);
}

TEST_F(GdalMetaTest, CursorsAndClones) {
  void* module = gdal.module;
  auto openNode = reinterpret_cast<NVXNode* (*)(const char*)>(GetDynLibProc(module, "NVX_DRVR_OpenNode"));
  auto child = reinterpret_cast<NVXNode* (*)(NVXNode*, int32_t)>(GetDynLibProc(module, "NVX_DRVR_OpenChildNode"));
  auto next = reinterpret_cast<bool (*)(NVXNode*)>(GetDynLibProc(module, "NVX_DRVR_GetNextNode"));
  auto clone = reinterpret_cast<NVXNode* (*)(NVXNode*)>(GetDynLibProc(module, "NVX_DRVR_CloneNode"));
  auto closeNode = reinterpret_cast<void (*)(NVXNode*)>(GetDynLibProc(module, "NVX_DRVR_CloseNode"));
  auto attr = reinterpret_cast<const char* (*)(const char*, NVXNode*)>(GetDynLibProc(module, "NVX_DRVR_GetAttrString"));
  ASSERT_TRUE(openNode && child && next && clone && closeNode && attr);
  EXPECT_STREQ(attr("NVX_Drvr_Info", nullptr), "VYR GDAL meta data driver v1.2");
  EXPECT_STREQ(attr("NVX_Node_Drvr_ID", nullptr), "GDAL_MD");
  EXPECT_EQ(attr("NVX_Path_On_Disk", nullptr), nullptr);

  Image image;
  image.metadata = {"A=1", "B=2", "C=3", "D=4"};
  std::string path = Make("c.tif", image);
  NVXNode* group = openNode((path + "?/MetaData").c_str());
  ASSERT_NE(group, nullptr);
  NVXNode* cursor = child(group, 512);
  ASSERT_NE(cursor, nullptr);
  EXPECT_STREQ(cursor->pszName, "A");
  ASSERT_TRUE(next(cursor));
  ASSERT_TRUE(next(cursor));
  EXPECT_STREQ(cursor->pszName, "C");
  EXPECT_EQ(std::string(cursor->pszPath), path + "?/MetaData/C");
  NVXNode* copy = clone(cursor);
  ASSERT_TRUE(next(copy));
  EXPECT_STREQ(copy->pszName, "D");
  EXPECT_STREQ(cursor->pszName, "C");
  EXPECT_FALSE(next(copy));
  EXPECT_FALSE(next(copy));
  closeNode(copy);
  closeNode(cursor);

  // Without metadata the items search finds nothing.
  NVXNode* bare = openNode((Make("bare.tif", Image{}) + "?/MetaData").c_str());
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(child(bare, 512), nullptr);
  closeNode(bare);
  closeNode(group);
}

} // namespace
