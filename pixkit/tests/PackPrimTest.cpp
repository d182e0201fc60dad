// Tile compressors round trips and limits; copy and nearest-neighbour resize.
#include "pixkit/pack/VyrPack.h"
#include "pixkit/prim/PixPrim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(ZLIBCompressor, RoundTripAndCapacity) {
  std::vector<char> plain(5000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i % 97);
  ZLIBCompressor z;
  ASSERT_TRUE(z.Initialize());
  std::vector<char> packed(6000);
  long n = z.Compress(plain.data(), static_cast<int>(plain.size()), packed.data(), static_cast<int>(packed.size()));
  ASSERT_GT(n, 0);
  std::vector<char> out(5000 + 16, 'G');
  EXPECT_EQ(z.Decompress(packed.data(), static_cast<int>(n), out.data(), 5000), 5000);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
  EXPECT_EQ(out[5000], 'G');

  std::fill(out.begin(), out.end(), 'G');
  EXPECT_EQ(z.Decompress(packed.data(), static_cast<int>(n), out.data(), 4000), 0) << "too small a destination";
  EXPECT_EQ(out[4000], 'G') << "nothing beyond the capacity";
  EXPECT_EQ(z.Decompress(packed.data(), static_cast<int>(n) / 2, out.data(), 5000), 0) << "truncated stream";
  EXPECT_EQ(z.Decompress("garbage!", 8, out.data(), 5000), 0);
  z.CleanUp();
  EXPECT_EQ(z.Decompress(packed.data(), static_cast<int>(n), out.data(), 5000), 0) << "not initialised";
}

TEST(JpegLibCompressor, RoundTripAndBadInput) {
  const int w = 32, h = 16;
  std::vector<char> grey(w * h);
  for (int i = 0; i < w * h; ++i) grey[i] = static_cast<char>((i % w) * 8);
  JpegLibCompressor j;
  ASSERT_TRUE(j.Initialize(95));
  std::vector<char> packed(8192);
  long n = j.Compress(grey.data(), w * h, packed.data(), 8192, w, h, 1);
  ASSERT_GT(n, 0);
  std::vector<char> out(w * h + 8, 'G');
  int ow = 0, oh = 0, oc = 0;
  EXPECT_EQ(j.Decompress(packed.data(), static_cast<int>(n), out.data(), w * h, &ow, &oh, &oc), w * h);
  EXPECT_EQ(ow, w);
  EXPECT_EQ(oh, h);
  EXPECT_EQ(oc, 1);
  for (int i = 0; i < w * h; ++i) ASSERT_NEAR(static_cast<unsigned char>(out[i]), static_cast<unsigned char>(grey[i]), 6);
  EXPECT_EQ(out[w * h], 'G');

  EXPECT_EQ(j.Decompress(packed.data(), static_cast<int>(n), out.data(), w * h - 1, &ow, &oh, &oc), 0)
      << "a tile larger than the destination is refused";
  EXPECT_EQ(j.Decompress("not a jpeg", 10, out.data(), w * h, &ow, &oh, &oc), 0);
  EXPECT_EQ(j.Decompress(packed.data(), static_cast<int>(n) / 2, out.data(), w * h, &ow, &oh, &oc) >= 0, true)
      << "a truncated stream returns";
}

TEST(PixPrim, NearestNeighbourTakesFloorOfTheScaledIndex) {
  // Source 10 x 3 with value = 10 * row + column; sub-rectangle (1, 0, 9, 3).
  std::vector<uint16_t> src(10 * 3);
  for (int i = 0; i < 30; ++i) src[i] = static_cast<uint16_t>(i);
  struct Case {
    int dw, dh;
  };
  for (Case c : {Case{3, 3}, Case{4, 2}, Case{9, 3}, Case{18, 6}, Case{1, 1}}) {
    std::vector<uint16_t> dst(c.dw * c.dh + 1, 0xBEEF);
    ASSERT_EQ(pixprim::ResizeNN<uint16_t>(src.data(), 20, 1, 0, 9, 3, dst.data(), c.dw * 2, c.dw, c.dh), 0);
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x)
        ASSERT_EQ(dst[y * c.dw + x], 10 * (y * 3 / c.dh) + 1 + x * 9 / c.dw) << c.dw << "x" << c.dh;
    EXPECT_EQ(dst.back(), 0xBEEF);
  }
  std::vector<uint8_t> d8(4, 7);
  EXPECT_EQ(pixprim::ResizeNNBySize(1, src.data(), 20, 0, 0, 0, 3, d8.data(), 2, 2, 2), -1);
  EXPECT_EQ(pixprim::ResizeNNBySize(3, src.data(), 20, 0, 0, 2, 2, d8.data(), 2, 2, 2), -1);
  EXPECT_EQ(pixprim::ResizeNNBySize(1, src.data(), 20, 0, 0, 2, 2, d8.data(), 2, 0, 2), 0);
  EXPECT_EQ(d8[0], 7);

  std::vector<uint32_t> s32 = {1, 2, 3, 4, 5, 6};
  std::vector<uint32_t> d32(4, 0);
  ASSERT_EQ(pixprim::CopyBySize(4, s32.data() + 1, 12, d32.data(), 8, 2, 2), 0);
  EXPECT_EQ(d32, (std::vector<uint32_t>{2, 3, 5, 6}));
}

namespace {
// Halving through the vector path must give exactly what the scalar rule gives,
// for values with their top bits set and widths that leave a scalar tail.
template <class T>
void CheckHalving(int dw) {
  const int sw = 2 * dw, sh = 3;
  std::vector<T> src(static_cast<size_t>(sw) * sh);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<T>(~static_cast<T>(0) - static_cast<T>(i * 37));
  std::vector<T> dst(static_cast<size_t>(dw) * 2 + 1, static_cast<T>(0x5A));
  ASSERT_EQ(pixprim::ResizeNN<T>(src.data(), sw * static_cast<int>(sizeof(T)), 0, 0, sw, sh, dst.data(),
                                 dw * static_cast<int>(sizeof(T)), dw, 2),
            0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < dw; ++x) ASSERT_EQ(dst[y * dw + x], src[(y * sh / 2) * sw + 2 * x]) << sizeof(T) << " " << dw;
  EXPECT_EQ(dst.back(), static_cast<T>(0x5A));
}
} // namespace

TEST(PixPrim, HalvingMatchesTheScalarRule) {
  for (int dw : {1, 3, 4, 7, 8, 15, 16, 17, 33, 100}) {
    CheckHalving<uint8_t>(dw);
    CheckHalving<uint16_t>(dw);
    CheckHalving<uint32_t>(dw);
  }
}
