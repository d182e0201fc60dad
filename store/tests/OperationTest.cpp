// Operation records: rights, the one current operation and its lock, the row
// with the digest of its XML, and the XML form.
#include "store/model/Operation.h"

#include "store/datastore/AuthClient.h"
#include "store/datastore/AuthService.h"

#include "store/datastore/tests/ConnectedStore.h"

#include "found/crypt/DDigest.h"
#include "found/xml/XMLNode.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The service logs "ann" in with one access-control group per single right
// (21 read, 22 create, 24 update, 28 delete).
class RightsService : public IAuthService {
public:
  bool RequestAuthentication(const char*, DString* second, DString* first, DString*) override {
    *first = "a";
    *second = "b";
    return true;
  }
  bool SubmitAuthentication(const char*, const char*, const char*, DVectorSafe<AuthClient::AC_Item>* items,
                            AuthClient::Storage_Info* info, DString*) override {
    items->Add({"read", 21, "r"});
    items->Add({"create", 22, "c"});
    items->Add({"update", 24, "u"});
    items->Add({"delete", 28, "d"});
    *info = {"DB", "u", "p", "SQLite"};
    return true;
  }
  bool GetUserInfo(const char*, bool* mayChange, DString*) override {
    *mayChange = false;
    return true;
  }
  bool GetStorageInfo(const char*, DVectorSafe<DString>*, DString*) override { return true; }
};

IAuthService* MakeRightsService(const char*) { return new RightsService; }

class OperationFixture : public ConnectedStore {
protected:
  void TearDown() override {
    AuthClient::SetServiceFactory(nullptr);
    ConnectedStore::TearDown();
  }
  void LogInWithSingleRights() {
    AuthClient::SetServiceFactory(MakeRightsService);
    ASSERT_TRUE(StoreConn::Instance()->GetAuth()->Login("ann", "pw", "Lab", "http://h"));
  }
};

} // namespace

TEST_F(OperationFixture, RightsOfEveryType) {
  for (int type = 0; type <= 27; ++type) {
    EXPECT_TRUE(Operation::IsAllowed(static_cast<Operation::EOperType>(type), 0)) << type;
    EXPECT_NE(Operation::GetTypeString(static_cast<Operation::EOperType>(type)), nullptr);
  }
  for (int type : {-1, 28}) {
    EXPECT_FALSE(Operation::IsAllowed(static_cast<Operation::EOperType>(type), 0)) << type;
    EXPECT_EQ(Operation::GetTypeString(static_cast<Operation::EOperType>(type)), nullptr);
  }

  LogInWithSingleRights();
  // Per type: allowed with the read, create, update and delete group.
  struct {
    Operation::EOperType type;
    const char* text;
    bool read, create, update, del;
  } cases[] = {
      {Operation::eCreate, "Create", false, true, false, false},
      {Operation::eEdit, "Edit", false, false, true, false},
      {Operation::eStitch, "Stitch", false, false, true, false},
      {Operation::eRollBack, "Roll Back", false, false, true, true},
      {Operation::eDeleteRun, "Delete Run", false, false, false, true},
      {Operation::eUpdateJob, "Update Job", true, true, true, true},
      {Operation::eImportMetadata, "Import Metadata", false, false, true, false},
      {Operation::eCreateRlst, "Create Ruleset", false, true, false, false},
      {Operation::eEditRlst, "Edit Ruleset", false, false, true, false},
      {Operation::eUpdatingDetails, "Updating Details", false, false, true, false},
      {Operation::eDeleteRlst, "Delete Ruleset", false, false, false, true},
      {Operation::eDeleteRlstVers, "Delete Ruleset Versions", false, false, false, true},
      {Operation::eCreateFldr, "Create Folder", false, true, false, false},
      {Operation::eCopyWksp, "Copy Workspace", false, true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(Operation::GetTypeString(c.type), c.text);
    EXPECT_EQ(Operation::IsAllowed(c.type, 21), c.read) << c.text;
    EXPECT_EQ(Operation::IsAllowed(c.type, 22), c.create) << c.text;
    EXPECT_EQ(Operation::IsAllowed(c.type, 24), c.update) << c.text;
    EXPECT_EQ(Operation::IsAllowed(c.type, 28), c.del) << c.text;
    EXPECT_TRUE(Operation::IsAllowed(c.type, 0)) << c.text;
  }

  DString err;
  EXPECT_EQ(Operation::Create(Operation::eDeleteRun, wksp, 24, err), nullptr);
  EXPECT_STREQ(err.GetStr(), "You do not have sufficient rights to execute operation 'Delete Run'.");
  EXPECT_EQ(Operation::GetCurr(), nullptr);
}

TEST_F(OperationFixture, OneOperationAtATimeWithItsRowAndDigest) {
  DString err;
  Operation* oper = Operation::Create(Operation::eAnalyze, err);
  ASSERT_NE(oper, nullptr) << err.GetStr();
  EXPECT_EQ(Operation::GetCurr(), oper);
  ASSERT_GT(oper->GetObjID(), 0);
  EXPECT_EQ(Operation::GetCurrID(), oper->GetObjID());
  EXPECT_EQ(Operation::GetCurrWkspOperID(), oper->GetObjID());
  XMLNode* node = oper->ToXMLNode();
  const DString hash = Sha1Hex(node->Save());
  delete node;
  EXPECT_EQ(hash.GetLength(), 40);
  EXPECT_EQ(Rows("SELECT id, workspace_id, user_name, oper_type, hash_value, date_time IS NOT NULL FROM vyrt_operations"),
            std::vector<std::string>{std::to_string(oper->GetObjID()) + "|" + std::to_string(wksp) + "|" +
                                     oper->GetUserNameA().GetStr() + "|Analyze|" + hash.GetStr() + "|1"});

  // The same thread is refused at once; no commit runs meanwhile.
  EXPECT_EQ(Operation::Create(Operation::eEdit, wksp, 0, err), nullptr);
  EXPECT_STREQ(err.GetStr(), "Cannot execute operation 'Edit' - another operation is in progress.");
  EXPECT_FALSE(Operation::SafeCommit());

  // Another thread may neither close it nor open one before it is closed.
  std::atomic<bool> closedElsewhere{true};
  std::atomic<Operation*> second{nullptr};
  std::thread([&] { closedElsewhere = oper->Close(); }).join();
  EXPECT_FALSE(closedElsewhere);
  EXPECT_EQ(Operation::GetCurr(), oper);
  std::thread waiter([&] {
    DString e;
    second = Operation::Create(Operation::eEdit, wksp, 0, e);
    if (second) second.load()->Close();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(second.load(), nullptr);
  EXPECT_TRUE(oper->Close());
  waiter.join();
  EXPECT_NE(second.load(), nullptr);
  EXPECT_EQ(Operation::GetCurr(), nullptr);
  EXPECT_EQ(Rows("SELECT oper_type FROM vyrt_operations ORDER BY id"),
            (std::vector<std::string>{"Analyze", "Edit"}));
  EXPECT_TRUE(Operation::SafeCommit());

  // An operation on another workspace has no id for the open one; a rule-set
  // operation on no workspace stores none.
  Operation* onOther = Operation::Create(Operation::eCreateRlst, 0, 0, err);
  ASSERT_NE(onOther, nullptr) << err.GetStr();
  Wksp::Instance()->SetWkspID(wksp + 1);
  EXPECT_GT(Operation::GetCurrID(), 0);
  EXPECT_EQ(Operation::GetCurrWkspOperID(), 0);
  EXPECT_TRUE(onOther->Close());
  EXPECT_EQ(Rows("SELECT workspace_id IS NULL FROM vyrt_operations WHERE oper_type = 'Create Ruleset'"),
            std::vector<std::string>{"1"});
}

TEST_F(OperationFixture, FailedRowAndNoStore) {
  ASSERT_TRUE(store->GetStmt()->Execute("DROP TABLE vyrt_operations"));
  DString err;
  EXPECT_EQ(Operation::Create(Operation::eEdit, err), nullptr);
  EXPECT_FALSE(err.IsEmpty());
  EXPECT_EQ(Operation::GetCurr(), nullptr);
  // The lock was released: the store's error makes the commit roll back.
  EXPECT_FALSE(Operation::SafeCommit());

  StoreConn::Instance()->Disconnect(true);
  Operation* oper = Operation::Create(Operation::eEdit, err);
  ASSERT_NE(oper, nullptr);
  EXPECT_EQ(oper->GetObjID(), 0);
  EXPECT_TRUE(oper->Close());
  EXPECT_EQ(Operation::GetCurr(), nullptr);
}

TEST(OperationXml, TypeUserAndA64BitTime) {
  XMLNode holder("holder");
  XMLNode* elem = holder.AddChld("operation");
  elem->AddAttr("type", 2);
  elem->AddAttr("time", 4102444800LL);
  elem->AddAttr("user", "ann");
  Operation read(Operation::eCreate, 7);
  read.FromXMLNode(&holder);
  EXPECT_EQ(read.GetType(), Operation::eAnalyze);
  EXPECT_EQ(read.GetTime(), 4102444800LL);
  EXPECT_STREQ(read.GetUserNameA().GetStr(), "ann");
  EXPECT_EQ(read.GetWkspID(), 7);

  XMLNode* written = read.ToXMLNode();
  EXPECT_STREQ(written->Save().GetStr(), elem->Save().GetStr());
  Operation again(Operation::eCreate, 0);
  again.FromXMLNode(written);
  delete written;
  EXPECT_EQ(again.GetTime(), 4102444800LL);
  EXPECT_EQ(again.GetType(), Operation::eAnalyze);

  XMLNode bare("operation");
  again.FromXMLNode(&bare);
  EXPECT_EQ(static_cast<int>(again.GetType()), -1);
  EXPECT_EQ(again.GetTime(), 0);
  EXPECT_STREQ(again.GetUserNameA().GetStr(), "");
}
