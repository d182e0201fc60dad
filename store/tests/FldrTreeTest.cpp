// The folder tree of a workspace read back from a real store.
#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/model/ObjCache.h"
#include "store/workspace/Wksp.h"

#include "store/datastore/tests/ConnectedStore.h"

#include "found/xml/XMLNode.h"

namespace {

class FldrTreeFixture : public ConnectedStore {
protected:
  void Row(int64_t id, int64_t wkspId, const char* parent, const char* name, const char* type, int flag,
           const char* params) {
    std::string sql = "INSERT INTO vyrt_folders (id, workspace_id, parent_id, name, folder_type, control_flag, "
                      "params_xml) VALUES (" +
                      std::to_string(id) + "," + std::to_string(wkspId) + "," + parent + ",'" + name + "'," + type +
                      "," + std::to_string(flag) + ",'" + params + "')";
    Exec(sql);
  }
  static std::string Parent(const ObjCache* cache, int64_t id) {
    Fldr* fldr = cache->GetFldrByObjID(id);
    if (!fldr || !fldr->GetParent()) return "?";
    if (fldr->GetParent() == Wksp::Instance()) return "root";
    return fldr->GetParent()->GetName().GetStr();
  }
};

} // namespace

TEST_F(FldrTreeFixture, ChildrenBeforeParentsRingsAndMissingParents) {
  // Rows come in id order: every child below comes before its parent.
  Row(1, wksp, "9", "child", "'Well'", 3, "<folder_params x_well=\"2\" y_well=\"4\" cmpnd_ID=\"5\" dil_sec_ID=\"6\"/>");
  Row(2, wksp, "77", "lost", "'NoSuchTemplate'", 0, "");
  Row(3, wksp, "4", "ringA", "NULL", 0, "");
  Row(4, wksp, "3", "ringB", "NULL", 0, "");
  Row(5, store->InsertWksp("O", "{o}", 0), "NULL", "elsewhere", "NULL", 0, "");
  Row(9, wksp, "NULL", "parent", "NULL", 1, "");

  ObjCache* cache = StoreConn::Instance()->GetCache();
  Fldr::LoadFldrTree(wksp, nullptr); // no cache: nothing
  EXPECT_EQ(Wksp::Instance()->GetNumChld(), 0);
  Fldr::LoadFldrTree(wksp, cache);

  EXPECT_EQ(Parent(cache, 1), "parent");
  EXPECT_EQ(Parent(cache, 2), "root");
  EXPECT_EQ(Parent(cache, 9), "root");
  EXPECT_EQ(Parent(cache, 3), "ringB"); // the ring is cut where it would close
  EXPECT_EQ(Parent(cache, 4), "root");
  EXPECT_EQ(cache->GetFldrByObjID(5), nullptr);
  EXPECT_EQ(Wksp::Instance()->GetNumChld(), 3);

  Fldr* child = cache->GetFldrByObjID(1);
  ASSERT_NE(child->GetDataTmpl(), nullptr);
  EXPECT_STREQ(child->GetDataTmpl()->GetName().GetStr(), "Well");
  // The flag is taken as stored: the dose values of an inactive well stay.
  EXPECT_EQ(child->GetControlFlag(), Fldr::CF_INACTIVE);
  EXPECT_EQ(child->GetWellX(), 2);
  EXPECT_EQ(child->GetWellY(), 4);
  EXPECT_EQ(child->GetCmpndID(), 5);
  EXPECT_EQ(child->GetDilutionSecID(), 6);
  EXPECT_EQ(child->GetDilutionValIdx(), -1);
  EXPECT_TRUE(cache->GetModFldrs().empty());

  Fldr* lost = cache->GetFldrByObjID(2);
  EXPECT_EQ(lost->GetDataTmpl(), DataSchm::Instance()->FindFrstDataTmpl(VyrStore::eFldr, nullptr));
  XMLNode params;
  ASSERT_TRUE(params.Load(lost->ParamsToXML().GetStr(), nullptr));
  EXPECT_STREQ(params.GetName(), "folder_params");
  EXPECT_EQ(params.GetAttrInt("x_well", 0), -1);
  EXPECT_EQ(cache->GetFldrByObjID(9)->GetControlFlag(), Fldr::CF_POS_CONTROL);
}
