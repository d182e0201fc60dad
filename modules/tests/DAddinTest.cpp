// Add-in objects and holders: ownership rules of clean-up and destruction.
#include "modules/addin/DAddin.h"

#include <gtest/gtest.h>

namespace {

struct CountedAddin : DAddinBase {
  static inline int alive = 0;
  CountedAddin() { ++alive; }
  ~CountedAddin() override { --alive; }
};

} // namespace

TEST(DAddinHolder, DriverHolderCleanUpDeletesTheAddinThroughItsBase) {
  auto* addin = new CountedAddin;
  auto* holder = new DDriverHolder(addin, reinterpret_cast<HINSTANCE>(0x1000), "drvA.so");
  EXPECT_FALSE(holder->ConfiguredEntry());
  holder->CleanUp();
  EXPECT_EQ(CountedAddin::alive, 0);
  delete holder;
}

TEST(DAddinHolder, DestroyingAHolderLeavesTheAddinAlone) {
  auto* addin = new CountedAddin;
  {
    DDriverHolder holder(addin, reinterpret_cast<HINSTANCE>(0x1000), "drvA.so");
    DDriverHolder copy(holder);
    EXPECT_EQ(copy.GetAddin(), addin);
    EXPECT_EQ(copy.GetModule(), holder.GetModule());
    EXPECT_EQ(copy.GetName(), "drvA.so");
    EXPECT_FALSE(copy.ConfiguredEntry());
  }
  EXPECT_EQ(CountedAddin::alive, 1);
  delete addin;
}

TEST(DAddinHolder, NullAddinIsHarmless) {
  auto* holder = new DDriverHolder(nullptr, nullptr, "none.so");
  holder->CleanUp();
  delete holder;
}
