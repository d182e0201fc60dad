// Image, thematic and metadata layers written to and read from every store
// back end, under the import specification of their scene.
#include "store/datastore/tests/StoreBackend.h"

#include "store/model/ImgLayer.h"
#include "store/model/MetaData.h"
#include "store/model/Project.h"
#include "store/model/ThmLayer.h"

#include <gtest/gtest.h>

#include <string>

using storetest::Rows_t;

namespace {

class LayerStmt : public storetest::StoreSuite {
protected:
  void SetUp() override {
    StoreSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("INSERT INTO vyrt_import_specs (id) VALUES (7)");
    scene.SetImpSpecID(7);
  }
  // A fresh scene of the same import specification with the loaded layers.
  Project* Reload() {
    loaded = std::make_unique<Project>(static_cast<const DataTmpl*>(nullptr));
    loaded->SetImpSpecID(7);
    DVector<Scene*> scenes;
    scenes.Add(loaded.get());
    EXPECT_TRUE(Store()->LoadImgLayers(&scenes)) << Error();
    EXPECT_TRUE(Store()->LoadThmLayers(&scenes)) << Error();
    EXPECT_TRUE(Store()->LoadMetaDatas(&scenes)) << Error();
    return loaded.get();
  }
  template <class T> std::vector<T*> Children(Project* prjct) {
    std::vector<T*> found;
    for (int i = 0; i < prjct->GetNumChld(); ++i)
      if (auto* child = dynamic_cast<T*>(prjct->GetChld(i))) found.push_back(child);
    return found;
  }
  ThmLayer* AddThm(const char* name, int aliases) {
    auto* layer = static_cast<ThmLayer*>(scene.AddChld(new ThmLayer(name)));
    layer->SetFilePathDirect((std::string("/in/") + name + ".shp").c_str());
    for (int i = 0; i < aliases; ++i)
      layer->SetAttrAlias(("col" + std::to_string(i)).c_str(), ("alias" + std::to_string(i)).c_str());
    return layer;
  }

  Project scene{static_cast<const DataTmpl*>(nullptr)};
  std::unique_ptr<Project> loaded;
};

} // namespace

TEST_P(LayerStmt, ImageLayersRoundTripWithCutTexts) {
  auto* layer = static_cast<ImgLayer*>(scene.AddChld(new ImgLayer(std::string(1200, 'a').c_str())));
  layer->SetFilePathDirect("/in/a.tif");
  layer->SetDrvrID(DString(std::string(30, 'd').c_str()));
  layer->SetChnlIndx(2);
  layer->SetPXLDataType(5);
  layer->SetScanMagn(40.0);
  layer->SetFitted(true);
  layer->SetNoDataInfo(NoDataInfo(-1.5));
  layer->ChngGeoInfo().SetGeoOff(10.0, 20.0);
  layer->ChngGeoInfo().SetSliceCount(3);
  auto* second = static_cast<ImgLayer*>(scene.AddChld(new ImgLayer("b")));
  second->SetFilePathDirect("/in/b.tif");
  DVector<ImgLayer*> layers;
  layers.Add(layer);
  layers.Add(second);
  ASSERT_TRUE(Store()->InsertImgLayers(&layers)) << Error();
  EXPECT_EQ(Value("SELECT COUNT(*), MAX(LENGTH(alias)), MAX(LENGTH(driver_id)) FROM vyrt_img_layers WHERE "
                  "import_spec_id = 7"),
            "2|999|15");

  // Stored without slice and frame resolutions: one slice, one frame of resolution 1.
  Exec("UPDATE vyrt_geoinfos SET slice_res = NULL, frame_res = NULL, frame_no = NULL WHERE id = (SELECT geo_info_id "
       "FROM vyrt_img_layers WHERE alias = 'b')");
  Project* back = Reload();
  auto imgs = Children<ImgLayer>(back);
  ASSERT_EQ(imgs.size(), 2u);
  EXPECT_EQ(imgs[0]->GetName().GetLength(), 999);
  EXPECT_STREQ(imgs[0]->GetFilePathDirect().GetStr(), "/in/a.tif");
  EXPECT_EQ(imgs[0]->GetDrvrID().GetLength(), 15);
  EXPECT_EQ(imgs[0]->GetChnlIndx(), 2);
  EXPECT_EQ(imgs[0]->GetPXLDataType(), 5);
  EXPECT_DOUBLE_EQ(imgs[0]->GetScanMagn(), 40.0);
  EXPECT_TRUE(imgs[0]->GetFitted());
  EXPECT_EQ(imgs[0]->GetNoDataInfo().GetApplyType(), NoDataInfo::eApplyOr);
  EXPECT_DOUBLE_EQ(imgs[0]->GetNoDataInfo().GetVal(), -1.5);
  EXPECT_DOUBLE_EQ(imgs[0]->GetGeoInfo().GetGeoLLX(), 10.0);
  EXPECT_EQ(imgs[0]->GetGeoInfo().GetSliceCount(), 3);
  EXPECT_STREQ(imgs[1]->GetName().GetStr(), "b");
  EXPECT_FALSE(imgs[1]->GetFitted());
  EXPECT_DOUBLE_EQ(imgs[1]->GetGeoInfo().GetGeoResSlice(), 1.0);
  EXPECT_EQ(imgs[1]->GetGeoInfo().GetFrameCount(), 1);

  // No scenes, or a scene without an import specification: nothing, and true.
  EXPECT_TRUE(Store()->LoadImgLayers(nullptr));
  Project bare(static_cast<const DataTmpl*>(nullptr));
  DVector<Scene*> scenes;
  scenes.Add(&bare);
  EXPECT_TRUE(Store()->LoadImgLayers(&scenes));
  EXPECT_EQ(bare.GetNumChld(), 0);
}

TEST_P(LayerStmt, ThematicLayersWriteAliasesOfTheirOwnLayer) {
  ThmLayer* first = AddThm("T1", 3);
  first->SetAttrAlias(std::string(40, 'c').c_str(), std::string(40, 'a').c_str());
  first->SetAttrFilePathDirect("/in/T1.dbf");
  first->SetIdColLabel("ID");
  first->SetGeomType(ThmLayer::eGeomPolygon);
  first->SetDiagNghbEnbl(true);
  ThmLayer* second = AddThm("T2", 0);
  DVector<ThmLayer*> layers;
  layers.Add(first);
  layers.Add(second);
  ASSERT_TRUE(Store()->InsertThmLayers(&layers)) << Error();
  ASSERT_GT(first->GetObjID(), 0);
  EXPECT_GT(second->GetObjID(), first->GetObjID());
  EXPECT_EQ(Rows("SELECT thm_layer_id, LENGTH(attr), LENGTH(alias) FROM vyrt_attr_aliases ORDER BY attr"),
            (Rows_t{Id(first->GetObjID()) + "|29|29", Id(first->GetObjID()) + "|4|6", Id(first->GetObjID()) + "|4|6",
                    Id(first->GetObjID()) + "|4|6"}));
  // The second layer has an attribute file row with an empty path.
  EXPECT_EQ(Value("SELECT f.filepath FROM vyrt_thm_layers l, vyrt_extrn_files f WHERE f.id = l.attr_file_id AND "
                  "l.id = " +
                  Id(second->GetObjID())),
            "");

  Project* back = Reload();
  auto thms = Children<ThmLayer>(back);
  ASSERT_EQ(thms.size(), 2u);
  EXPECT_EQ(thms[0]->GetObjID(), first->GetObjID());
  EXPECT_EQ(thms[0]->GetNumAttrAlias(), 4);
  EXPECT_STREQ(thms[0]->GetAttrAlias("col1").GetStr(), "alias1");
  EXPECT_STREQ(thms[0]->GetAttrFilePathDirect().GetStr(), "/in/T1.dbf");
  EXPECT_STREQ(thms[0]->GetIdColLabel().GetStr(), "ID");
  EXPECT_EQ(thms[0]->GetGeomType(), ThmLayer::eGeomPolygon);
  EXPECT_TRUE(thms[0]->GetDiagNghbEnbl());
  EXPECT_STREQ(thms[1]->GetAttrFilePathDirect().GetStr(), "");
  EXPECT_EQ(thms[1]->GetNumAttrAlias(), 0);
}

TEST_P(LayerStmt, UpdatedAliasesReplaceTheStoredOnes) {
  ThmLayer* first = AddThm("T1", 3);
  ThmLayer* second = AddThm("T2", 2);
  DVector<ThmLayer*> layers;
  layers.Add(first);
  layers.Add(second);
  ASSERT_TRUE(Store()->InsertThmLayers(&layers)) << Error();

  // The first layer now has two other aliases, the second none at all.
  first->ClearAttrAlias();
  first->SetAttrAlias("x", "X");
  first->SetAttrAlias("y", "Y");
  second->ClearAttrAlias();
  ASSERT_TRUE(Store()->UpdateAttrAliases(&layers)) << Error();
  EXPECT_EQ(Rows("SELECT thm_layer_id, attr, alias FROM vyrt_attr_aliases ORDER BY attr"),
            (Rows_t{Id(first->GetObjID()) + "|x|X", Id(first->GetObjID()) + "|y|Y"}));

  // No layers: nothing changes.
  DVector<ThmLayer*> none;
  EXPECT_TRUE(Store()->UpdateAttrAliases(&none));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM vyrt_attr_aliases"), "2");
}

TEST_P(LayerStmt, MetadataConversionsStoredWholeAndLoadedLazily) {
  const std::string longText(5000, 'z');
  auto* shortMeta = static_cast<MetaData*>(scene.AddChld(new MetaData(nullptr)));
  shortMeta->SetName("M1");
  shortMeta->SetMetaDataPath(DDataPath("/in/m1.xml", "XML"));
  shortMeta->SetMetaDataCnvrt("0123456789");
  auto* longMeta = static_cast<MetaData*>(scene.AddChld(new MetaData(nullptr)));
  longMeta->SetName("M2");
  longMeta->SetMetaDataCnvrt(longText.c_str());
  DVector<MetaData*> metas;
  metas.Add(shortMeta);
  metas.Add(longMeta);
  ASSERT_TRUE(Store()->InsertMetaDatas(&metas)) << Error();
  ASSERT_GT(shortMeta->GetObjID(), 0);
  EXPECT_EQ(Rows("SELECT alias, driver_id, LENGTH(conversion) FROM vyrt_md_layers ORDER BY id"),
            (Rows_t{"M1|XML|10", "M2||5000"}));

  Project* back = Reload();
  auto loadedMetas = Children<MetaData>(back);
  ASSERT_EQ(loadedMetas.size(), 2u);
  EXPECT_STREQ(loadedMetas[0]->GetMetaDataPathDirect().GetPath().GetStr(), "/in/m1.xml");
  EXPECT_STREQ(loadedMetas[0]->GetDrvrID().GetStr(), "XML");
  EXPECT_STREQ(loadedMetas[0]->GetMetaDataCnvrt().GetStr(), "0123456789");
  EXPECT_EQ(std::string(loadedMetas[1]->GetMetaDataCnvrt().GetStr()), longText);

  // A row deleted meanwhile: the marker never reaches the reader.
  Project* again = Reload();
  Exec("DELETE FROM vyrt_md_layers WHERE alias = 'M2'");
  EXPECT_STREQ(Children<MetaData>(again)[1]->GetMetaDataCnvrt().GetStr(), "");
}

// A failing load statement fails the load; a scene keeps what it had.
TEST_P(LayerStmt, FailingLoadStatementsAreReported) {
  struct Case {
    const char* table;
    bool (StoreSQL::*load)(const DVector<Scene*>*);
  };
  const Case cases[] = {{"vyrt_img_layers", &StoreSQL::LoadImgLayers},
                        {"vyrt_thm_layers", &StoreSQL::LoadThmLayers},
                        {"vyrt_attr_aliases", &StoreSQL::LoadThmLayers},
                        {"vyrt_md_layers", &StoreSQL::LoadMetaDatas}};
  DVector<ThmLayer*> thms;
  thms.Add(AddThm("T", 1));
  ASSERT_TRUE(Store()->InsertThmLayers(&thms)) << Error();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Project target(static_cast<const DataTmpl*>(nullptr));
    target.SetImpSpecID(7);
    DVector<Scene*> scenes;
    scenes.Add(&target);
    Exec(std::string("ALTER TABLE ") + c.table + " RENAME TO vyrt_moved");
    EXPECT_FALSE((Store()->*c.load)(&scenes));
    EXPECT_FALSE(Error().empty());
    Exec(std::string("ALTER TABLE vyrt_moved RENAME TO ") + c.table);
  }
}

STORE_SUITE_BACKENDS(LayerStmt);
