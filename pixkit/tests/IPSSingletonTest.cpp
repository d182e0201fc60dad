// The local and central proxy singletons, configured through a system configuration file.
#include "pixkit/ips/IPSProxy.h"

#include "found/cnfg/DAppData.h"
#include "found/cnfg/DSysCnfg.h"

#include "testsupport/FakeServer.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

using vyrtest::FakeServer;

namespace {

// A system configuration with the given keys in profile "VYRGRID", group "general".
class ConfiguredTest : public ::testing::Test {
protected:
  vyrtest::TempDir tmp;
  vyrtest::EnvGuard common{"VYR_COMMON_APPDATA", tmp.Path().c_str()};
  vyrtest::EnvGuard user{"XDG_DATA_HOME", (tmp / "user").c_str()};
  vyrtest::EnvGuard temp{"TMPDIR", tmp.Path().c_str()};

  // A file name of this test alone: the installation's config folder is shared.
  std::string name = "vyrtest-ips-" + std::to_string(getpid()) + ".cfg";

  void SetUp() override { DAppData::SetSysCnfgFileName(name.c_str()); }

  void Configure(const std::string& keys) {
    std::filesystem::create_directories(tmp / "Morvantis");
    vyrtest::WriteFile(tmp / ("Morvantis/" + name),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Lumigrafix>\n\t<profile name=\"VYRGRID\">\n"
                       "\t\t<general>\n" +
                           keys + "\t\t</general>\n\t</profile>\n</Lumigrafix>\n");
  }
  static std::string Key(const std::string& name, const std::string& type, const std::string& value) {
    return "\t\t\t<key name=\"" + name + "\" " + type + "=\"" + value + "\"/>\n";
  }
};

std::string Answer(unsigned command) {
  std::string payload(8, '\0');
  std::memcpy(payload.data(), &command, 4);
  payload[4] = 1;
  return FakeServer::Frame(payload);
}

} // namespace

TEST_F(ConfiguredTest, LocalProxyUsesTheConfiguredPort) {
  FakeServer server([](const std::string& p) {
    unsigned command = 0;
    if (p.size() >= 4) std::memcpy(&command, p.data(), 4);
    return Answer(command);
  });
  Configure(Key("local image proxy port", "integer", std::to_string(server.Port())));
  EXPECT_FALSE(IPSLocalProxy::HasInstance());
  IPSLocalProxy* local = IPSLocalProxy::Instance();
  EXPECT_TRUE(IPSLocalProxy::HasInstance());
  EXPECT_EQ(IPSLocalProxy::Instance(), local);
  EXPECT_EQ(local->GetHost(), "127.0.0.1");
  EXPECT_EQ(local->GetPort(), server.Port());
  EXPECT_TRUE(local->IsAlive());

  std::string path(511, 'p');
  EXPECT_TRUE(local->RequestThumbnails(path.c_str())) << "511 bytes fit the field with the NUL";
  auto received = server.Received();
  ASSERT_EQ(received.size(), 2u);
  const std::string& request = received[1];
  ASSERT_EQ(request.size(), 8u + 516u);
  EXPECT_EQ(request.substr(0, 12), std::string("\xEE\xEE\xFF\xFF\x04\x02\0\0\x11\0\0\0", 12));
  EXPECT_EQ(request.substr(12, 511), path);
  EXPECT_EQ(request.back(), '\0');
  EXPECT_FALSE(local->RequestThumbnails(std::string(512, 'p').c_str())) << "too long for the field";
  EXPECT_EQ(server.Connections(), 2) << "a refused path opens no connection";

  IPSLocalProxy::DeleteInstance();
  EXPECT_FALSE(IPSLocalProxy::HasInstance());
}

TEST_F(ConfiguredTest, ThumbnailAnswerMustRepeatTheCommand) {
  FakeServer server([](const std::string&) { return Answer(18); });
  Configure(Key("local image proxy port", "integer", std::to_string(server.Port())));
  EXPECT_FALSE(IPSLocalProxy::Instance()->RequestThumbnails("/data/scene.tif"));
}

TEST_F(ConfiguredTest, LocalProxyDefaultsToPort8386) {
  IPSLocalProxy proxy;
  EXPECT_EQ(proxy.GetPort(), 8386);
  EXPECT_EQ(proxy.GetHost(), "127.0.0.1");
}

TEST_F(ConfiguredTest, CentralProxyWithoutANumberUsesPort8386) {
  Configure(Key("image proxy", "string", "localhost:abc"));
  IPSCentralProxy* central = IPSCentralProxy::Instance();
  EXPECT_EQ(central->GetHost(), "127.0.0.1");
  EXPECT_EQ(central->GetPort(), 8386);
}

TEST_F(ConfiguredTest, CentralProxyTalksToTheConfiguredServer) {
  FakeServer server([](const std::string&) { return Answer(18); });
  Configure(Key("image proxy", "string", "127.0.0.1:" + std::to_string(server.Port())));
  EXPECT_TRUE(IPSCentralProxy::Instance()->IsAlive());
}

TEST_F(ConfiguredTest, UnresolvableCentralHostMeansNoServer) {
  Configure(Key("image proxy", "string", "no-such-host.invalid:9000"));
  IPSCentralProxy central;
  EXPECT_EQ(central.GetHost(), "") << "never the local computer";
  EXPECT_EQ(central.GetPort(), 9000);
  EXPECT_FALSE(central.IsAlive());
}

TEST_F(ConfiguredTest, UseSwitchIsReadOnce) {
  Configure(Key("use image proxy", "boolean", "false"));
  EXPECT_FALSE(IPSProxy::GetUseIPS());
  IPSProxy::SetUseIPS(true);
  EXPECT_TRUE(IPSProxy::GetUseIPS());
}

TEST_F(ConfiguredTest, SetUseSwitchBeforeReading) {
  Configure(Key("use image proxy", "boolean", "true"));
  IPSProxy::SetUseIPS(false);
  EXPECT_FALSE(IPSProxy::GetUseIPS()) << "the configuration is not read";
}
