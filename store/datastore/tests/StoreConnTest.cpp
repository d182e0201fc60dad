// The store connection's settings and validation, and the authentication
// client against an in-process fake of the service.
#include "store/datastore/AuthClient.h"
#include "store/datastore/AuthService.h"
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreSQL.h"

#include "found/sql/ISqlStmt.h"

#include "found/crypt/DDigest.h"
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The service: user "ann" with password "pw"; everything else is refused.
class FakeService : public IAuthService {
public:
  static inline std::string lastUrl;
  static inline bool deactivated = false;
  explicit FakeService(const char* url) { lastUrl = url; }
  bool RequestAuthentication(const char* user, DString* second, DString* first, DString* error) override {
    if (std::string(user) != "ann") {
      *error = "Login failed: wrong user name or password";
      return false;
    }
    *first = "c1";
    *second = "c2";
    return true;
  }
  bool SubmitAuthentication(const char* user, const char* response, const char* storage,
                            DVectorSafe<AuthClient::AC_Item>* items, AuthClient::Storage_Info* info,
                            DString* error) override {
    if (DString(response) != AuthClient::MakeResponse("pw", "c1", "c2") || std::string(storage) != "Lab") {
      error->Format("Authentication error: %s.\n", "bad response");
      return false;
    }
    (void)user;
    items->Add({"read", 10, "r"});
    items->Add({"create", 11, "c"});
    items->Add({"all", 12, "rcud"});
    items->Add({"none", 13, "x"});
    *info = {"DB", "dbuser", "secret", "MySQL"};
    return true;
  }
  bool GetUserInfo(const char*, bool* mayChange, DString* error) override {
    if (deactivated) {
      *error = "User account is deactivated";
      return false;
    }
    *mayChange = true;
    return true;
  }
  bool GetStorageInfo(const char*, DVectorSafe<DString>* names, DString*) override {
    names->Add("Lab");
    names->Add("Prod");
    return true;
  }
};

IAuthService* MakeFake(const char* url) { return new FakeService(url); }

} // namespace

TEST(AuthClient, AdaptedEndpoints) {
  for (const char* url : {"http://h", "http://h/", "http://h//", "http://h/authentication", "http://h/authentication/api/"})
    EXPECT_STREQ(AuthClient::AdaptURL(url).GetStr(), "http://h/authentication/api") << url;
  EXPECT_STREQ(AuthClient::AdaptURL("http://h/Authentication").GetStr(), "http://h/Authentication/api");
  EXPECT_STREQ(AuthClient::AdaptURL("http://h/myapi").GetStr(), "http://h/myapi");
  EXPECT_STREQ(AuthClient::AdaptURL("").GetStr(), "/authentication/api");
}

TEST(AuthClient, ResponseIsTheDigestOfTheSaltedDigest) {
  DString response = AuthClient::MakeResponse("pw", "c1", "c2");
  EXPECT_STREQ(response.GetStr(), Sha1Hex(Sha1Hex(DString("pwqelmorixc2")) + "vandupc1").GetStr());
  EXPECT_EQ(response.GetLength(), 40);
  EXPECT_STRNE(response.GetStr(), AuthClient::MakeResponse("Pw", "c1", "c2").GetStr());
  EXPECT_STREQ(Sha1Hex(DString("abc")).GetStr(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(AuthClient, LoginRightsAndLogout) {
  AuthClient::SetServiceFactory(MakeFake);
  AuthClient client;
  EXPECT_EQ(client.GetAccessRights(0), 15);
  EXPECT_EQ(client.GetAccessRights(10), 0);
  ASSERT_TRUE(client.Login("ann", "pw", "Lab", "http://h/"));
  EXPECT_EQ(FakeService::lastUrl, "http://h/authentication/api");
  EXPECT_STREQ(client.GetUserName().GetStr(), "ann");
  EXPECT_STREQ(client.GetStorageInfo().sKind.GetStr(), "MySQL");
  EXPECT_EQ(client.GetAccessRights(10), 1);
  EXPECT_EQ(client.GetAccessRights(11), 3);
  EXPECT_EQ(client.GetAccessRights(12), 15);
  EXPECT_EQ(client.GetAccessRights(13), 0);
  EXPECT_EQ(client.GetReadList().GetSize(), 3);
  EXPECT_TRUE(client.CanChngAccessRights());
  EXPECT_FALSE(client.HasFullAccess());

  // A failed login after a good one leaves the client logged out.
  FakeService::deactivated = true;
  EXPECT_FALSE(client.Login("ann", "pw", "Lab", "http://h"));
  FakeService::deactivated = false;
  EXPECT_STREQ(client.GetUserName().GetStr(), "");
  EXPECT_EQ(client.GetReadList().GetSize(), 0);
  EXPECT_FALSE(client.CanChngAccessRights());
  EXPECT_STREQ(client.GetErrorMsg(true).GetStr(), "User account is deactivated");
  EXPECT_FALSE(client.Login("ann", "PW", "Lab", "http://h"));
  EXPECT_STREQ(client.GetErrorMsg(true).GetStr(), "Authentication error: bad response.\n");

  DVectorSafe<DString> names;
  DString error;
  ASSERT_TRUE(client.GetStoreList("ann", "http://h", names, error));
  EXPECT_EQ(names.GetSize(), 2);

  client.LoginSQLLite();
  EXPECT_STREQ(client.GetUserName().GetStr(), GetOSUserName().GetStr());
  EXPECT_STREQ(client.GetStorageInfo().sKind.GetStr(), "SQLite");
  EXPECT_EQ(client.GetAccessRights(99), 15);
  client.Logout();
  EXPECT_EQ(client.GetAccessRights(99), 0);

  AuthClient::SetServiceFactory(nullptr);
}

TEST(StoreConn, SettingsValidationAndReconnect) {
  vyrtest::TempDir dir;
  std::string path = dir / "C.vpj";
  StoreConn* conn = StoreConn::Instance();
  EXPECT_FALSE(conn->SaveUserCnfg("Queries", "q"));
  EXPECT_TRUE(conn->ValidateStore(nullptr, nullptr));
  DString error;
  ASSERT_TRUE(conn->ConnectStoreSQLite(path.c_str(), error, false));
  EXPECT_STREQ(conn->GetAuth()->GetUserName().GetStr(), GetOSUserName().GetStr());
  EXPECT_TRUE(conn->IsStoreIdle());
  ASSERT_TRUE(conn->SaveUserCnfg("Queries", "q"));
  EXPECT_STREQ(conn->LoadUserCnfg("Queries", "").GetStr(), "q");
  EXPECT_STREQ(conn->GetOutRootDir(), "");
  conn->SetOutRootDir("/out");
  EXPECT_STREQ(conn->GetOutRootDir(), "/out");
  EXPECT_TRUE(conn->CommitStore());

  // A store in error: rolled back, its text handed out and cleared.
  conn->GetStore()->SaveUserInfo("me", "x", "uncommitted");
  static_cast<StoreSQL*>(conn->GetStore())->GetStmt()->SetErrorMsg("ORA-03113: end-of-file on communication channel");
  DString text;
  bool lost = false;
  EXPECT_FALSE(conn->ValidateStore(&text, &lost));
  EXPECT_TRUE(lost);
  EXPECT_TRUE(conn->ValidateStore(&text, &lost));
  DString value("none");
  conn->GetStore()->LoadUserInfo("me", "x", &value);
  EXPECT_STREQ(value.GetStr(), "none");

  // Connecting again commits the old store first.
  conn->SaveUserCnfg("Queries", "q3");
  ASSERT_TRUE(conn->ConnectStoreSQLite(path.c_str(), error, false));
  EXPECT_STREQ(conn->LoadUserCnfg("Queries", "").GetStr(), "q3");
  EXPECT_STREQ(conn->GetOutRootDir(), "/out");

  // A file that cannot be opened.
  EXPECT_FALSE(conn->ConnectStoreSQLite((dir / "missing/x.vpj").c_str(), error, false));
  EXPECT_FALSE(conn->ConnectionExists());
  EXPECT_STREQ(conn->GetAuth()->GetUserName().GetStr(), "");
  EXPECT_FALSE(error.IsEmpty());
  StoreConn::DeleteInstance();
  EXPECT_FALSE(StoreConn::HasInstance());
}
