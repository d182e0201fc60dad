// Coordinates and regions: construction, copying, equality and dimension changes.
#include "kernel/vector/ROI.h"

#include <gtest/gtest.h>

TEST(Coord, SetDimClearsUnusedComponents) {
  const struct {
    VMITypes::EDim dim;
    Coord expected;
  } cases[] = {
      {VMITypes::eDimXY, Coord(1, 2, 0, 0, VMITypes::eDimXY)},
      {VMITypes::eDimXYZ, Coord(1, 2, 3, 0, VMITypes::eDimXYZ)},
      {VMITypes::eDimXYT, Coord(1, 2, 0, 4, VMITypes::eDimXYT)},
      {VMITypes::eDimXYZT, Coord(1, 2, 3, 4, VMITypes::eDimXYZT)},
      {VMITypes::eDimNone, Coord(1, 2, 3, 4, VMITypes::eDimNone)},
  };
  for (const auto& c : cases) {
    Coord coord(1, 2, 3, 4, VMITypes::eDimXYZT);
    coord.SetDim(c.dim);
    EXPECT_TRUE(coord == c.expected) << c.dim;
  }
  EXPECT_TRUE(Coord(1, 2) == Coord(1, 2, 0, 0, VMITypes::eDimXY));
  EXPECT_TRUE(Coord(1, 2, 3) == Coord(1, 2, 3, 0, VMITypes::eDimXYZ));
  EXPECT_FALSE(Coord(1, 2) == Coord(1, 2, 0, 0, VMITypes::eDimXYT));
  EXPECT_TRUE(Coord() == Coord(0, 0, 0, 0, VMITypes::eDimNone));
}

TEST(Coord, RegionCopiesAndDimension) {
  ROI region(Coord(1, 2, 3, 4, VMITypes::eDimXYZT), Coord(5, 6, 7, 8, VMITypes::eDimXYZT));
  ROI copy(region);
  EXPECT_TRUE(copy == region);
  copy.GetExtnt()->SetT(9);
  EXPECT_FALSE(copy == region);
  copy = region;
  EXPECT_TRUE(copy == region);

  region.SetDim(VMITypes::eDimXYT);
  EXPECT_EQ(region.GetDim(), VMITypes::eDimXYT);
  EXPECT_EQ(region.Z(), 0);
  EXPECT_EQ(region.SizeZ(), 0);
  EXPECT_EQ(region.T(), 4);
  EXPECT_EQ(region.SizeT(), 8);
  EXPECT_EQ(region.GetExtnt()->GetDim(), VMITypes::eDimXYT);
  EXPECT_FALSE(ROI().IsDefined());

  // The facade view converts back to the engine object.
  const VMIRegion* view = &region;
  EXPECT_EQ(static_cast<const ROI*>(view), &region);
}
