// Thematic layers read from vector files (fake vector driver) and from raster
// files through GDAL, with their attribute tables; metadata entries found through
// a browsing driver; the file extensions of export items.
#include "store/export/ExportItem.h"
#include "store/model/MetaData.h"
#include "store/model/Scene.h"
#include "store/model/ThmLayer.h"
#include "store/workspace/Wksp.h"

#include "dataif/gmx/GMXDrvrMngr.h"
#include "dataif/nvx/NVXDrvr.h"
#include "dataif/nvx/NVXDrvrMngr.h"
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

DList<DFile> Modules(const char* folder, std::initializer_list<const char*> names) {
  DList<DFile> files;
  for (const char* name : names) files.Add(DFile((std::string(folder) + "/" + name + ".so").c_str()));
  return files;
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A raster file of one byte band; an Imagine file gets a table with the columns Value and Name.
void WriteRaster(const std::string& path, const char* driver, bool withTable) {
  GDALAllRegister();
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName(driver), path.c_str(), 12, 6, 1, GDT_Byte, nullptr);
  ASSERT_NE(ds, nullptr);
  if (withTable) {
    GDALRasterAttributeTableH rat = GDALCreateRasterAttributeTable();
    GDALRATCreateColumn(rat, "Value", GFT_Integer, GFU_Generic);
    GDALRATCreateColumn(rat, "Name", GFT_String, GFU_Generic);
    GDALRATSetRowCount(rat, 2);
    GDALRATSetValueAsInt(rat, 1, 0, 7);
    GDALRATSetValueAsString(rat, 1, 1, "forest");
    GDALSetDefaultRAT(GDALGetRasterBand(ds, 1), rat);
    GDALDestroyRasterAttributeTable(rat);
  }
  GDALClose(ds);
}

class Thematic : public ::testing::Test {
protected:
  void SetUp() override {
    GMXDrvrMngr::Instance()->SetAddinPath(GMX_FIXTURE_DIR);
    GMXDrvrMngr::Instance()->LoadFromList(Modules(GMX_FIXTURE_DIR, {"gmxFakeB"}));
    TBXDrvrMngr::Instance()->SetAddinPath(TBX_FIXTURE_DIR);
    TBXDrvrMngr::Instance()->LoadFromList(Modules(TBX_FIXTURE_DIR, {"tbxDbf", "tbxFull"}));
    TBXDrvrMngr::Instance()->LoadFromList(Modules(VYR_DRIVER_DIR, {"pxlplug_gdal"}));
    PXLDriverMngr::Instance()->LoadFromList(Modules(VYR_DRIVER_DIR, {"pxlplug_gdal"}));
    NVXDrvrMngr::Instance()->SetAddinPath(NVX_FIXTURE_DIR);
    NVXDrvrMngr::Instance()->LoadFromList(Modules(NVX_FIXTURE_DIR, {"nvxTree2"}));
  }
  void TearDown() override {
    GMXDrvrMngr::DeleteInstance();
    TBXDrvrMngr::DeleteInstance();
    PXLDriverMngr::DeleteInstance();
    NVXDrvrMngr::DeleteInstance();
    Wksp::DeleteInstance();
  }

  // A polygon file of the fake vector driver spanning the box x0, y0 .. x1, y1.
  std::string WriteVector(const std::string& name, GMXGeomType type, double x0, double y0, double x1, double y1) {
    std::string path = dir / name;
    GMXDrvr* drv = GMXDrvrMngr::Instance()->GetDrvr("FAKEB");
    EXPECT_NE(drv, nullptr);
    void* file = drv->CreateFile(path.c_str(), type, "");
    std::vector<double> xs{x0, x1, x1}, ys{y0, y0, y1};
    int part = 0;
    GMXGeom geom;
    InitGMXGeom(&geom);
    geom.eType = type;
    geom.iNumParts = 1;
    geom.piPartStart = &part;
    geom.iNumPoints = 3;
    geom.pdX = xs.data();
    geom.pdY = ys.data();
    drv->WriteGeomObj(file, &geom);
    drv->CloseFile(file);
    return path;
  }

  vyrtest::TempDir dir;
};

std::vector<std::string> Aliases(const ThmLayer* layer) {
  std::vector<std::string> out;
  ThmLayer::AliasItr it(layer);
  for (it.Frst(); it.Cont(); it.Next()) out.push_back(std::string(it.GetColName()) + "=" + it.GetAlias().GetStr());
  return out;
}

} // namespace

TEST_F(Thematic, VectorLayerWithItsAttributeTable) {
  std::string path = WriteVector("plots.shp", GMX_GEOM_POLYGON, 10, 20, 110.5, 70.9);
  WriteText(dir / "plots.dbf", "ID:i;Area:d;Crop:s\n1;2.5;wheat\n");
  Scene scene(int64_t{0});
  scene.SetImpSpecID(5);
  DString err;
  ThmLayer* layer = scene.AddThmLayer(path.c_str(), 0, "", "ID", nullptr, nullptr, &err, false);
  ASSERT_NE(layer, nullptr) << err.GetStr();
  EXPECT_EQ(scene.GetImpSpecID(), 0);
  EXPECT_EQ(layer->GetName(), "Thematic Layer 1");
  EXPECT_EQ(layer->GetGeomType(), ThmLayer::eGeomPolygon);
  EXPECT_EQ(layer->GetDrvrID(), "FAKEB");
  EXPECT_EQ(layer->GetIdColLabel(), "ID");
  // A box 100.5 by 50.9 at resolution 1 gives 100 by 50 pixels.
  const GeoInfo& geo = layer->GetGeoInfo();
  EXPECT_EQ(geo.GetSizeX(), 100);
  EXPECT_EQ(geo.GetSizeY(), 50);
  EXPECT_EQ(geo.GetGeoLLX(), 10);
  EXPECT_EQ(geo.GetGeoLLY(), 20);
  EXPECT_EQ(geo.GetGeoSrc(), 2);
  EXPECT_EQ(Aliases(layer), (std::vector<std::string>{"Area=Area", "Crop=Crop", "ID=ID"}));

  // Found again by name, channel and the file's browsing name.
  EXPECT_EQ(scene.GetThmLayer("Thematic Layer 1", path.c_str(), 0), layer);
  EXPECT_EQ(scene.GetThmLayer("Thematic Layer 1", path.c_str(), -1), layer);
  EXPECT_EQ(scene.GetThmLayer("Thematic Layer 1", path.c_str(), 1), nullptr);
  EXPECT_EQ(scene.GetThmLayer("Thematic Layer 1", (dir / "other.shp").c_str(), 0), nullptr);

  // A box beyond the int range at this resolution is capped, not overflowed.
  std::string wide = WriteVector("wide.shp", GMX_GEOM_LINE, 0, 0, 1e12, 2);
  ThmLayer wideLayer;
  ASSERT_TRUE(ThmLayer::ReadData(&wideLayer, wide.c_str(), 0, nullptr, nullptr, &err));
  EXPECT_EQ(wideLayer.GetGeomType(), ThmLayer::eGeomLine);
  EXPECT_EQ(wideLayer.GetGeoInfo().GetSizeX(), 2147483647);
  EXPECT_EQ(wideLayer.GetGeoInfo().GetSizeY(), 2);

  // The next layer takes the next default name; a vector layer follows the scene's resolution.
  ThmLayer* second = scene.AddThmLayer(path.c_str(), 0, "", "ID", nullptr, nullptr, &err, false);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetName(), "Thematic Layer 2");
  GeoInfo coarse;
  coarse.SetGeoRes(4);
  second->UpdtGeoInfo(coarse);
  EXPECT_EQ(second->GetGeoInfo().GetGeoRes(), 4);
}

TEST_F(Thematic, RasterLayersThroughGdal) {
  std::string img = dir / "classes.img";
  WriteRaster(img, "HFA", true);
  Scene scene(int64_t{0});
  DString err;
  ThmLayer* layer = scene.AddThmLayer(img.c_str(), 0, "", "ID", "GDAL", nullptr, &err, false);
  ASSERT_NE(layer, nullptr) << err.GetStr();
  EXPECT_FALSE(layer->IsVctrFile());
  EXPECT_EQ(layer->GetDrvrID(), "GDAL");
  EXPECT_EQ(layer->GetGeoInfo().GetSizeX(), 12);
  EXPECT_EQ(layer->GetGeoInfo().GetSizeY(), 6);
  // The Imagine file is its own attribute table.
  EXPECT_EQ(Aliases(layer), (std::vector<std::string>{"Name=Name", "Value=Value"}));
  GeoInfo coarse;
  coarse.SetGeoRes(4);
  layer->UpdtGeoInfo(coarse);
  EXPECT_EQ(layer->GetGeoInfo().GetGeoRes(), 1);

  // A GeoTIFF without a table reads without aliases.
  std::string tif = dir / "classes.tif";
  WriteRaster(tif, "GTiff", false);
  layer = scene.AddThmLayer(tif.c_str(), 0, "", "ID", nullptr, nullptr, &err, false);
  ASSERT_NE(layer, nullptr) << err.GetStr();
  EXPECT_EQ(layer->GetNumAttrAlias(), 0);
  EXPECT_EQ(layer->GetChnlIndx(), 0);
}

TEST_F(Thematic, FilesThatCannotBeRead) {
  Scene scene(int64_t{0});
  scene.SetImpSpecID(5);
  DString err;
  std::string missing = dir / "none.tif";
  EXPECT_EQ(scene.AddThmLayer(missing.c_str(), 0, "", "ID", nullptr, nullptr, &err, false), nullptr);
  EXPECT_FALSE(err.IsEmpty());
  EXPECT_EQ(scene.GetNumThmLayers(), 0);
  EXPECT_EQ(scene.GetImpSpecID(), 5);

  // Without failing, the entry keeps what it was given.
  ThmLayer* kept = scene.AddThmLayerNoFail(missing.c_str(), 2, "", "Key", "NOPE", "TDBF", &err);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetName(), "Thematic Layer 1");
  EXPECT_EQ(kept->GetChnlIndx(), 2);
  EXPECT_EQ(kept->GetDrvrID(), "NOPE");
  EXPECT_EQ(kept->GetAttrDrvrID(), "TDBF");
  EXPECT_EQ(kept->GetIdColLabel(), "Key");

  // A vector file without a geometry type of points, lines or polygons.
  std::string none = WriteVector("none.shp", GMX_GEOM_NONE, 0, 0, 1, 1);
  err = "";
  ThmLayer probe;
  probe.SetAttrAlias("old", "x");
  EXPECT_FALSE(ThmLayer::ReadData(&probe, none.c_str(), 0, nullptr, nullptr, &err));
  EXPECT_EQ(err, "Non-supported vector type");
  EXPECT_EQ(probe.GetNumAttrAlias(), 0);
  EXPECT_EQ(probe.GetFilePath(), none.c_str());
  EXPECT_FALSE(ThmLayer::ReadData(nullptr, none.c_str(), 0, nullptr, nullptr, &err));
}

TEST_F(Thematic, AttributeTablesFoundAndOpened) {
  std::string shp = dir / "roads.shp";
  ASSERT_NE(ThmLayer::GetVctrDrvr((shp + "?layer=1.tif").c_str()), nullptr);
  EXPECT_EQ(ThmLayer::GetVctrDrvr((dir / "roads.tif").c_str()), nullptr);

  NVXMoniker thm{DFile(shp.c_str())}, attr;
  DString idCol;
  ASSERT_TRUE(ThmLayer::FindAttrFilePath(&thm, &attr, &idCol));
  EXPECT_EQ(attr.GetMoniker(), (dir / "roads.dbf").c_str());
  EXPECT_EQ(idCol, "Ignore_ID_Column");
  EXPECT_FALSE(ThmLayer::FindAttrFilePath(nullptr, &attr, &idCol));
  NVXMoniker tif{DFile((dir / "roads.tif").c_str())};
  EXPECT_FALSE(ThmLayer::FindAttrFilePath(&tif, &attr, &idCol));

  // Inside a container the first attribute-table node below the layer node is taken.
  std::string tree = dir / "db.tree";
  WriteText(tree, "1 /roads\n2 /roads/shape\n128 /roads/table\n128 /roads/table2\n1 /lakes\n");
  NVXMoniker node(DString((tree + "?/roads").c_str()), nullptr);
  NVXMoniker found;
  ASSERT_TRUE(ThmLayer::FindAttrFilePath(&node, &found, nullptr));
  EXPECT_EQ(found.GetMoniker(), (tree + "?/roads/table").c_str());
  NVXMoniker lakes(DString((tree + "?/lakes").c_str()), nullptr);
  EXPECT_FALSE(ThmLayer::FindAttrFilePath(&lakes, &found, nullptr));

  // The table format of a container node comes from the attribute moniker; TXT reads as CSV.
  GMXDrvr* vd = GMXDrvrMngr::Instance()->GetDrvr("FAKEB");
  DString thmFrmt, attrFrmt;
  NVXMoniker text{DFile((dir / "table.txt").c_str())};
  ASSERT_TRUE(ThmLayer::CalcTBXMoniAndFrmtForThmFile(vd, node, thmFrmt, text, attrFrmt));
  EXPECT_EQ(thmFrmt, "TREE");
  EXPECT_EQ(attrFrmt, "CSV");
  NVXMoniker plain{DFile(shp.c_str())};
  ASSERT_TRUE(ThmLayer::CalcTBXMoniAndFrmtForThmFile(vd, plain, thmFrmt, text, attrFrmt));
  EXPECT_EQ(thmFrmt, "SHP");
  EXPECT_EQ(attrFrmt, "DBF");
  EXPECT_EQ(text.GetMoniker(), (dir / "roads.dbf").c_str());
  EXPECT_FALSE(ThmLayer::CalcTBXMoniAndFrmtForThmFile(static_cast<GMXDrvr*>(nullptr), plain, thmFrmt, text, attrFrmt));

  // Opening: a missing table, an unknown driver, and a file that is its own table.
  void* table = nullptr;
  TBXDrvr* td = nullptr;
  DString msg;
  DString frmt = "dbf";
  NVXMoniker absent{DFile((dir / "roads.dbf").c_str())};
  EXPECT_FALSE(ThmLayer::OpenTBXFile(vd, plain, nullptr, "SHP", absent, frmt, nullptr, table, td, &msg));
  EXPECT_EQ(frmt, "DBF");
  ASSERT_NE(td, nullptr);
  EXPECT_EQ(td->GetDriverId(), "TDBF");
  EXPECT_EQ(msg, ("Could not open '" + dir / "roads.dbf" + "' (errorcode: 2, 0, reschedule)").c_str());
  frmt = "XYZ";
  EXPECT_FALSE(ThmLayer::OpenTBXFile(vd, plain, nullptr, "SHP", absent, frmt, "NOPE", table, td, &msg));
  EXPECT_EQ(msg, "Could not find driver with ID 'NOPE' or format ID 'XYZ'");

  void* handle = reinterpret_cast<void*>(0x1234);
  PXLDriver* gdal = PXLDriverMngr::Instance()->GetDriver("GDAL");
  ASSERT_NE(gdal, nullptr);
  frmt = "img";
  table = nullptr;
  ASSERT_TRUE(ThmLayer::OpenTBXFile(gdal, absent, handle, "IMG", absent, frmt, nullptr, table, td, &msg));
  EXPECT_EQ(table, handle);
  EXPECT_EQ(td->GetDriverId(), "GDAL");
}

TEST_F(Thematic, MetadataFromBrowsingNodes) {
  std::string tree = dir / "m.tree";
  WriteText(tree, "1 /scan\n2 /scan/img\n8 /scan/meta1\n8 /scan/meta2\n1 /empty\n8 /md\n");
  NVXDrvr* drvr = NVXDrvrMngr::Instance()->GetDrvr("TREE2");
  ASSERT_NE(drvr, nullptr);
  auto count = reinterpret_cast<int (*)(const char*)>(GetDynLibProc(drvr->GetInstH(), "TREEFIX_Count"));
  ASSERT_NE(count, nullptr);
  int nodes = count("nodes");
  {
    Scene scene(int64_t{0});
    scene.SetImpSpecID(5);
    MetaData* first = scene.AddMetaData((tree + "?/scan").c_str(), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "Metadata 1");
    EXPECT_EQ(first->GetMetaDataPath().GetPath(), (tree + "?/scan/meta1").c_str());
    EXPECT_EQ(first->GetDrvrID(), "TREE2");
    EXPECT_EQ(scene.GetImpSpecID(), 0);
    MetaData* own = scene.AddMetaData((tree + "?/md").c_str(), drvr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetName(), "Metadata 2");
    EXPECT_EQ(own->GetMetaDataPath().GetPath(), (tree + "?/md").c_str());

    scene.SetImpSpecID(5);
    EXPECT_EQ(scene.AddMetaData((tree + "?/empty").c_str(), nullptr), nullptr);
    EXPECT_EQ(scene.AddMetaData((dir / "none.tif").c_str(), nullptr), nullptr);
    EXPECT_EQ(scene.GetImpSpecID(), 5);
    EXPECT_EQ(scene.GetMetaData("Metadata 2", own->GetMetaDataPath()), own);

    // Inside an input folder the stored path carries the folder's variable.
    Wksp* wksp = Wksp::Instance();
    wksp->SetPresent(true);
    int folder = wksp->AddInputFolder((dir.Path() + "/").c_str());
    MetaData entry;
    NVXMoniker md(DString((tree + "?/md").c_str()), nullptr);
    ASSERT_TRUE(entry.SetMetaDataPath(md, folder));
    EXPECT_EQ(entry.GetMetaDataPathDirect().GetPath().Find("{:Wksp.InputFolder."), 0);
    EXPECT_EQ(entry.GetMetaDataPath().GetPath(), (tree + "?/md").c_str());
    NVXMoniker empty(DString((tree + "?/empty").c_str()), nullptr);
    EXPECT_FALSE(entry.SetMetaDataPath(empty, folder));
    EXPECT_EQ(entry.GetMetaDataPath().GetPath(), (tree + "?/md").c_str());
    wksp->SetPresent(false);
  }
  // Every node and search that the walks opened is closed again.
  EXPECT_EQ(count("nodes"), nodes);
  EXPECT_EQ(count("searches"), 0);
}

TEST_F(Thematic, SceneNameFromBrowsingNodes) {
  std::string tree = dir / " slide .tree";
  WriteText(tree, "1 /scan\n8 /scan/meta1\n");
  Scene scene(int64_t{0});
  NVXMoniker node(DString((tree + "?/scan/meta1").c_str()), nullptr);
  scene.SetNameFromMoniker(&node);
  EXPECT_EQ(scene.GetName(), "slide.scan.meta1");
  // Without a browsing driver the text after "?" is the inner name.
  NVXMoniker plain(DString("unknown?inner"), nullptr);
  scene.SetNameFromMoniker(&plain);
  EXPECT_EQ(scene.GetName(), "inner");
}

TEST_F(Thematic, ExportItemExtensionFromTheDriverFormat) {
  struct Case {
    ExportItem::EItemType type;
    const char* driver;
    const char* ext;
  } cases[] = {
      {ExportItem::eTable, "CSV", "csv"},    {ExportItem::eTable, "ODBC", ""},    {ExportItem::eTable, "NOPE", ""},
      {ExportItem::eVector, "SHP", "SHP"},   {ExportItem::eRaster, "TIF", "tif"}, {ExportItem::eWorkspc, "CSV", "vsp"},
      {ExportItem::eRsltPreview, "", "tif"}, {ExportItem::eExpList, "", "xml"},   {ExportItem::eScene, "VPR", ""},
  };
  for (const Case& c : cases) {
    ExportItem item;
    item.SetTypeDriver(c.type, c.driver);
    EXPECT_EQ(item.GetDrvExt(), c.ext) << c.driver;
    EXPECT_EQ(item.GetDriver(), c.driver);
  }
  ExportItem item;
  item.SetTypeDriver(ExportItem::eTable, "CSV");
  item.SetTypeDriver(ExportItem::eTable, "TXT");
  EXPECT_EQ(item.GetDriverOrig(), "CSV");
  EXPECT_EQ(item.GetDrvExt(), "");
}
