// FileIO: the byte layout of every item, bad lengths, borrowed streams and safe replacing.
#include "found/file/FileIO.h"

#include "found/os/DOs.h"
#include "found/xml/XMLNode.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Writes with the body, then returns the file's bytes.
template <class Body>
std::string Written(const std::string& path, Body body) {
  FileIO io{DFile(path.c_str())};
  io.DoWrite();
  EXPECT_TRUE(io.OpenFile()) << io.GetErrorMsg().GetStr();
  body(io);
  EXPECT_TRUE(io.CloseFile());
  return vyrtest::ReadFile(path);
}

} // namespace

TEST(FileIO, ItemsHaveTheirLittleEndianLayout) {
  vyrtest::TempDir dir;
  std::string path = dir / "items.bin";
  struct Case {
    const char* what;
    std::function<bool(FileIO&)> save;
    std::string bytes;
  } cases[] = {
      {"empty text", [](FileIO& io) { return io.SaveString(""); }, Bytes({0, 0, 0, 0})},
      {"true", [](FileIO& io) { return io.SaveBool(true); }, Bytes({1, 0, 0, 0})},
      {"int", [](FileIO& io) { return io.SaveInt(-2); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {"int64", [](FileIO& io) { return io.SaveInt64(0x0102030405060708LL); }, Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
      {"ushort", [](FileIO& io) { return io.SaveUShort(0xABCD); }, Bytes({0xCD, 0xAB})},
      {"double", [](FileIO& io) { return io.SaveDouble(1.0); }, Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"file", [](FileIO& io) { return io.SaveFile(DFile("a.b")); }, Bytes({3, 0, 0, 0, 'a', '.', 'b', 0, 0, 0, 0})},
      {"text", [](FileIO& io) { return io.SaveString("hi"); }, Bytes({2, 0, 0, 0, 'h', 'i'})},
  };
  for (const Case& c : cases) {
    bool ok = false;
    std::string got = Written(path, [&](FileIO& io) { ok = c.save(io); });
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(got, c.bytes) << c.what;
  }
}

TEST(FileIO, ItemsReadBackInOrder) {
  vyrtest::TempDir dir;
  std::string path = dir / "all.bin";
  XMLNode doc("doc");
  doc.AddChld("item")->AddAttr("v", 3);
  const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Written(path, [&](FileIO& io) {
    EXPECT_TRUE(io.SaveBool(false));
    EXPECT_TRUE(io.SaveInt(2)); // read back as a truth value: not exactly 1
    EXPECT_TRUE(io.SaveUnsigned(4000000000u));
    EXPECT_TRUE(io.SaveChar('z'));
    EXPECT_TRUE(io.SaveUChar8(eight));
    EXPECT_FALSE(io.SaveUChar8(nullptr));
    EXPECT_TRUE(io.SaveBlock("blk", 3));
    EXPECT_FALSE(io.SaveBlock(nullptr, 3));
    EXPECT_TRUE(io.SaveXMLNode(&doc));
    EXPECT_TRUE(io.SaveFile(DFile("/data/scene.tif")));
    EXPECT_TRUE(io.SaveString("caf\xC3\xA9"));
  });
  FileIO io{DFile(path.c_str())};
  ASSERT_TRUE(io.OpenFile());
  EXPECT_FALSE(io.LoadBool());
  EXPECT_FALSE(io.LoadBool());
  EXPECT_EQ(io.LoadUnsigned(), 4000000000u);
  EXPECT_EQ(io.LoadChar(), 'z');
  unsigned char got[8] = {0};
  io.LoadUChar8(got);
  EXPECT_EQ(got[7], 8);
  char block[4] = {0};
  EXPECT_FALSE(io.LoadBlock(nullptr, 3));
  EXPECT_TRUE(io.LoadBlock(block, 3));
  EXPECT_STREQ(block, "blk");
  std::unique_ptr<XMLNode> read(io.LoadXMLNode(nullptr));
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetName(), "doc");
  EXPECT_EQ(XMLNode::GetPath("item", read.get(), false)->GetAttrInt("v"), 3);
  int64_t before = io.GetFilePos();
  io.LoadFile(nullptr);
  EXPECT_EQ(io.GetFilePos(), before + 4 + 15 + 4) << "a skipped file reference is read whole";
  EXPECT_TRUE(io.SetFilePos(before));
  DFile file;
  io.LoadFile(&file);
  EXPECT_STREQ(file.GetMoniker().GetStr(), "/data/scene.tif");
  EXPECT_STREQ(io.LoadStringA().GetStr(), "caf\xC3\xA9");
  EXPECT_EQ(io.LoadInt(), 0) << "past the end a value reads as 0";
  EXPECT_FALSE(io.IsError());

  // A reference stored on Windows reads with "/" separators.
  std::string win = dir / "win.bin";
  Written(win, [](FileIO& out) { EXPECT_TRUE(out.SaveFile(DFile("data\\scenes\\a.tif"))); });
  FileIO in{DFile(win.c_str())};
  ASSERT_TRUE(in.OpenFile());
  in.LoadFile(&file);
  EXPECT_STREQ(file.GetMoniker().GetStr(), "data/scenes/a.tif");
}

TEST(FileIO, StoredLengthsAreCheckedAgainstTheFile) {
  vyrtest::TempDir dir;
  std::string path = dir / "bad.bin";
  struct Case {
    std::string bytes;
    const char* text;
    bool error;
  } cases[] = {
      {Bytes({0, 0, 0, 0}), "", false},
      {Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a'}), "", true},  // 2 GiB claimed, 1 byte present
      {Bytes({5, 0, 0, 0, 'a', 'b'}), "", true},         // cut short
      {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), "", false}, // negative: empty
      {Bytes({2, 0, 0, 0, 'o', 'k'}), "ok", false},
  };
  for (const Case& c : cases) {
    vyrtest::WriteFile(path, c.bytes);
    FileIO io{DFile(path.c_str())};
    ASSERT_TRUE(io.OpenFile());
    DString text = io.LoadStringA();
    EXPECT_STREQ(text.GetStr(), c.text);
    EXPECT_EQ(io.IsError(), c.error) << io.GetErrorMsg().GetStr();
    if (c.error) {
      EXPECT_EQ(io.GetErrorMsg(true).Find("Invalid text length"), 0);
    }
  }
  vyrtest::WriteFile(path, Bytes({0, 0, 0, 0}));
  FileIO io{DFile(path.c_str())};
  ASSERT_TRUE(io.OpenFile());
  EXPECT_EQ(io.LoadStringA().GetBufSize(), 32u);
}

TEST(FileIO, OpeningFailuresAreReported) {
  vyrtest::TempDir dir;
  FileIO none;
  EXPECT_FALSE(none.OpenFile());
  EXPECT_STREQ(none.GetErrorMsg(true).GetStr(), "No vaild file");

  std::string missing = dir / "missing.bin";
  FileIO io{DFile(missing.c_str())};
  EXPECT_FALSE(io.OpenFile());
  DString msg = io.GetErrorMsg(true);
  EXPECT_EQ(msg.Find("Cannot open missing.bin ("), 0) << msg.GetStr();
  EXPECT_NE(msg.Find("errorcode:"), -1);

  FileIO out{DFile((dir / "no/such/folder/x.bin").c_str())};
  out.DoWrite();
  EXPECT_FALSE(out.OpenFile());
  EXPECT_EQ(out.GetErrorMsg(true).Find("Cannot open x.bin"), 0);
}

TEST(FileIO, BorrowedStreamsStayOpenForTheirOwner) {
  vyrtest::TempDir dir;
  vyrtest::EnvGuard tmp("TMPDIR", dir.Path().c_str());
  FILE* stream = OpenTmpStream((dir / "scratch").c_str());
  ASSERT_NE(stream, nullptr);
  FileIO src;
  src.SetTempFile(stream);
  EXPECT_TRUE(src.UsesTempFile());
  EXPECT_FALSE(src.OpenFile());
  EXPECT_TRUE(src.SaveString("0123456789"));
  EXPECT_TRUE(src.SetFilePos(4));
  EXPECT_TRUE(src.SkipBytes(2));
  EXPECT_EQ(src.GetFilePos(), 6);

  std::string path = dir / "copy.bin";
  std::string got = Written(path, [&](FileIO& io) {
    EXPECT_TRUE(io.SaveAllFrom(&src, 6)) << "end at the position copies nothing";
    EXPECT_TRUE(io.SaveAllFrom(&src, 9));
    EXPECT_TRUE(io.SaveAllFrom(&src, -1));
  });
  EXPECT_EQ(got, "2345678" + std::string("9"));
  src.CloseFile();
  EXPECT_FALSE(src.UsesTempFile());
  EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0) << "the stream is still open";
  std::fclose(stream);
}

TEST(FileIO, WritingReplacesTheFileOnlyWhenComplete) {
  vyrtest::TempDir dir;
  std::string path = dir / "map.bin";
  vyrtest::WriteFile(path, "old");
  {
    FileIO io{DFile(path.c_str())};
    io.DoWrite();
    ASSERT_TRUE(io.OpenFile());
    EXPECT_TRUE(io.SaveInt(7));
    EXPECT_EQ(vyrtest::ReadFile(path), "old") << "the old file stays until the new one is complete";
  }
  EXPECT_EQ(vyrtest::ReadFile(path), Bytes({7, 0, 0, 0}));
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "no temporary file is left";
}
