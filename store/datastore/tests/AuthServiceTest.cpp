// The SOAP client of the authentication service against a scripted HTTP server
// on 127.0.0.1: the requests it posts, how it reads the result arrays, its
// messages and its transport limits.
#include "store/datastore/AuthClient.h"
#include "store/datastore/StoreConn.h"
#include "store/datastore/VyrAuthClient.h"

#include "found/cnfg/DAppData.h"
#include "found/cnfg/DSysCnfg.h"

#include "testsupport/FakeServer.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace {

using vyrtest::FakeServer;
using Items = std::vector<std::optional<std::string>>; // nullopt: a nil item

std::string Strings(const Items& items, const char* tag = "return", int declared = -1) {
  std::string xml = "<" + std::string(tag) + " xsi:type=\"enc:Array\" enc:arrayType=\"xsd:string[" +
                    std::to_string(declared < 0 ? items.size() : declared) + "]\">";
  for (const auto& item : items) xml += item ? "<item xsi:type=\"xsd:string\">" + *item + "</item>" : "<item xsi:nil=\"true\"/>";
  return xml + "</" + tag + ">";
}

std::string Rows(const std::vector<Items>& rows) {
  std::string xml = "<return xsi:type=\"enc:Array\" enc:arrayType=\"xsd:string[][" + std::to_string(rows.size()) + "]\">";
  for (const auto& row : rows) xml += Strings(row, "item");
  return xml + "</return>";
}

std::string Envelope(const std::string& operation, const std::string& result) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\""
         " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
         " xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:n1=\"urn:ActionWebService\"><env:Body>"
         "<n1:" + operation + "Response env:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" + result +
         "</n1:" + operation + "Response></env:Body></env:Envelope>";
}

std::string Fault(const std::string& text) {
  return "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>"
         "<env:Fault><faultcode>env:Server</faultcode><faultstring>" + text +
         "</faultstring></env:Fault></env:Body></env:Envelope>";
}

// Answers each operation (told by its SOAP action) with its canned result.
class Service {
public:
  std::map<std::string, std::string> results;
  FakeServer server{FakeServer::Http{}, [this](const std::string& request) {
                      for (const auto& [operation, result] : results)
                        if (request.find("SOAPAction: \"/authentication/api/" + operation + "\"") != std::string::npos)
                          return FakeServer::HttpReply(result.rfind("<?xml", 0) == 0 ? result : Envelope(operation, result));
                      return FakeServer::HttpReply(Fault("unknown"), 500);
                    }};
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(server.Port()) + "/authentication/api"; }
  std::string Last() {
    auto all = server.Received();
    return all.empty() ? std::string() : all.back();
  }
};

// A system configuration of the test's own that sets the service time-out.
class TimeoutSetting {
public:
  explicit TimeoutSetting(int seconds)
      : file("authtimeout", "<Lumigrafix><Authentication><key name=\"timeout\" integer=\"" + std::to_string(seconds) +
                                "\"></key></Authentication></Lumigrafix>") {
    DAppData::SetSysCnfgFileName(file.name.c_str());
    DCnfg::Reload();
  }
  ~TimeoutSetting() { DCnfg::Reload(); }

private:
  vyrtest::ConfigFile file;
};

} // namespace

TEST(VyrAuthClient, RequestAuthenticationPostsItsActionAndElement) {
  Service service;
  service.results["RequestAuthentication"] = Strings({"c1", "c2"});
  VyrAuthClient client(service.Url().c_str());
  DString first, second, error;
  ASSERT_TRUE(client.RequestAuthentication("ann", &second, &first, &error)) << error.GetStr();
  EXPECT_STREQ(first.GetStr(), "c1");
  EXPECT_STREQ(second.GetStr(), "c2");
  std::string request = service.Last();
  EXPECT_EQ(request.rfind("POST /authentication/api HTTP/1.", 0), 0u) << request;
  EXPECT_NE(request.find("SOAPAction: \"/authentication/api/RequestAuthentication\""), std::string::npos);
  EXPECT_NE(request.find("Content-Type: text/xml; charset=utf-8"), std::string::npos);
  EXPECT_NE(request.find("xmlns:auth=\"urn:ActionWebService\""), std::string::npos);
  EXPECT_NE(request.find("<auth:RequestAuthentication"), std::string::npos);
  EXPECT_NE(request.find("<param0>ann</param0>"), std::string::npos) << request;
  EXPECT_EQ(request.find("xsi:type"), std::string::npos);

  // An empty user name still goes out as an empty element.
  ASSERT_TRUE(client.RequestAuthentication("", &second, &first, &error));
  request = service.Last();
  EXPECT_TRUE(request.find("<param0></param0>") != std::string::npos || request.find("<param0/>") != std::string::npos)
      << request;
}

TEST(VyrAuthClient, RequestAuthenticationAnswers) {
  struct Case {
    std::string result;
    bool ok;
    const char* error;
  };
  const std::string tail = "): RequestAuthentication: incorrect return value";
  const std::vector<Case> cases = {
      {Strings({"ERROR", ""}), false, "Login failed: wrong user name or password"},
      {Strings({"Error", std::nullopt}), false, "Login failed: wrong user name or password"},
      {Strings({"error", "Account locked"}), false, "Login failed: Account locked"},
      // Texts from the server are never format strings.
      {Strings({"error", "%s%n%d"}), false, "Login failed: %s%n%d"},
      {Strings({"c1"}), false, nullptr},
      // The declared length promises two items; only one came.
      {Strings({"c1"}, "return", 2), false, nullptr},
      {"", false, nullptr},
      {Strings({"a", "b", "c"}, "return", 1), true, nullptr},
  };
  Service service;
  for (const Case& c : cases) {
    service.results["RequestAuthentication"] = c.result;
    VyrAuthClient client(service.Url().c_str());
    DString first("f"), second("s"), error;
    EXPECT_EQ(client.RequestAuthentication("ann", &second, &first, &error), c.ok) << c.result;
    std::string expected = c.error ? c.error
                                   : c.ok ? "" : "Error connecting to authentication server (" + service.Url() + tail;
    EXPECT_EQ(std::string(error.GetStr()), expected) << c.result;
  }
}

TEST(VyrAuthClient, GetUserInfoAnswers) {
  struct Case {
    Items items;
    bool ok;
    bool fullAccess;
    std::string error;
  };
  Service service;
  const std::string prefix = "Error connecting to authentication server (" + service.Url() + "): ";
  const std::vector<Case> cases = {
      {{"ok", "1"}, true, false, ""},
      {{"ok", "1", "0"}, true, false, ""},
      {{"ok", "1", "2"}, true, true, ""},
      {{"ok", "0"}, false, false, "User account is deactivated"},
      {{"ok", "active"}, false, false, "User account is deactivated"},
      {{"ok", std::nullopt, "1"}, false, false, "User account is deactivated"},
      {{"ERROR", "no such user"}, false, false, prefix + "no such user"},
      {{"ok"}, false, false, prefix + "GetUserInfo: incorrect return value"},
  };
  for (const Case& c : cases) {
    service.results["GetUserInfo"] = Strings(c.items);
    VyrAuthClient client(service.Url().c_str());
    bool fullAccess = true;
    DString error;
    EXPECT_EQ(client.GetUserInfo("ann", &fullAccess, &error), c.ok) << c.error;
    EXPECT_EQ(fullAccess, c.fullAccess) << c.error;
    EXPECT_EQ(std::string(error.GetStr()), c.error);
  }
}

TEST(VyrAuthClient, GetStorageInfoAppendsTheNames) {
  Service service;
  VyrAuthClient client(service.Url().c_str());
  DVectorSafe<DString> names;
  names.Add("kept");
  DString error;
  service.results["GetStorageInfo"] = Strings({});
  ASSERT_TRUE(client.GetStorageInfo("ann", &names, &error));
  EXPECT_EQ(names.GetSize(), 1);
  service.results["GetStorageInfo"] = Strings({"Lab", std::nullopt, "Prod"});
  ASSERT_TRUE(client.GetStorageInfo("ann", &names, &error));
  ASSERT_EQ(names.GetSize(), 4);
  EXPECT_STREQ(names[1].GetStr(), "Lab");
  EXPECT_STREQ(names[2].GetStr(), "");
  EXPECT_STREQ(names[3].GetStr(), "Prod");
  service.results["GetStorageInfo"] = Strings({"error"});
  EXPECT_FALSE(client.GetStorageInfo("ann", &names, &error));
  EXPECT_EQ(std::string(error.GetStr()), "Error connecting to authentication server (" + service.Url() + "): ");
  EXPECT_EQ(names.GetSize(), 4);
}

TEST(VyrAuthClient, SubmitAuthenticationRows) {
  Service service;
  service.results["SubmitAuthentication2"] = Rows({{"7", "n", "rw"}, {"-1", "x", "db", "user"}});
  VyrAuthClient client(service.Url().c_str());
  DVectorSafe<AuthClient::AC_Item> items;
  AuthClient::Storage_Info info;
  DString error;
  ASSERT_TRUE(client.SubmitAuthentication("ann", "digest", "Lab", &items, &info, &error)) << error.GetStr();
  ASSERT_EQ(items.GetSize(), 1);
  EXPECT_STREQ(items[0].sName.GetStr(), "n");
  EXPECT_EQ(items[0].iId, 7);
  EXPECT_STREQ(items[0].sRights.GetStr(), "rw");
  EXPECT_STREQ(info.sDatabase.GetStr(), "db");
  EXPECT_STREQ(info.sDbUser.GetStr(), "user");
  EXPECT_STREQ(info.sDbPassword.GetStr(), "");
  EXPECT_STREQ(info.sKind.GetStr(), "");
  std::string request = service.Last();
  EXPECT_NE(request.find("SOAPAction: \"/authentication/api/SubmitAuthentication2\""), std::string::npos);
  EXPECT_NE(request.find("<auth:SubmitAuthentication2"), std::string::npos);
  EXPECT_NE(request.find("<param0>ann</param0><param1>digest</param1><param2>Lab</param2>"), std::string::npos)
      << request;

  // Short and two-item rows are skipped; "-1 " is an entry, not the storage;
  // a later storage row wins; an error row ends the call keeping what came before.
  service.results["SubmitAuthentication2"] =
      Rows({{"1"}, {"8", "two"}, {"-1 ", "blank", "r"}, {"-1", "", "db2", "u2", "s3cret", "MySQL"},
            {"ERROR", "storage %s refused"}, {"9", "late", "r"}});
  items.RmvAll();
  EXPECT_FALSE(client.SubmitAuthentication("ann", "digest", "Lab", &items, &info, &error));
  EXPECT_STREQ(error.GetStr(), "Authentication error: storage %s refused.\n");
  ASSERT_EQ(items.GetSize(), 1);
  EXPECT_EQ(items[0].iId, -1);
  EXPECT_STREQ(items[0].sName.GetStr(), "blank");
  EXPECT_STREQ(info.sDatabase.GetStr(), "db2");
  EXPECT_STREQ(info.sDbPassword.GetStr(), "s3cret");
  EXPECT_STREQ(info.sKind.GetStr(), "MySQL");

  // An answer without rows fills nothing.
  service.results["SubmitAuthentication2"] = "<return xsi:type=\"enc:Array\" enc:arrayType=\"xsd:string[][0]\"/>";
  items.RmvAll();
  EXPECT_TRUE(client.SubmitAuthentication("ann", "digest", "Lab", &items, &info, &error));
  EXPECT_EQ(items.GetSize(), 0);
}

TEST(VyrAuthClient, TransportFailures) {
  const std::string url = "http://127.0.0.1:" + std::to_string(FakeServer::UnusedPort()) + "/authentication/api";
  VyrAuthClient client(url.c_str());
  DString first, second, error;
  EXPECT_FALSE(client.RequestAuthentication("ann", &second, &first, &error));
  std::string text = error.GetStr();
  EXPECT_EQ(text.rfind("Error connecting to authentication server " + url, 0), 0u) << text;
  EXPECT_NE(text.find("\nMake sure the authentication server is runnning.\n(RequestAuthentication. "), std::string::npos);
  EXPECT_EQ(text.back(), ')');
  EXPECT_FALSE(client.GetFaultText().IsEmpty());
  EXPECT_EQ(text.find("(RequestAuthentication. " + std::string(client.GetFaultText().GetStr()) + ")"),
            text.size() - client.GetFaultText().GetLength() - 25);

  DVectorSafe<AuthClient::AC_Item> items;
  AuthClient::Storage_Info info;
  EXPECT_FALSE(client.SubmitAuthentication("ann", "d", "Lab", &items, &info, &error));
  EXPECT_EQ(std::string(error.GetStr()).rfind("Cannot connect to authentication server " + url +
                                                  ".\nMake sure the authentication server is runnning.\n(SubmitAuthentication. ",
                                              0),
            0u);

  // A SOAP fault: its trimmed fault string ends the message.
  Service service;
  service.results["GetUserInfo"] = Fault("  service down \n");
  VyrAuthClient faulted(service.Url().c_str());
  EXPECT_FALSE(faulted.GetUserInfo("ann", nullptr, &error));
  EXPECT_EQ(std::string(error.GetStr()), "Cannot connect to authentication server " + service.Url() +
                                             ".\nMake sure the authentication server is runnning.\n(service down)");
}

TEST(VyrAuthClient, SilentServerFailsWithinTheTimeout) {
  TimeoutSetting timeout(1);
  EXPECT_EQ(VyrAuthClient::GetTimeout(), 1);
  FakeServer silent(FakeServer::Http{}, [](const std::string&) { return FakeServer::NoAnswer(); });
  std::string url = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/authentication/api";
  VyrAuthClient client(url.c_str());
  DString first, second, error;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.RequestAuthentication("ann", &second, &first, &error));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 4.0);
  EXPECT_EQ(std::string(error.GetStr()).rfind("Error connecting to authentication server " + url, 0), 0u);
  EXPECT_EQ(silent.Connections(), 1);
}

TEST(VyrAuthClient, HttpsEndpointSpeaksTls) {
  TimeoutSetting timeout(1);
  // A plain server sees a TLS handshake and answers nonsense: the call fails.
  FakeServer plain(FakeServer::Http{}, [](const std::string&) { return FakeServer::HttpReply(""); });
  std::string url = "https://127.0.0.1:" + std::to_string(plain.Port()) + "/authentication/api";
  VyrAuthClient client(url.c_str());
  DVectorSafe<DString> names;
  DString error;
  EXPECT_FALSE(client.GetStorageInfo("ann", &names, &error));
  EXPECT_EQ(names.GetSize(), 0);
  // The server records the handshake once its own read gives up.
  auto received = plain.Received();
  for (int i = 0; i < 100 && received.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    received = plain.Received();
  }
  ASSERT_FALSE(received.empty());
  ASSERT_FALSE(received[0].empty());
  EXPECT_EQ(received[0][0], '\x16'); // TLS handshake record
  EXPECT_EQ(received[0].find("ann"), std::string::npos);
}

TEST(VyrAuthClient, LoginAndStoreListThroughTheService) {
  Service service;
  service.results["RequestAuthentication"] = Strings({"c1", "c2"});
  service.results["SubmitAuthentication2"] = Rows({{"10", "all", "rcud"}, {"-1", "", "db", "u", "pw-db", "MySQL"}});
  service.results["GetUserInfo"] = Strings({"ok", "1", "1"});
  service.results["GetStorageInfo"] = Strings({"Lab", "Prod"});
  std::string host = "http://127.0.0.1:" + std::to_string(service.server.Port()) + "/";

  AuthClient auth;
  ASSERT_TRUE(auth.Login("ann", "secret-pw", "Lab", host.c_str())) << auth.GetErrorMsg(true).GetStr();
  EXPECT_EQ(auth.GetAccessRights(10), 15);
  EXPECT_STREQ(auth.GetStorageInfo().sDbPassword.GetStr(), "pw-db");
  EXPECT_STREQ(auth.GetStorageInfo().sKind.GetStr(), "MySQL");
  std::string all;
  for (const auto& request : service.server.Received()) all += request;
  EXPECT_NE(all.find(AuthClient::MakeResponse("secret-pw", "c1", "c2").GetStr()), std::string::npos);
  EXPECT_EQ(all.find("secret-pw"), std::string::npos);

  DVectorSafe<DString> names;
  DString error;
  ASSERT_TRUE(StoreConn::Instance()->GetStoreList("ann", host.c_str(), names, error)) << error.GetStr();
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_STREQ(names[1].GetStr(), "Prod");
  EXPECT_FALSE(StoreConn::Instance()->ConnectionExists());

  service.results["RequestAuthentication"] = Strings({"ERROR", ""});
  EXPECT_FALSE(auth.Login("ann", "secret-pw", "Lab", host.c_str()));
  EXPECT_STREQ(auth.GetErrorMsg(true).GetStr(), "Login failed: wrong user name or password");
}
