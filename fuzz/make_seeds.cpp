// Writes the seed corpora of the fuzz targets into <folder>/<target>/ with the
// project's own writers: make_seeds <folder> (fuzz/corpus in the source tree).
#include "drivers/pxlplug_remote/SrvrWire.h"
#include "found/cnfg/DSDEConnFile.h"
#include "found/crypt/DEncryption.h"
#include "found/file/FileIO.h"
#include "found/misc/DCanvas.h"
#include "found/net/DSocketBuffer.h"
#include "found/xml/XMLNode.h"
#include "found/xml/XMLTable.h"
#include "fuzz/FuzzSupport.h"
#include "pixkit/tests/CacheFixture.h"
#include "profile/cnfg/CnfgLdr.h"
#include "testsupport/FakeServer.h"

#include <gdal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string gOut;

void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(gOut + "/" + target);
  std::ofstream(gOut + "/" + target + "/" + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Mode(int mode, const std::string& rest) { return std::string(1, static_cast<char>(mode)) + rest; }

std::string Scratch(const char* name) { return vyrfuzz::Folder() + "/" + name; }

const char kCnfg[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Lumigrafix>\n\t<profile name=\"VYRGRID\">\n\t\t<general>\n"
    "\t\t\t<key name=\"job scheduler\" string=\"host:8184\"/>\n"
    "\t\t\t<key name=\"local image proxy port\" integer=\"8200\"/>\n"
    "\t\t\t<key name=\"list\"><entry string=\"a\"/><entry string=\"b\"/></key>\n"
    "\t\t\t<sub><key name=\"a\" float=\"1.5\" bool=\"1\"/></sub>\n"
    "\t\t</general>\n\t</profile>\n\t<View><key name=\"a\" integer=\"-3\" uinteger=\"7\"/></View>\n</Lumigrafix>\n";

void XmlSeeds() {
  XMLNode doc("doc");
  doc.AddAttr("version", "1.0.0");
  doc.AddAttr("xmlns:p", "urn:x");
  XMLNode* child = doc.AddChld("key");
  child->AddAttr("name", "caf\xC3\xA9 & <co>");
  child->AddAttr("value", 0.5);
  child->SetText("line\n\ttab");
  doc.AddChld("profile")->AddChld("general")->SetText("  spaced  ");
  DString text = doc.Save();
  XMLNode secret(doc);
  DKeyInfo key;
  unsigned char bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  key.SetKey(bytes);
  key.SetIV(bytes);
  secret.GetChldNode("key", false)->Encrypt(&key);
  for (int mode = 0; mode < 4; ++mode) {
    Seed("xml_node", "doc" + std::to_string(mode), Mode(mode, text.GetStr()));
    Seed("xml_node", "cnfg" + std::to_string(mode), Mode(mode, kCnfg));
  }
  Seed("xml_node", "enciphered", Mode(2, secret.Save().GetStr()));
  Seed("xml_node", "bom", Mode(1, "\xEF\xBB\xBF\n<a b='1'><![CDATA[x]]><!-- c --><b/>&#233;&amp;</a>"));
  Seed("xml_node", "nested", Mode(0, "<a><a><a><a><a/></a></a></a></a>"));
}

void TableSeeds() {
  XMLTable table("table");
  table.AddCol("name", XMLTableDscr::eString);
  table.AddCol("count", XMLTableDscr::eInt);
  table.AddCol("value", XMLTableDscr::eDouble);
  table.SetParam("key", "name");
  for (int i = 0; i < 3; ++i) {
    table.AddRow();
    table.MoveLast();
    table.SetRowValue(0, DString("row;&") + DString::Printf("%d", i));
    table.SetRowValue(1, i * 10);
    table.SetRowValue(2, i + 0.25);
  }
  std::unique_ptr<XMLNode> node(table.ToXMLNode("table"));
  Seed("xml_table", "table", node->Save().GetStr());
}

void CnfgSeeds() {
  Seed("cnfg", "system", Mode(0, kCnfg));
  Seed("cnfg", "user", Mode(1, kCnfg));
  Seed("cnfg", "empty", Mode(0, "<Lumigrafix/>"));
}

void CnfgLdrSeeds(const std::string& source) {
  for (const char* name : {"VyrEngine.xml", "platform.xml"}) {
    std::string plain = ReadAll(source + "/profile/config/" + name);
    Seed("cnfg_ldr", std::string("plain-") + name, Mode(1, plain));
    XMLNode doc;
    doc.Load(plain.c_str(), nullptr);
    std::unique_ptr<DKeyInfo> key(CnfgLdr::CreateKeyInfo(2));
    doc.Encrypt(key.get());
    Seed("cnfg_ldr", std::string("enciphered-") + name, Mode(0, doc.Save().GetStr()));
  }
}

void ConnSeeds() {
  std::string path = Scratch("conn.sde");
  DSDEConnFile conn(DFile(path.c_str()), "server", "5151", "db", "user", "secret");
  conn.WriteData();
  Seed("sde_conn", "conn", ReadAll(path));
}

void FileIOSeeds() {
  std::string path = Scratch("blocks.bin");
  FileIO io((DFile(path.c_str())));
  io.DoWrite();
  io.OpenFile();
  io.SaveBool(true);
  io.SaveInt(-7);
  io.SaveInt64(1LL << 40);
  io.SaveUnsigned(7);
  io.SaveUShort(9);
  io.SaveDouble(0.5);
  io.SaveChar('x');
  const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  io.SaveUChar8(eight);
  io.SaveString("text");
  XMLNode node("key");
  node.AddAttr("name", "a");
  io.SaveXMLNode(&node);
  io.SaveFile(DFile("/data/scene.tif"));
  io.CloseFile();
  std::string plan = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 12};
  Seed("file_io", "items", std::string(1, static_cast<char>(plan.size())) + plan + ReadAll(path));
}

void CanvasSeeds() {
  DCanvas canvas;
  canvas.SetSize(4, 3);
  canvas.AllocBuffer();
  canvas.FillBlack();
  canvas.GetDataLine(1)[4] = 200;
  std::string path = Scratch("canvas.cnv");
  canvas.CanvasToFile(path.c_str());
  Seed("canvas", "canvas", ReadAll(path));
}

void GridSeeds() {
  Seed("ascgrid", "grid", "ncols 3\nnrows 4\nxllcorner 10\nyllcorner 20\ncellsize 2\nNODATA_value -9999\n"
                          "1 2 3\n4 5 6\n7 8 9\n10 11 12\n");
  Seed("ascgrid", "float", "NCOLS 2\r\nNROWS 2\r\nXLLCENTER 0.5\r\nYLLCENTER 0.5\r\nCELLSIZE 1\r\n1.5 -2\r\n3e2 -9999\r\n");
  Seed("ascgrid", "short", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n");
}

void GdalSeeds() {
  GDALAllRegister();
  for (const char* format : {"GTiff", "PNG"}) {
    bool png = std::string(format) == "PNG";
    std::string path = Scratch(png ? "seed.png" : "seed.tif");
    GDALDriverH mem = GDALGetDriverByName("MEM");
    GDALDatasetH ds = GDALCreate(mem, "", 8, 8, png ? 3 : 2, png ? GDT_Byte : GDT_UInt16, nullptr);
    double transform[6] = {100, 0.5, 0, 200, 0, -0.5};
    GDALSetGeoTransform(ds, transform);
    for (int b = 1; b <= GDALGetRasterCount(ds); ++b) {
      unsigned short values[64];
      for (int i = 0; i < 64; ++i) values[i] = static_cast<unsigned short>(i * b);
      if (GDALRasterIO(GDALGetRasterBand(ds, b), GF_Write, 0, 0, 8, 8, values, 8, 8, GDT_UInt16, 0, 0) != CE_None)
        return;
    }
    GDALClose(GDALCreateCopy(GDALGetDriverByName(format), path.c_str(), ds, FALSE, nullptr, nullptr, nullptr));
    GDALClose(ds);
    Seed("gdal_raster", png ? "png" : "tiff", Mode(png ? 1 : 0, ReadAll(path)));
  }
}

void CacheSeeds() {
  std::string folder = Scratch("cache");
  fs::create_directories(folder);
  const char* files[] = {"vfs_file", "vfs_level", "vfs_tile", "tiles.dat", "vfs_int_atts", "vfs_str_atts", "vfs_dbl_atts", "vfs_stst"};
  for (int cmpr : {0, 2, 3}) {
    cachetest::CacheLayout layout;
    layout.width = 96;
    layout.height = 80;
    layout.tile = 32;
    layout.compression = [cmpr](int, int, int, int) { return cmpr; };
    cachetest::WriteCache(folder, layout);
    std::string joined;
    for (size_t i = 0; i < std::size(files); ++i) {
      if (i) joined += vyrfuzz::kPartMark;
      joined += ReadAll(folder + "/" + files[i]);
    }
    Seed("image_cache", "cache-" + std::to_string(cmpr), joined);
  }
}

std::string Message(unsigned command, const char* text) {
  DSocketBuffer b(command);
  b.SetVersion(1);
  b << 42 << 0.5 << true << DString(text);
  b.WriteBuffer("abc", 3);
  return std::string(static_cast<const char*>(b.GetBuffer()), b.GetBufferSize());
}

void SocketSeeds() {
  std::string plan = {0, 3, 6, 1, 7, 8, 9};
  std::string message = Message(18, "7.1.2");
  Seed("socket_buffer", "message", std::string(1, static_cast<char>(plan.size())) + plan + message);
  Seed("socket_buffer", "frame",
       std::string(1, static_cast<char>(0x80 | plan.size())) + plan + vyrtest::FakeServer::Frame(message));
  for (int request = 0; request < 4; ++request) {
    unsigned command = request == 0 ? 18 : request == 1 ? 36 : request == 2 ? 55 : 99;
    DSocketBuffer b(command);
    if (command == 36) b << DString("7.1.2");
    if (command == 55) b << 3 << DString("scene");
    std::string body(static_cast<const char*>(b.GetBuffer()), b.GetBufferSize());
    Seed("ips_proxy", "framed" + std::to_string(request), Mode(0x80 | request, body));
    Seed("ips_proxy", "raw" + std::to_string(request), Mode(request, vyrtest::FakeServer::Frame(body)));
  }
}

// Reply bodies of the image server (the target frames them).
std::string OpenReply(int channels) {
  srvr::WireOut w;
  w.U32(srvr::kOpenFileEx).I32(1);
  for (const char* t : {"opts", "UTM", "scene.tif", "/data/", "PROJCS", "META"})
    w.I32(static_cast<int32_t>(std::strlen(t) + 1)).CText(t);
  w.I32(channels).U8(1).I32(6).CText("GTIFF");
  for (int c = 0; c < channels; ++c) {
    w.I32(256).I32(256).I32(1).I32(1).I32(1);
    w.F64(0).F64(1).F64(0).F64(1).F64(20).F64(100).F64(200).F64(0.5);
    w.I32(4).CText("red");
    w.I32(2);
  }
  return w.Str();
}

std::string BlockReply(int width, int height) {
  const int table = 40, entry = 20;
  srvr::WireOut w;
  w.U32(srvr::kReadBlock).I32(table).I32(entry).I32(width).I32(height).I32(256).I32(256);
  w.U16(1).U8(0).U8(0).U8(1).Zero(table - 33);
  w.I32(0).I32(0).I32(table + entry).I32(width * height).U8(0).Zero(entry - 17);
  return w.Str() + std::string(static_cast<size_t>(width) * height, 'x');
}

void RemoteSeeds() {
  srvr::WireOut attr;
  attr.U32(srvr::kGetAttrInt).I32(1).I32(42);
  srvr::WireOut text;
  text.U32(srvr::kGetAttrStr).I32(1).I32(4).CText("red");
  srvr::WireOut list;
  list.U32(srvr::kGetDriverList).I32(1).I32(2).I32(6).CText("GTIFF").I32(4).CText("PNG");
  std::string mark = vyrfuzz::kPartMark;
  Seed("remote", "open", OpenReply(1));
  Seed("remote", "open-read", OpenReply(1) + mark + attr.Str() + mark + attr.Str() + mark + text.Str() + mark +
                                  BlockReply(64, 64) + mark + BlockReply(64, 64));
  Seed("remote", "open-two", OpenReply(2) + mark + BlockReply(8, 8) + mark + list.Str());
}

void SqlSeeds() {
  Seed("sql_text", "create", "CREATE TABLE t (id BIGINT IDENTITY PRIMARY KEY, v DOUBLE, c CLOB, "
                             "d TIMESTAMP DEFAULT CURRENT_TIMESTAMP)");
  Seed("sql_text", "insert", "INSERT INTO t (v, name, id) VALUES (TO_NUMBER('1'), 'it''s, id)', ?)");
  Seed("sql_text", "select", "SELECT TO_CHAR(v) FROM t WHERE a = %row% AND b = '%value%' -- 'x\n/* ' */ \"q\"\"\"");
  Seed("sql_text", "like", "'a_b*?[c]%#'");
  Seed("sql_text", "date", "{ ts '2024-01-02 03:04:05' }");
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
    return 2;
  }
  gOut = argv[1];
  vyrfuzz::Setup();
  XmlSeeds();
  TableSeeds();
  CnfgSeeds();
  CnfgLdrSeeds(VYR_SOURCE_DIR);
  ConnSeeds();
  FileIOSeeds();
  CanvasSeeds();
  GridSeeds();
  GdalSeeds();
  CacheSeeds();
  SocketSeeds();
  SqlSeeds();
  RemoteSeeds();
  return 0;
}
