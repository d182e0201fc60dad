#include "store/model/GlobalContext.h"

GlobalContext* GlobalContext::m_pSingleInstance = nullptr;
GlobalContext::CAutoDel GlobalContext::m_autoDelete;

GlobalContext* GlobalContext::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new GlobalContext;
  return m_pSingleInstance;
}

void GlobalContext::DeleteInstance() {
  delete m_pSingleInstance;
  m_pSingleInstance = nullptr;
}

bool GlobalContext::LoadRulesetFromDatabase(long long rulesetID, long long verID) {
  ruleset.SetObjID(rulesetID);
  ruleset.SetVerID(verID);
  return ruleset.LoadFromStore(true);
}
