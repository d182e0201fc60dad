// Vector interface: the geometry record, the driver wrapper over fake driver
// modules, and the driver manager.
#include "dataif/gmx/GMXDrvr.h"
#include "dataif/gmx/GMXDrvrMngr.h"

#include "dataif/nvx/NVXMoniker.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "testsupport/MsgCapture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

NVXMoniker Mk(const std::string& text) { return NVXMoniker(DString(text.c_str()), nullptr); }

std::string Fixture(const std::string& name) { return std::string(VYR_GMX_FIXTURE_DIR) + "/" + name + ".so"; }

// A wrapper bound to one fake module, with access to the module's call log.
struct Fake {
  GMXDrvr drv;
  tpfDrvrCreateErrCode result;
  explicit Fake(const char* name) {
    DString message;
    result = drv.Create(DFile(Fixture(name).c_str()), DString(), message);
  }
  std::string Log() {
    auto fn = reinterpret_cast<const char* (*)()>(GetDynLibProc(drv.GetInstH(), "FIX_Log"));
    return fn ? fn() : "";
  }
  void Reset() {
    auto fn = reinterpret_cast<void (*)()>(GetDynLibProc(drv.GetInstH(), "FIX_Reset"));
    if (fn) fn();
  }
};

} // namespace

TEST(GMXGeom, InitZeroesEveryField) {
  GMXGeom geom;
  std::memset(&geom, 0xA5, sizeof(geom));
  InitGMXGeom(&geom);
  EXPECT_EQ(geom.iObjNum, 0);
  EXPECT_EQ(geom.eType, GMX_GEOM_NONE);
  EXPECT_EQ(geom.iNumParts, 0);
  EXPECT_EQ(geom.iNumPoints, 0);
  EXPECT_EQ(geom.piPartStart, nullptr);
  EXPECT_EQ(geom.pdX, nullptr);
  EXPECT_EQ(geom.pdY, nullptr);
  EXPECT_EQ(geom.pdZ, nullptr);
  for (double v : {geom.dMinX, geom.dMinY, geom.dMinZ, geom.dMaxX, geom.dMaxY, geom.dMaxZ}) EXPECT_EQ(v, 0.0);
  InitGMXGeom(nullptr);
}

TEST(GMXDrvr, BindingAndIdentity) {
  Fake noCmpt("gmxNoCmpt");
  EXPECT_EQ(noCmpt.result, eDrvrNotOfInterface);

  Fake fake("gmxFakeB");
  ASSERT_EQ(fake.result, eDrvrCreated);
  EXPECT_STREQ(fake.drv.GetDriverId().GetStr(), "FAKEB");
  EXPECT_STREQ(fake.drv.GetDriverInfo().GetStr(), "FAKEB fake vector driver 1.0");
  EXPECT_EQ(fake.drv.GetFrmtCaps(0, GMX_ACCESS_WRITE), 1u);
  EXPECT_EQ(fake.drv.GetFrmtCaps(1, GMX_ACCESS_READ), 0u);
  EXPECT_TRUE(fake.drv.GetTBXFrmtCaps(0, GMX_ACCESS_READ));
  EXPECT_FALSE(fake.drv.GetTBXFrmtCaps(3, GMX_ACCESS_READ));
  EXPECT_STREQ(fake.drv.GetCmptTBXFormat("shp"), "DBF");
  EXPECT_NE(fake.Log().find("cmpt SHP\n"), std::string::npos);

  // Without a module every operation answers its empty result.
  GMXDrvr none;
  GMXGeom geom;
  InitGMXGeom(&geom);
  EXPECT_EQ(none.WriteGeomObj(nullptr, &geom), -1);
  EXPECT_FALSE(none.ReadGeomObj(nullptr, &geom, 0));
  EXPECT_EQ(none.GetNumGeomObj(nullptr), 0);
  EXPECT_EQ(none.GetCmptTBXFormat("SHP"), nullptr);
  EXPECT_EQ(none.CreateFile("/nowhere/x.shp", GMX_GEOM_POINT, ""), nullptr);
}

TEST(GMXDrvr, CreateWriteReadAndTheNoCacheMarker) {
  vyrtest::TempDir dir;
  std::string d = dir / "d";
  fs::create_directory(d);
  Fake fake("gmxFakeB");
  ASSERT_EQ(fake.result, eDrvrCreated);

  std::string roads = d + "/roads.shp";
  void* h = fake.drv.CreateFile(roads.c_str(), GMX_GEOM_POLYGON, "WKT");
  ASSERT_NE(h, nullptr);
  std::string marker = d + "/info/roads.shp.no_cache";
  ASSERT_TRUE(fs::exists(marker));
  EXPECT_EQ(fs::file_size(marker), 0u);
  EXPECT_EQ(GMXDrvr::NoCacheMarker(roads.c_str()), DString(marker.c_str()));

  EXPECT_EQ(fake.drv.CreateFile((d + "/refuse.shp").c_str(), GMX_GEOM_POINT, ""), nullptr);
  EXPECT_FALSE(fs::exists(d + "/info/refuse.shp.no_cache"));

  // A polygon with one hole: two parts starting at 0 and at the outline's size.
  double x[] = {0, 10, 10, 0, 2, 4, 4}, y[] = {0, 0, 10, 10, 2, 2, 4};
  int parts[] = {0, 4};
  GMXGeom geom;
  InitGMXGeom(&geom);
  geom.iObjNum = 1;
  geom.eType = GMX_GEOM_POLYGON;
  geom.iNumParts = 2;
  geom.iNumPoints = 7;
  geom.piPartStart = parts;
  geom.pdX = x;
  geom.pdY = y;
  EXPECT_EQ(fake.drv.WriteGeomObj(h, &geom), 0);

  EXPECT_EQ(fake.drv.GetNumGeomObj(h), 1);
  EXPECT_EQ(fake.drv.GetGeomType(h), GMX_GEOM_POLYGON);
  double box[4] = {-1, -1, -1, -1};
  fake.drv.GetGeomBBox(h, box);
  EXPECT_EQ(box[0], 0.0);
  EXPECT_EQ(box[3], 10.0);
  fake.Reset();
  fake.drv.GetGeomBBox(h, nullptr); // still asks the driver
  EXPECT_EQ(fake.Log(), "info\n");

  GMXGeom back;
  InitGMXGeom(&back);
  ASSERT_TRUE(fake.drv.ReadGeomObj(h, &back, 0));
  EXPECT_EQ(back.iNumParts, 2);
  EXPECT_EQ(back.piPartStart[1], 4);
  EXPECT_EQ(back.pdY[6], 4.0);
  fake.drv.FreeGeomObj(h, &back);
  EXPECT_EQ(back.pdX, nullptr);
  EXPECT_FALSE(fake.drv.ReadGeomObj(h, &back, 1));
  fake.drv.CloseFile(h);
  fake.drv.CloseFile(nullptr);
}

TEST(GMXDrvr, OpenFileTestsThePathAndPassesTheQuery) {
  vyrtest::TempDir dir;
  Fake fake("gmxFakeB");
  std::string path = dir / "roads.shp";
  vyrtest::WriteFile(path, "FAKEB");
  fake.Reset();

  std::string text = path + "?layer=2";
  void* h = fake.drv.OpenFile(Mk(text), "opt");
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(fake.Log(), "open " + text + " opt\n");

  fake.Reset();
  EXPECT_EQ(fake.drv.OpenFile(Mk((dir / "missing.shp?x")), nullptr), nullptr);
  EXPECT_EQ(fake.Log(), "");

  Fake noOpen("gmxNoOpen");
  ASSERT_EQ(noOpen.result, eDrvrCreated);
  EXPECT_EQ(noOpen.drv.OpenFile(Mk(path), nullptr), nullptr);
}

TEST(GMXDrvr, AnExceptionInTheDriverFailsTheOpenWithOrWithoutGui) {
  vyrtest::TempDir dir;
  Fake fake("gmxFakeB");
  std::string path = dir / "throw.shp";
  vyrtest::WriteFile(path, "FAKEB");
  std::string serious = "GMXDriver::OpenFile: a serious error occured while attempting to access file " + path;
  for (bool gui : {true, false}) {
    Report::SetHasGUI(gui);
    vyrtest::MsgCapture capture;
    EXPECT_EQ(fake.drv.OpenFile(Mk(path), nullptr), nullptr);
    EXPECT_EQ(capture.warnings, gui ? std::vector<std::string>{serious} : std::vector<std::string>{});
    Report::SetHasGUI(false);
  }
}

TEST(GMXDrvr, SpatialDatabaseSequence) {
  Fake fake("gmxFakeB");
  EXPECT_EQ(fake.drv.OpenConn(nullptr), nullptr);
  EXPECT_FALSE(fake.drv.OpenFeatClass(nullptr, "roads", GMX_GEOM_LINE, nullptr, 0, "", 0, 0, 1));
  fake.Reset();
  void* conn = fake.drv.OpenConn("server=db");
  ASSERT_NE(conn, nullptr);
  EXPECT_TRUE(fake.drv.OpenFeatClass(conn, "roads", GMX_GEOM_LINE, nullptr, 0, "", 0, 0, 1));
  GMXGeom geom;
  InitGMXGeom(&geom);
  EXPECT_TRUE(fake.drv.SetWriteFeatGeom(conn, &geom));
  EXPECT_TRUE(fake.drv.SetWriteIntColVal(conn, 0, 7));
  EXPECT_FALSE(fake.drv.SetWriteDoubleColVal(conn, 1, 0.5)); // the module lacks it
  EXPECT_TRUE(fake.drv.SetWriteStringColVal(conn, 2, "main"));
  EXPECT_TRUE(fake.drv.WriteFeature(conn));
  fake.drv.CloseConn(conn);
  fake.drv.CloseConn(nullptr);
  EXPECT_EQ(fake.Log(), "conn server=db\nfeatclass roads 2 0\ngeom 0\nint 0 7\nstr 2 main\nfeature\ncloseconn\n");
}

TEST(GMXDrvrMngr, FindsDriversAndOpensFiles) {
  GMXDrvrMngr* mngr = GMXDrvrMngr::Instance();
  EXPECT_TRUE(GMXDrvrMngr::HasInstance());
  EXPECT_EQ(GMXDrvrMngr::Instance(), mngr);
  DList<DFile> files;
  for (const char* name : {"gmxFakeA", "gmxNoCmpt", "gmxFakeB"}) files.Add(DFile(Fixture(name).c_str()));
  mngr->LoadFromList(files);
  ASSERT_EQ(mngr->GetNumPlugins(), 2);

  EXPECT_STREQ(mngr->GetDrvr("shp", GMX_ACCESS_WRITE)->GetDriverId().GetStr(), "FAKEB");
  EXPECT_STREQ(mngr->GetDrvr("SHP", GMX_ACCESS_READ)->GetDriverId().GetStr(), "FAKEA");
  EXPECT_EQ(mngr->GetDrvr("tif", GMX_ACCESS_READ), nullptr);
  EXPECT_STREQ(mngr->GetDrvr("FAKEB")->GetDriverId().GetStr(), "FAKEB");
  EXPECT_EQ(mngr->GetDrvr("fakeb"), nullptr);
  EXPECT_EQ(mngr->GetDrvr(""), nullptr);

  vyrtest::TempDir dir;
  std::string missing = dir / "none.shp";
  GMXDrvr* driver = nullptr;
  void* handle = nullptr;
  DError error;
  EXPECT_FALSE(mngr->OpenFile(Mk(missing), &driver, &handle, nullptr, &error, nullptr));
  EXPECT_EQ(std::string(error.GetErrorMsg(true).GetStr()), "GMX::OpenFile : File '" + missing + "' not found");
  EXPECT_FALSE(mngr->OpenFile(Mk(missing), &driver, &handle, nullptr, nullptr, nullptr));

  // Only FAKEB opens this file, whatever its extension.
  std::string path = dir / "b.xyz";
  vyrtest::WriteFile(path, "FAKEB");
  EXPECT_FALSE(mngr->OpenFile(Mk(path), &driver, &handle, nullptr, &error, "FAKEA"));
  EXPECT_EQ(std::string(error.GetErrorMsg(true).GetStr()),
            "Can't open '" + path + "' with FAKEA fake vector driver 1.0.");
  EXPECT_STREQ(driver->GetDriverId().GetStr(), "FAKEA");

  ASSERT_TRUE(mngr->OpenFile(Mk(path), &driver, &handle, "o", &error, nullptr));
  EXPECT_STREQ(driver->GetDriverId().GetStr(), "FAKEB");
  EXPECT_NE(handle, nullptr);
  driver->CloseFile(handle);

  std::string nobody = dir / "c.shp";
  vyrtest::WriteFile(nobody, "NOBODY");
  EXPECT_FALSE(mngr->OpenFile(Mk(nobody), &driver, &handle, nullptr, &error, nullptr));
  EXPECT_EQ(std::string(error.GetErrorMsg(true).GetStr()),
            "GMX::OpenFile : Can't open '" + nobody + "'.\nNo valid GMX Driver found.");

  GMXDrvrMngr::DeleteInstance();
  EXPECT_FALSE(GMXDrvrMngr::HasInstance());
}
