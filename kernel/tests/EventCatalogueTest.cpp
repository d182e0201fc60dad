// The event catalogue: names and debug levels of type codes.
#include "kernel/core/Event.h"

#include <gtest/gtest.h>

TEST(EventCatalogue, Names) {
  struct Case {
    int type;
    const char* name;
  } cases[] = {
      {5504, "Process executed"},
      {1, "New Project"},
      {4008, "Update PropDscr dependent control/dialogs"},
      {3006, "New Std. Nearest Neighbor"},
      {15002, "Disconnect from Data Store"},
      {0, "Event 0"},
      {-5, "Event -5"},
      {1006, "Event 1006"},
      {5509, "Event 5509"},
      {5510, "Event 5510"},
      {5515, "Event 5515"},
      {12, "Event 12"},
  };
  for (const auto& c : cases) EXPECT_STREQ(Event::GetName(c.type).GetStr(), c.name) << c.type;

  Event unsent(2202, false);
  EXPECT_STREQ(unsent.GetName().GetStr(), "Classification of ImgObj changed");
}

TEST(EventCatalogue, DebugLevels) {
  struct Case {
    int type;
    int level;
  } cases[] = {
      {4004, 3}, {4006, 3}, {4001, 4}, {4003, 4}, {4005, 4}, {2001, 2}, {2002, 2}, {2003, 3}, {2004, 3},
      {1, 1},    {8, 1},    {7001, 1}, {5506, 1}, {5505, 3}, {5507, 2}, {5702, 2}, {11, 3},   {-5, 3},
      {0, 3},    {1006, 3}, {3004, 2}, {3007, 3}, {5004, 1}, {5003, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Event::GetDebugLevel(c.type), c.level) << c.type;

  Event unsent(4004, false);
  EXPECT_EQ(unsent.GetDebugLevel(), 3);
}
