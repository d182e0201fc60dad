// The process-wide rule set taken from the data store.
#include "store/model/GlobalContext.h"

#include <gtest/gtest.h>

TEST(GlobalContext, LifetimeAndLoadingWithoutAStore) {
  GlobalContext::DeleteInstance();
  EXPECT_FALSE(GlobalContext::HasInstance());
  GlobalContext* context = GlobalContext::Instance();
  EXPECT_TRUE(GlobalContext::HasInstance());
  EXPECT_EQ(GlobalContext::Instance(), context);
  EXPECT_FALSE(context->LoadRulesetFromDatabase(3, 7));
  EXPECT_EQ(context->GetRuleset().GetObjID(), 3);
  EXPECT_EQ(context->GetRuleset().GetVerID(), 7);
  context->Reset();
  EXPECT_EQ(context->GetRuleset().GetVerID(), 0);
  GlobalContext::DeleteInstance();
  EXPECT_FALSE(GlobalContext::HasInstance());
  EXPECT_EQ(GlobalContext::Instance()->GetRuleset().GetObjID(), 0);
  GlobalContext::DeleteInstance();
}
