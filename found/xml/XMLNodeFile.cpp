// XMLNode loading from and saving to files.
#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "found/xml/XMLNode.h"

#include <cstdio>
#include <string>

namespace {

struct FileSource {
  FILE* file;
  bool skipped = false;
};

// Reads the file from its first "<" on: a byte order mark, blank lines or
// stray text before it are skipped.
size_t ReadFromFirstTag(void* source, char* buf, size_t size) {
  auto* src = static_cast<FileSource*>(source);
  if (size == 0) return 0;
  if (!src->skipped) {
    src->skipped = true;
    int c;
    while ((c = std::fgetc(src->file)) != EOF && c != '<') {
    }
    if (c == EOF) return 0;
    buf[0] = '<';
    return 1 + std::fread(buf + 1, 1, size - 1, src->file);
  }
  return std::fread(buf, 1, size, src->file);
}

bool LoadFile(XMLNode* node, const DFile& file) {
  FILE* f = std::fopen(file.GetPhysFile().GetStr(), "r");
  if (!f) return false;
  FileSource source{f};
  bool ok = node->ParseFrom(&ReadFromFirstTag, &source);
  std::fclose(f);
  return ok;
}

} // namespace

bool XMLNode::Load(const DFile& file, const char* name) { return LoadFile(this, file) && SelectNamed(name); }

bool XMLNode::LoadPath(const DFile& file, const char* path) { return LoadFile(this, file) && SelectPath(path); }

XMLNode* XMLNode::Create(const DFile* file, const char* name) {
  if (!file) return nullptr;
  auto* node = new XMLNode;
  if (node->Load(*file, name)) return node;
  delete node;
  return nullptr;
}

XMLNode* XMLNode::Open(const DFile* file, const char* path) {
  if (!file) return nullptr;
  auto* node = new XMLNode;
  if (node->LoadPath(*file, path)) return node;
  delete node;
  return nullptr;
}

bool XMLNode::Save(const DFile* file, bool append) const {
  if (!file) return false;
  DString target = file->GetPhysFile();
  if (target.IsEmpty()) return false;
  std::string text;
  if (!WriteText(text, true)) return false;
  if (append) {
    FILE* f = std::fopen(target.GetStr(), "a");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
  }
  return WriteFileReplace(target.GetStr(), text.data(), text.size());
}
