// The layer container: adding with geocoding checks, removing, ordering, the
// scene geometry from the layers, access set-up, sharing and no data.
#include "LayerTestSupport.h"

#include "kernel/layer/PXLChnl.h"
#include "testsupport/MsgCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using layertest::SetGeo;
using layertest::TestChnl;
using layertest::TestCntnr;

namespace {

// A container of n layers from /data/<letter>.tif, each noting its deletion.
class Filled : public ::testing::Test {
protected:
  void Fill(int n) {
    deleted.assign(n, false);
    for (int i = 0; i < n; ++i) {
      auto* layer = new TestChnl(&cntnr);
      layer->Source(("/data/" + std::string(1, char('a' + i)) + ".tif").c_str(), 0);
      layer->pDeleted = &deleted[i];
      cntnr.AddChnl(layer, true, "");
    }
  }
  std::string Names() const {
    std::string out;
    for (int i = 0; i < cntnr.GetNumChnl(); ++i) {
      out += cntnr.GetChnl(i)->GetFileInfo().GetName().GetStr();
      out += "@" + std::to_string(cntnr.GetChnl(i)->GetCntnrIndx()) + " ";
    }
    return out;
  }
  std::deque<bool> deleted; // outlives the container, whose layers write into it
  TestCntnr cntnr;
};

} // namespace

TEST_F(Filled, RemovingByListKeepsTheOrderOfTheRest) {
  Fill(5);
  DVector<int> indices;
  for (int i : {2, 0, 2, 9}) indices.Add(i);
  cntnr.RmvChnl(indices, false);
  EXPECT_EQ(cntnr.GetNumChnl(), 3);
  EXPECT_EQ(Names(), "b.tif@0 d.tif@1 e.tif@2 ");
  EXPECT_EQ(std::vector<bool>(deleted.begin(), deleted.end()), (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(Filled, RemovingOneSwappingAndFinding) {
  Fill(4);
  Chnl* c = cntnr.GetChnl(2);
  cntnr.RmvChnl(1, true);
  EXPECT_TRUE(deleted[1]);
  EXPECT_EQ(Names(), "a.tif@0 c.tif@1 d.tif@2 ");
  cntnr.SwapChnl(0, 2);
  EXPECT_EQ(Names(), "d.tif@0 c.tif@1 a.tif@2 ");
  EXPECT_EQ(cntnr.IsChnl("/data/c.tif", 0), c);
  EXPECT_EQ(cntnr.IsChnl("/data/C.tif", 0), nullptr);
  EXPECT_EQ(cntnr.IsChnl("/data/c.tif", 1), nullptr);
}

TEST_F(Filled, OutsideTheListIsTheDefaultLayer) {
  Fill(2);
  Chnl* dflt = ChnlCntnr::GetDfltChnl();
  ASSERT_NE(dflt, nullptr);
  EXPECT_TRUE(dflt->IsDfltChnl());
  EXPECT_EQ(cntnr.GetChnl(-1), dflt);
  EXPECT_EQ(cntnr.GetChnl(2), dflt);
  EXPECT_TRUE(ChnlCntnr::IsDfltChnl(cntnr.GetChnl(7)));
  EXPECT_FALSE(ChnlCntnr::IsDfltChnl(cntnr.GetChnl(0)));
  int seen = 0;
  ChnlCntnr::Itr itr(&cntnr);
  for (itr.Frst(); itr.Cont(); itr.Next()) EXPECT_EQ(itr->GetCntnrIndx(), seen++);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(*itr, dflt);
  itr.Last();
  EXPECT_EQ(itr.Crnt(), cntnr.GetChnl(1));
}

TEST_F(Filled, ResetAndDestructionReleaseTheLayers) {
  Fill(2);
  cntnr.DsblAutoFit(true);
  cntnr.DsblGeoCode();
  SetGeo(cntnr, 5, 5, 2, 10, 10);
  cntnr.Reset();
  EXPECT_TRUE(deleted[0] && deleted[1]);
  EXPECT_EQ(cntnr.GetNumChnl(), 0);
  EXPECT_FALSE(cntnr.IsInit());
  EXPECT_EQ(cntnr.GetSizeX(), 0);
  EXPECT_EQ(cntnr.GetGeoRes(), 1.0);
  EXPECT_FALSE(cntnr.IsDsblAutoFit());
  EXPECT_FALSE(cntnr.IsDsblGeoCode());

  bool gone = false;
  auto* layer = new TestChnl;
  layer->pDeleted = &gone;
  layer->AddRef(); // a second holder keeps it
  {
    TestCntnr local;
    local.AddChnl(layer, true, "");
    EXPECT_EQ(layer->GetNumRef(), 2);
  }
  EXPECT_FALSE(gone);
  EXPECT_EQ(layer->GetCntnr(), nullptr);
  layer->Release();
  EXPECT_TRUE(gone);
}

TEST(ChnlCntnr, AddingTakesFixedGeocodingAndFitsTheRest) {
  TestCntnr cntnr;
  EXPECT_EQ(cntnr.AddChnl(nullptr, false, "x"), nullptr);
  auto* geo = new TestChnl(&cntnr);
  SetGeo(*geo, 100, 200, 2, 50, 40);
  ASSERT_EQ(cntnr.AddChnl(geo, false, "Red"), geo);
  EXPECT_EQ(cntnr.GetGeoLLX(), 100.0);
  EXPECT_EQ(cntnr.GetGeoRes(), 2.0);
  EXPECT_EQ(cntnr.GetSizeX(), 50);
  EXPECT_FALSE(cntnr.HasFixGeoCode()) << "the container's geometry is taken, not fixed";
  EXPECT_EQ(geo->GetNumRef(), 1);
  EXPECT_EQ(geo->iCloses, 1) << "the file stays closed until access begins";
  EXPECT_EQ(geo->GetCntnr(), &cntnr);

  auto* plain = new TestChnl(&cntnr);
  plain->SetSize(25, 20);
  ASSERT_EQ(cntnr.AddChnl(plain, false, "Green"), plain);
  EXPECT_EQ(plain->GetGeoRes(), 4.0) << "fitted to the scene's extent";
  EXPECT_EQ(plain->GetGeoLLY(), 200.0);
  EXPECT_EQ(plain->GetCntnrIndx(), 1);
}

TEST(ChnlCntnr, GeocodingConflictAsksUnlessSilent) {
  TestCntnr cntnr;
  SetGeo(cntnr, 100, 200, 1, 10, 10, "UTM 32");
  vyrtest::MsgCapture capture;
  capture.answerDefault = false;
  capture.answer = false;

  bool deleted = false;
  auto* refused = new TestChnl(&cntnr);
  refused->pDeleted = &deleted;
  SetGeo(*refused, 100, 200, 1, 10, 10, "UTM 33");
  EXPECT_EQ(cntnr.AddChnl(refused, false, "Blue"), nullptr);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(cntnr.GetNumChnl(), 0);
  EXPECT_EQ(cntnr.GetErrorMsg(), "Geocoding UTM 33\nof layer Blue\ndiffers to scene geocoding UTM 32");
  EXPECT_TRUE(capture.Has("differs to scene geocoding UTM 32\nDo you still want to continue?"));

  capture.answer = true;
  auto* accepted = new TestChnl(&cntnr);
  SetGeo(*accepted, 100, 200, 1, 10, 10, "UTM 33");
  EXPECT_EQ(cntnr.AddChnl(accepted, false, "Blue"), accepted);

  cntnr.ClearError();
  capture.Clear();
  cntnr.SetSilentMode(true);
  auto* silent = new TestChnl(&cntnr);
  SetGeo(*silent, 100, 200, 1, 10, 10, "UTM 34 %s");
  EXPECT_EQ(cntnr.AddChnl(silent, false, "Nir"), silent);
  EXPECT_FALSE(cntnr.IsError());
  EXPECT_TRUE(capture.All().empty()) << "silent mode asks nothing";
}

TEST(ChnlCntnr, SceneGeometryCoversTheGeocodedLayers) {
  TestCntnr cntnr;
  auto* unfixed = new TestChnl(&cntnr);
  unfixed->SetSize(30, 25);
  unfixed->SetGeo(0, 0, 1);
  auto* coarse = new TestChnl(&cntnr);
  SetGeo(*coarse, 0, 5, 2, 10, 10);
  auto* fine = new TestChnl(&cntnr);
  SetGeo(*fine, 10, 5, 1, 20, 20);
  for (Chnl* layer : {static_cast<Chnl*>(unfixed), static_cast<Chnl*>(coarse), static_cast<Chnl*>(fine)})
    cntnr.AddChnl(layer, true, "");

  cntnr.DsblAutoFit(true);
  cntnr.SlctMaxSize();
  EXPECT_EQ(cntnr.GetSizeX(), 0) << "auto-fit disabled changes nothing";
  EXPECT_EQ(coarse->GetScnSX(), 0);

  cntnr.DsblAutoFit(false);
  cntnr.SlctMaxSize();
  EXPECT_EQ(cntnr.GetGeoLLX(), 0.0);
  EXPECT_EQ(cntnr.GetGeoLLY(), 5.0);
  EXPECT_EQ(cntnr.GetGeoRes(), 1.0);
  EXPECT_EQ(cntnr.GetSizeX(), 30);
  EXPECT_EQ(cntnr.GetSizeY(), 20);
  EXPECT_EQ(coarse->GetZoom(), 0.5);
  EXPECT_EQ(fine->GetOffX(), 10.0);
  EXPECT_EQ(fine->GetScnSX(), 30);
  EXPECT_EQ(unfixed->GetGeoRes(), 1.0) << "fitted to the scene";
  EXPECT_FALSE(unfixed->HasFixGeoCode());
  EXPECT_FALSE(cntnr.UpdtChnlMap()) << "every mapping is simple";
  coarse->SetGeoOff(1, 5);
  EXPECT_TRUE(cntnr.UpdtChnlMap()) << "half a layer pixel off";
  EXPECT_EQ(cntnr.GetMaxGeoRes(), 1.0);
}

TEST_F(Filled, SortingIsOnePass) {
  Fill(3);
  // Data sources b, c, a at positions 0, 1, 2.
  for (int i = 0; i < 3; ++i)
    static_cast<TestChnl*>(cntnr.GetChnl(i))->Source(i == 0 ? "/d/b.tif" : i == 1 ? "/d/c.tif" : "/d/a.tif", 0);
  DVector<int> indices;
  for (int i : {0, 1, 2}) indices.Add(i);
  cntnr.SortSlctChnl(indices);
  EXPECT_EQ(Names(), "a.tif@0 c.tif@1 b.tif@2 ");
}

TEST(ChnlCntnr, AccessSetUp) {
  TestCntnr cntnr;
  EXPECT_TRUE(cntnr.InitAccess()) << "nothing to prepare";
  auto* good = new TestChnl(&cntnr);
  auto* bad = new TestChnl(&cntnr);
  auto* last = new TestChnl(&cntnr);
  bad->bInitOk = false;
  for (Chnl* layer : {static_cast<Chnl*>(good), static_cast<Chnl*>(bad), static_cast<Chnl*>(last)})
    cntnr.AddChnl(layer, true, "");
  EXPECT_FALSE(cntnr.InitAccess()) << "a scene without width";
  EXPECT_EQ(good->iInits, 0);

  cntnr.SetSize(8, 8);
  EXPECT_FALSE(cntnr.InitAccess());
  EXPECT_EQ(good->iInits, 1);
  EXPECT_EQ(bad->iEnds, 1) << "a failed layer ends its access";
  EXPECT_EQ(last->iInits, 1) << "the rest is still prepared";
  EXPECT_EQ(good->iEnds, 0);
  EXPECT_EQ(last->GetScnSX(), 8);

  EXPECT_TRUE(cntnr.InitAccess(good));
  EXPECT_FALSE(cntnr.InitAccess(bad));
  EXPECT_EQ(bad->iEnds, 2);
  cntnr.EndAccess();
  EXPECT_EQ(good->iEnds, 1);
}

TEST(ChnlCntnr, BytesPerPixel) {
  TestCntnr cntnr;
  const VMITypes::PXLDataType types[] = {VMITypes::PXL_DT_UINT8, VMITypes::PXL_DT_INT16, VMITypes::PXL_DT_FLOAT32,
                                         VMITypes::PXL_DT_NONE};
  for (auto type : types) {
    auto* layer = new TestChnl(&cntnr);
    layer->eType = type;
    cntnr.AddChnl(layer, true, "");
  }
  cntnr.SetSize(64, 32);
  EXPECT_EQ(cntnr.GetBytePerPxl(), 7);
  EXPECT_EQ(cntnr.GetKByte(), 14);
}

TEST(ChnlCntnr, NoDataCombinesByApplyType) {
  TestCntnr cntnr;
  auto* first = new TestChnl(&cntnr);
  first->fnNoData = [](int x, int) { return x == 0; };
  auto* second = new TestChnl(&cntnr);
  second->fnNoData = [](int x, int) { return x == 1; };
  auto* unset = new TestChnl(&cntnr);
  unset->fnNoData = [](int, int) { return true; };
  for (Chnl* layer : {static_cast<Chnl*>(first), static_cast<Chnl*>(second), static_cast<Chnl*>(unset)})
    cntnr.AddChnl(layer, true, "");
  EXPECT_FALSE(cntnr.IsNoDataValSet());
  EXPECT_FALSE(cntnr.HasNoDataVal(MapPos(0, 0))) << "no layer has a no-data value";

  first->SetNoDataVal(NoDataInfo(0.0));
  first->GetNoDataVal().SetApplyType(NoDataInfo::eApplyAndNot);
  cntnr.UpdtNoDataSetFlag();
  EXPECT_TRUE(cntnr.IsNoDataValSet());
  EXPECT_FALSE(cntnr.HasNoDataVal(MapPos(0, 0))) << "'and not' on the first layer inverts it";
  EXPECT_TRUE(cntnr.HasNoDataVal(MapPos(1, 0)));

  const struct {
    NoDataInfo::EApplyType first, second;
    bool at0, at1, at2;
  } cases[] = {
      {NoDataInfo::eApplyOr, NoDataInfo::eApplyOr, true, true, false},
      {NoDataInfo::eApplyOr, NoDataInfo::eApplyAnd, false, false, false},
      {NoDataInfo::eApplyAnd, NoDataInfo::eApplyOrNot, true, false, true},
      {NoDataInfo::eApplyOrNot, NoDataInfo::eApplyAndNot, false, false, true},
  };
  for (const auto& c : cases) {
    first->GetNoDataVal().SetApplyType(c.first);
    second->SetNoDataVal(NoDataInfo(0.0));
    second->GetNoDataVal().SetApplyType(c.second);
    EXPECT_EQ(cntnr.HasNoDataVal(MapPos(0, 0)), c.at0) << c.first << c.second;
    EXPECT_EQ(cntnr.HasNoDataVal(MapPos(1, 0)), c.at1) << c.first << c.second;
    EXPECT_EQ(cntnr.HasNoDataVal(MapPos(2, 0)), c.at2) << c.first << c.second;
  }
}

TEST(ChnlCntnr, GlobalNoDataNeedsEqualSettings) {
  TestCntnr cntnr;
  EXPECT_FALSE(cntnr.GetGlblNoDataInfo().IsSet()) << "the default layer's";
  for (int i = 0; i < 2; ++i) cntnr.AddChnl(new TestChnl(&cntnr), true, "");
  NoDataInfo none;
  none.SetVal(5.0, NoDataInfo::eApplyNone);
  cntnr.SetGlblNoDataInfo(none);
  EXPECT_FALSE(cntnr.IsNoDataValSet());
  EXPECT_FALSE(cntnr.GetGlblNoDataInfo().IsSet());
  EXPECT_EQ(cntnr.GetGlblNoDataInfo().GetVal(), 0.0) << "an unset value, not the layers'";

  NoDataInfo orInfo(7.0);
  cntnr.SetGlblNoDataInfo(orInfo);
  EXPECT_TRUE(cntnr.IsNoDataValSet());
  EXPECT_TRUE(cntnr.GetGlblNoDataInfo() == orInfo);

  cntnr.GetChnl(1)->SetNoDataVal(NoDataInfo(8.0));
  EXPECT_FALSE(cntnr.GetGlblNoDataInfo().IsSet());
}

TEST(ChnlCntnr, EqualLayersOfAnotherMapAreFoundForReuse) {
  TestCntnr first, second;
  for (TestCntnr* c : {&first, &second}) SetGeo(*c, 0, 0, 1, 20, 20);
  auto make = [](TestCntnr& c, const char* path, int band) {
    auto* layer = new TestChnl(&c);
    layer->Source(path, band);
    SetGeo(*layer, 0, 0, 1, 20, 20);
    c.AddChnl(layer, true, "");
    c.UpdtChnlMap(layer);
    return layer;
  };
  TestChnl* shared = make(first, "/data/scene.tif", 0);
  TestChnl* mine = make(second, "/data/scene.tif", 0);
  TestChnl* otherBand = make(second, "/data/scene.tif", 1);
  EXPECT_EQ(second.FindReuseChnl(mine), shared);
  EXPECT_EQ(second.FindReuseChnl(otherBand), nullptr);
  EXPECT_EQ(second.FindReuseChnl(nullptr), nullptr);

  mine->SetNoDataVal(NoDataInfo(3.0));
  EXPECT_EQ(second.FindReuseChnl(mine), nullptr) << "other no-data value";
  mine->SetNoDataVal(NoDataInfo());
  mine->SetTempChnl(true);
  EXPECT_EQ(second.FindReuseChnl(mine), nullptr) << "temporary layers are not shared";
  mine->SetTempChnl(false);
  shared->SetTempChnl(true);
  EXPECT_EQ(second.FindReuseChnl(mine), nullptr);
}

TEST_F(Filled, TemporaryLayersAreCounted) {
  Fill(3);
  EXPECT_FALSE(cntnr.HasTempChnls());
  cntnr.GetChnl(1)->SetTempChnl(true);
  EXPECT_TRUE(cntnr.HasTempChnls());
  EXPECT_EQ(cntnr.GetNumPermChnl(), 2);
}

namespace {
// A raster layer of the real raster layer class with its data in reach at once.
class ReadyPXLChnl : public PXLChnl {
public:
  explicit ReadyPXLChnl(ChnlCntnr* cntnr) : PXLChnl(cntnr, nullptr, eRstrChnl) {}
  int InitSteps() override { return 1; }
  bool InitAccess() override { return true; }
  void EndAccess() override {}
  bool* pDeleted = nullptr;
  ~ReadyPXLChnl() override {
    if (pDeleted) *pDeleted = true;
  }
};
} // namespace

TEST(ChnlCntnr, ReusedLayersAreReadThroughIndirectLayers) {
  TestCntnr first, second;
  auto make = [](TestCntnr& c, double x, bool* deleted = nullptr) {
    SetGeo(c, 0, 0, 1, 20, 20);
    auto* layer = new ReadyPXLChnl(&c);
    NVXMoniker file(DString("/data/scene.tif"), nullptr);
    layer->SetFile(&file);
    layer->SetFileIndx(0);
    layer->pDeleted = deleted;
    SetGeo(*layer, x, 0, 1, 20, 20);
    c.AddChnl(layer, true, "");
    return layer;
  };
  ReadyPXLChnl* shared = make(first, 0);
  bool replaced = false;
  make(second, 0, &replaced);
  Chnl* kept = make(second, 3);
  ASSERT_TRUE(first.InitAccess());
  ASSERT_TRUE(second.InitAccess());

  EXPECT_TRUE(replaced) << "the equal layer gave its place to a reader";
  Chnl* reader = second.GetChnl(0);
  EXPECT_TRUE(reader->IsIndirect());
  EXPECT_EQ(reader->GetChnlIndirect(), shared);
  EXPECT_EQ(reader->GetCntnrIndx(), 0);
  EXPECT_EQ(reader->GetCntnr(), &second);
  EXPECT_EQ(reader->GetNumRef(), 1);
  EXPECT_EQ(reader->GetScnSX(), 20);
  EXPECT_EQ(shared->GetNumRef(), 2);
  EXPECT_EQ(second.GetChnl(1), kept) << "another origin is another layer";
  EXPECT_FALSE(first.GetChnl(0)->IsIndirect());

  second.Reset();
  EXPECT_EQ(shared->GetNumRef(), 1);
}
