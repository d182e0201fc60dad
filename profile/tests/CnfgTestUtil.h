// Test fixture of the configuration loader: a fresh loader, a temporary folder
// for enciphered fixture files, captured messages and terminating errors.
#pragma once

#include "profile/cnfg/CnfgLdr.h"

#include "found/crypt/DEncryption.h"
#include "found/file/DFile.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"
#include "testsupport/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Records what is reported while installed.
class CnfgMsgCapture : public DMsgDevice {
public:
  CnfgMsgCapture() { pOld = Report::SetDeviceOut(this); }
  ~CnfgMsgCapture() override { Report::SetDeviceOut(pOld); }
  void UserMessage(const DString& text) override { user.emplace_back(text.GetStr()); }
  std::vector<std::string> user;
  std::vector<std::string> other;

protected:
  void Write(const DString& text) override { other.emplace_back(text.GetStr()); }
  bool Question(const DString&, bool dflt) override { return dflt; }

private:
  DMsgDevice* pOld;
};

class CnfgTest : public ::testing::Test {
protected:
  void SetUp() override {
    CnfgLdr::DeleteInstance();
    Report::SetExitType(Report::eErrorExitThrow);
  }
  void TearDown() override { CnfgLdr::DeleteInstance(); }

  CnfgLdr& Ldr() { return *CnfgLdr::Instance(); }

  // Writes the XML text as a file of the temporary folder, enciphered with the
  // current key unless plain is set; returns its path.
  std::string Write(const std::string& name, const std::string& xml, bool plain = false) {
    std::string path = dir / name;
    XMLNode doc;
    EXPECT_TRUE(doc.Load(xml.c_str(), nullptr)) << xml;
    if (!plain) {
      std::unique_ptr<DKeyInfo> key(CnfgLdr::CreateKeyInfo(2));
      EXPECT_TRUE(key);
      doc.Encrypt(key.get());
      EXPECT_TRUE(doc.IsEncrypted());
    }
    DFile file(path.c_str());
    EXPECT_TRUE(doc.Save(&file, false));
    return path;
  }

  // The message of the terminating error that the call raises; "" when none.
  static std::string TerminatingError(const std::function<void()>& call) {
    try {
      call();
    } catch (const CtiticalExcpt& e) {
      return e.GetMessage().GetStr();
    }
    return "";
  }

  vyrtest::TempDir dir;
  vyrtest::EnvGuard tmp{"TMPDIR", dir.Path().c_str()};
  vyrtest::EnvGuard data{"XDG_DATA_HOME", dir.Path().c_str()};
  vyrtest::EnvGuard common{"VYR_COMMON_APPDATA", dir.Path().c_str()};
  vyrtest::EnvGuard key{"VYR_CNFG_KEY", nullptr};
  vyrtest::EnvGuard iv{"VYR_CNFG_IV", nullptr};
};
