// DUserInfo: the person who works with the system (user name, company, copyright),
// stored as XML attributes and as configuration keys.
#pragma once

#include "found/base/DString.h"

class DCnfg;
class XMLNode;

class DUserInfo {
public:
  // The login user name and the registered organisation.
  DUserInfo();
  DUserInfo(const char* userName, const char* company, const char* copyright);
  DUserInfo(const DUserInfo&) = default;
  DUserInfo& operator=(const DUserInfo&) = default;
  virtual ~DUserInfo() = default;

  // User name and company from the system; the copyright is kept.
  void Dflt();

  DString GetUserNameA() const { return sUserName; }
  DString GetCompany() const { return sCompany; }
  DString GetCopyright() const { return sCopyright; }
  void SetUserName(DString name) { sUserName = name; }
  void SetCompany(DString company) { sCompany = company; }
  void SetCopyright(DString copyright) { sCopyright = copyright; }

  void ToXMLNode(XMLNode* node) const;
  // A missing attribute gives the empty text.
  void FromXMLNode(XMLNode* node);
  void FromConfig(DCnfg* cfg);
  // Writes all three keys; true only when every write succeeded.
  bool ToConfig(DCnfg* cfg) const;

private:
  DString sUserName;
  DString sCompany;
  DString sCopyright;
};
