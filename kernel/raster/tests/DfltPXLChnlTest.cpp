// The default raster layer: one per process, zeros for every read, writes taken
// and forgotten.
#include "kernel/layer/ChnlCntnr.h"
#include "kernel/raster/DfltPXLChnl.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DfltPXLChnl, ReadsZerosAndForgetsWrites) {
  DfltPXLChnl* layer = DfltPXLChnl::Instance();
  EXPECT_EQ(layer, DfltPXLChnl::Instance());
  EXPECT_EQ(ChnlCntnr::GetDfltChnl(), layer);
  EXPECT_TRUE(layer->IsDfltChnl());
  EXPECT_EQ(layer->GetCntnr(), nullptr);
  EXPECT_EQ(layer->InitSteps(), -1);
  EXPECT_EQ(layer->GetDataType(), 0);

  std::vector<unsigned char> block(12, 7);
  EXPECT_TRUE(layer->GetScnBlock(3, 4, 4, 3, block.data(), true));
  EXPECT_EQ(block, std::vector<unsigned char>(12, 0));
  block.assign(12, 7);
  EXPECT_TRUE(layer->RsmplScnBlock(0, 0, 8, 6, block.data(), 4, 3, true));
  EXPECT_EQ(block, std::vector<unsigned char>(12, 0));
  block.assign(12, 7);
  EXPECT_TRUE(layer->RsmplScnBlock(0, 0, 2.0, block.data(), 4, 3, true));
  EXPECT_EQ(block, std::vector<unsigned char>(12, 0));
  EXPECT_TRUE(layer->GetScnBlock(0, 0, 4, 3, nullptr, true));

  EXPECT_EQ(layer->GetScnPxlD(1, 1), 0.0);
  EXPECT_TRUE(layer->SetScnPxlD(1, 1, 42.0));
  EXPECT_EQ(layer->GetScnPxlD(1, 1), 0.0);
  EXPECT_EQ(layer->GetEntry(0, 0), nullptr);
}
