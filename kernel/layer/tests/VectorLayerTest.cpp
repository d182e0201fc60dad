// The vector layer's own answers before rasterising, and the indirect vector layer.
#include "LayerTestSupport.h"

#include "kernel/layer/GMXChnl.h"

#include <gtest/gtest.h>

#include <vector>

TEST(GMXChnl, AnswersBeforeRasterisingAndTheIndirectLayerForwards) {
  auto* read = new GMXChnl(nullptr, nullptr);
  read->AddRef();
  EXPECT_EQ(read->GetDataType(), VMITypes::PXL_DT_UINT32);
  EXPECT_TRUE(read->IsThemChnl());
  EXPECT_TRUE(read->IsVctrChnl());
  EXPECT_EQ(read->GetGeomType(), GMX_GEOM_NONE);
  EXPECT_EQ(read->GetVctrCntnr(), nullptr);
  EXPECT_FALSE(read->HasRasterData());
  EXPECT_EQ(read->InitSteps(), 1);
  EXPECT_EQ(read->GetLineWidth(), 1);
  EXPECT_TRUE(read->GetNoDiagNghb());
  EXPECT_EQ(read->GetRstrPointSize(), 1);
  EXPECT_EQ(read->GetEntry(0, 0), nullptr);
  // Not rasterised: the block is zeroed and the read fails.
  std::vector<CnvrTblEntry*> block(4, reinterpret_cast<CnvrTblEntry*>(8));
  EXPECT_FALSE(read->RsmplScnBlock(0, 0, 2, 2, block.data(), 2, 2, true));
  EXPECT_EQ(block, std::vector<CnvrTblEntry*>(4, nullptr));
  // No file: nothing opens.
  EXPECT_FALSE(read->OpenFile());
  read->SetLineWidth(3);
  {
    GMXChnlIndirect layer(nullptr, read);
    EXPECT_EQ(layer.GetChnlIndirect(), read);
    EXPECT_EQ(read->GetNumRef(), 2);
    EXPECT_TRUE(layer.IsThemChnl());
    EXPECT_EQ(layer.GetGeomType(), GMX_GEOM_NONE);
    EXPECT_FALSE(layer.HasRasterData());
    EXPECT_FALSE(layer.WriteScnBlock(0, 0, 1, 1, block.data(), true));
    layer.SetEntry(0, 0, nullptr);
  }
  EXPECT_EQ(read->GetNumRef(), 1);
  read->Release();
}
