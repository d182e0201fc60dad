// The layer base: reference counting, copies, shared attribute tables, scene
// records, display names and the section reads of 3D scenes.
#include "LayerTestSupport.h"

#include "dataif/tbx/CnvrTbl.h"
#include "store/model/DataSchm.h"
#include "store/model/ImgLayer.h"
#include "store/model/Project.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using layertest::TestChnl;
using layertest::TestCntnr;

TEST(Chnl, NewLayerDefaults) {
  TestChnl layer;
  EXPECT_EQ(layer.GetFileIndx(), -1);
  EXPECT_EQ(layer.GetCntnrIndx(), -1);
  EXPECT_EQ(layer.GetVyrStoreType(), VyrStore::eNoType);
  EXPECT_EQ(layer.GetNumRef(), 0);
  EXPECT_FALSE(layer.IsIndirect());
  EXPECT_TRUE(layer.IsRstrChnl());
  EXPECT_EQ(layer.GetLayer(), nullptr);
  EXPECT_EQ(layer.GetWkspLayer(), nullptr);
  EXPECT_EQ(layer.GetPhysclFileNameGUI(nullptr), "");
  TestChnl vctr(nullptr, Chnl::eVctrChnl), dflt(nullptr, Chnl::eDfltChnl);
  EXPECT_TRUE(vctr.IsVctrChnl());
  EXPECT_FALSE(vctr.IsRstrChnl());
  EXPECT_TRUE(dflt.IsRstrChnl());
  EXPECT_TRUE(dflt.IsDfltChnl());
}

TEST(Chnl, SecondReleaseDeletesAndLeavesTheCache) {
  bool deleted = false;
  auto* layer = new TestChnl;
  layer->pDeleted = &deleted;
  layer->AddRef();
  layer->AddRef();
  EXPECT_EQ(Chnl::vChnlCache.Find(layer), Chnl::vChnlCache.GetSize() - 1);
  layer->Release();
  EXPECT_FALSE(deleted);
  EXPECT_EQ(layer->GetNumRef(), 1);
  EXPECT_GE(Chnl::vChnlCache.Find(layer), 0);
  layer->Release();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(Chnl::vChnlCache.Find(layer), -1);
}

TEST(Chnl, IndirectSourceIsCountedByEveryHolder) {
  bool deleted = false;
  auto* source = new TestChnl;
  source->pDeleted = &deleted;
  source->Source("/data/scene.tif", 2);
  source->SetTempChnl(true);
  {
    TestChnl reader;
    reader.SetChnlIndirect(source);
    EXPECT_TRUE(reader.IsIndirect());
    EXPECT_EQ(reader.GetFileIndx(), 2);
    EXPECT_TRUE(reader.IsTempChnl());
    EXPECT_EQ(reader.GetFileInfo().GetMoniker(), "/data/scene.tif");
    {
      TestChnl copy(reader);
      EXPECT_EQ(source->GetNumRef(), 2) << "the copy holds its own reference";
    }
    EXPECT_FALSE(deleted);
    EXPECT_EQ(source->GetNumRef(), 1);
  }
  EXPECT_TRUE(deleted) << "the last reader frees the source once";
}

TEST(Chnl, CopiesShareTheTableAndFreeItOnce) {
  auto* table = new CnvrTbl;
  {
    TestChnl layer(nullptr, Chnl::eRstrChnl, table);
    {
      TestChnl copy(layer);
      EXPECT_EQ(copy.GetCnvrTbl(), table);
      EXPECT_EQ(Chnl::mapCnvrTblCache.FindValue(table), 2);
    }
    EXPECT_EQ(Chnl::mapCnvrTblCache.FindValue(table), 1);
    EXPECT_EQ(layer.GetCnvrTbl(), table);
  }
  EXPECT_FALSE(Chnl::mapCnvrTblCache.Contains(table));
}

TEST(Chnl, EqualAttributeTablesAreShared) {
  NVXMoniker file(DString("/data/attr.csv"), nullptr);
  auto* first = new CnvrTbl(&file, "CSV", "ID");
  auto* second = new CnvrTbl(&file, "CSV", "ID");
  auto* other = new CnvrTbl(&file, "CSV", "Code");
  // The first layer's table counts as loaded.
  Chnl::mapCnvrTblCache[first] = 1;
  auto* a = new TestChnl(nullptr, Chnl::eRstrChnl, first);
  auto* b = new TestChnl(nullptr, Chnl::eRstrChnl, second);
  auto* c = new TestChnl(nullptr, Chnl::eRstrChnl, other);
  EXPECT_TRUE(b->LoadAttr(nullptr, nullptr, 0, false));
  EXPECT_EQ(b->GetCnvrTbl(), first);
  EXPECT_EQ(Chnl::mapCnvrTblCache.FindValue(first), 2);
  // Another id column is another table; loading it without a driver fails.
  EXPECT_FALSE(c->LoadAttr(nullptr, nullptr, 0, false));
  EXPECT_EQ(c->GetCnvrTbl(), other);
  delete b;
  EXPECT_EQ(Chnl::mapCnvrTblCache.FindValue(first), 1);
  delete a;
  EXPECT_FALSE(Chnl::mapCnvrTblCache.Contains(first));
  delete c;
  EXPECT_TRUE(Chnl::mapCnvrTblCache.empty());

  TestChnl none;
  EXPECT_FALSE(none.LoadAttr(nullptr, nullptr, 0, false)) << "no table to load";
}

TEST(Chnl, DisplayNamesUseAsManyFoldersAsNeeded) {
  TestCntnr cntnr;
  auto add = [&](const char* path, int band, bool temp = false) {
    auto* layer = new TestChnl(&cntnr);
    layer->Source(path, band);
    layer->SetTempChnl(temp);
    return cntnr.AddChnl(layer, true, "");
  };
  Chnl* x = add("/a/x/img.tif", 0);
  Chnl* y = add("/a/y/img.tif", 0);
  Chnl* p = add("/a/x/p.tif", 0);
  Chnl* q = add("/a/x/q.tif", 0);
  Chnl* band = add("/a/x/q.tif", -1);
  Chnl* t1 = add("/tmp/t1.tif", 0, true);
  Chnl* t2 = add("/tmp/t2.tif", 0, true);
  EXPECT_EQ(x->GetPhysclFileNameGUI(&cntnr), "x/img.tif [1]");
  EXPECT_EQ(y->GetPhysclFileNameGUI(&cntnr), "y/img.tif [1]");
  EXPECT_EQ(p->GetPhysclFileNameGUI(&cntnr), "p.tif [1]");
  EXPECT_EQ(q->GetPhysclFileNameGUI(&cntnr), "q.tif [1]");
  EXPECT_EQ(band->GetPhysclFileNameGUI(&cntnr), "q.tif");
  EXPECT_EQ(t1->GetPhysclFileNameGUI(&cntnr), "Temporary Channel 1");
  EXPECT_EQ(t2->GetPhysclFileNameGUI(&cntnr), "Temporary Channel 2");
  EXPECT_EQ(t2->GetDfltChnlName(), "Layer 7");

  // Names that no folder level tells apart stop at the root.
  TestCntnr same;
  auto* r1 = new TestChnl(&same);
  r1->Source("/img.tif", 0);
  auto* r2 = new TestChnl(&same);
  r2->Source("//img.tif", 0);
  same.AddChnl(r1, true, "");
  same.AddChnl(r2, true, "");
  EXPECT_EQ(r1->GetPhysclFileNameGUI(&same), "img.tif [1]");
}

TEST(Chnl, FindLayerComparesTheFileNameOfOneRecord) {
  DataTmpl tmpl(nullptr);
  tmpl.SetType(VyrStore::eImgLayer);
  Project project;
  auto* first = new ImgLayer("Layer 1", &tmpl);
  first->SetFilePathDirect("/data/Scene.TIF");
  first->SetChnlIndx(0);
  auto* second = new ImgLayer("Layer 2", &tmpl);
  second->SetFilePathDirect("/data/scene.tif");
  second->SetChnlIndx(1);
  project.AddChld(first, true);
  project.AddChld(second, true);

  EXPECT_EQ(Chnl::FindLayer(&project, nullptr, "/elsewhere/scene.tif", 0, 0, true), first) << "case is ignored";
  EXPECT_EQ(Chnl::FindLayer(&project, nullptr, "/data/scene.tif", 1, 1, true), second);
  EXPECT_EQ(Chnl::FindLayer(&project, nullptr, "/data/scene.tif", 0, 1, true), nullptr) << "band differs";
  EXPECT_EQ(Chnl::FindLayer(&project, nullptr, "/data/other.tif", 0, 0, true), nullptr);
  EXPECT_EQ(Chnl::FindLayer(&project, nullptr, "/data/scene.tif", 0, 0, false), nullptr) << "no thematic records";

  // A temporary layer before it has no record: the layer at index 1 is record 0.
  TestCntnr cntnr;
  auto* temp = new TestChnl(&cntnr);
  temp->Source("/tmp/t.tif", 0);
  temp->SetTempChnl(true);
  auto* perm = new TestChnl(&cntnr);
  perm->Source("/data/scene.tif", 0);
  cntnr.AddChnl(temp, true, "");
  cntnr.AddChnl(perm, true, "");
  EXPECT_EQ(Chnl::FindLayer(&project, &cntnr, "/data/scene.tif", 1, 0, true), first);
}

TEST(Chnl, WithoutMapNothingIsSynchronised) {
  TestCntnr cntnr;
  auto* layer = new TestChnl(&cntnr);
  layer->SetGeo(5, 5, 2);
  layer->SetVyrStoreType(VyrStore::eImgLayer);
  cntnr.AddChnl(layer, true, "");
  EXPECT_EQ(layer->GetLayer(), nullptr);
  EXPECT_EQ(layer->GetWkspLayer(), nullptr);
  layer->SyncWithLayer();
  EXPECT_EQ(layer->GetGeoRes(), 2.0);
  EXPECT_EQ(layer->GetScnSX(), 0) << "the mapping was not recomputed";
}

TEST(Chnl, SectionsOfA3DScene) {
  // Scene: 4 columns, 3 slices of 2 rows; the value of a pixel is 10 y + x.
  TestCntnr cntnr;
  cntnr.SetGeo(0, 0, 1);
  cntnr.SetSize(4, 6);
  cntnr.SetSliceCount(3);
  auto* layer = new TestChnl(&cntnr);
  layer->fnValue = [](int x, int y) { return 10 * y + x; };
  cntnr.AddChnl(layer, true, "");

  // The slice plane is a plain block read.
  std::vector<uint8_t> plane(4);
  ASSERT_TRUE(layer->RsmplScnBlock3D(0, 2, 2, 2, plane.data(), 2, 2, 0));
  EXPECT_EQ(plane, (std::vector<uint8_t>{20, 21, 30, 31}));

  // The x-z section through row 1 of the slices: one scene row per slice, the
  // highest slice (the top band) first.
  std::vector<uint8_t> xz(4 * 3);
  ASSERT_TRUE(layer->RsmplScnBlock3D(0, 3, 4, 3, xz.data(), 4, 3, 1));
  EXPECT_EQ(xz, (std::vector<uint8_t>{10, 11, 12, 13, 30, 31, 32, 33, 50, 51, 52, 53}));

  // Thematic layers read line by line with 8-byte values.
  layer->bThem = true;
  std::vector<int64_t> them(4 * 3);
  ASSERT_TRUE(layer->RsmplScnBlock3D(0, 3, 4, 3, them.data(), 4, 3, 1));
  EXPECT_EQ(them, (std::vector<int64_t>{10, 11, 12, 13, 30, 31, 32, 33, 50, 51, 52, 53}));

  // In the y-z plane each row comes out in reversed order of the column read.
  std::vector<int64_t> yz(2 * 3);
  ASSERT_TRUE(layer->RsmplScnBlock3D(0, 0, 2, 3, yz.data(), 2, 3, 2));
  EXPECT_EQ(yz, (std::vector<int64_t>{10, 0, 30, 20, 50, 40}));

  layer->bReadOk = false;
  EXPECT_FALSE(layer->RsmplScnBlock3D(0, 3, 4, 3, them.data(), 4, 3, 1));
  TestChnl loose;
  EXPECT_FALSE(loose.RsmplScnBlock3D(0, 0, 1, 1, them.data(), 1, 1, 0)) << "no container";
}
