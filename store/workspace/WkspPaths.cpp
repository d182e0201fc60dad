// Wksp: input folders with the variables of stored paths, and root paths.
#include "store/workspace/Wksp.h"

#include "found/file/DFile.h"
#include "found/file/DPath.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {
const int kVarLen = sizeof(Wksp::kInputFolderVar) - 1;
// The root without trailing separators and with one '/' appended.
DString OneTrailingSep(const char* path) {
  DString text(path ? path : "");
  text.Replace('\\', '/');
  while (!text.IsEmpty() && text.GetAt(text.GetLength() - 1) == '/') text.Delete(text.GetLength() - 1, 1);
  return text + "/";
}
} // namespace

DString Wksp::NormFolder(const char* folder) {
  DString text(folder ? folder : "");
  text.Replace('\\', '/');
  if (!text.IsEmpty() && text.GetAt(text.GetLength() - 1) != '/') text += '/';
  return text;
}

int Wksp::AddInputFolder(const char* folder) {
  if (!folder || !*folder) return -1;
  int i = FindInputFolder(NormFolder(folder));
  if (i >= 0) return i;
  SetInfoModified();
  return vInputFldrs.Add(NormFolder(folder));
}

int Wksp::FindInputFolder(const char* folder) const {
  for (int i = 0; i < vInputFldrs.GetSize(); ++i)
    if (vInputFldrs[i] == (folder ? folder : "")) return i;
  return -1;
}

int Wksp::FindInputFolderInPath(const char* path) const {
  if (!path) return -1;
  DString text(path);
  text.Replace('\\', '/');
  int best = -1, bestLen = 0;
  for (int i = 0; i < vInputFldrs.GetSize(); ++i) {
    int len = vInputFldrs[i].GetLength();
    if (len > bestLen && strncmp(text, vInputFldrs[i], len) == 0) {
      best = i;
      bestLen = len;
    }
  }
  return best;
}

const char* Wksp::GetInputFolder(int index) const {
  return index >= 0 && index < vInputFldrs.GetSize() ? vInputFldrs[index].GetStr() : nullptr;
}

bool Wksp::SetInputFolder(int index, const char* folder) {
  if (index < 0 || index >= vInputFldrs.GetSize() || !folder || !*folder) return false;
  vInputFldrs[index] = NormFolder(folder);
  SetInfoModified();
  return true;
}

bool Wksp::RemoveInputFolderPath(DString& path, int idx) const {
  if (idx < 0 || idx >= vInputFldrs.GetSize()) return false;
  DString text;
  text.Format("%s%d;%d}%s", kInputFolderVar, idx, vInputFldrs[idx].GetLength(), path.GetStr());
  path = text;
  return true;
}

bool Wksp::ParseInputPathParams(const char* path, int& index, int& length, int& end) {
  index = -1;
  length = 0;
  end = 0;
  if (!path || !*path || !strstr(path, kInputFolderVar)) return true;
  // The variable is read from the start of the text, as it is written.
  if (strncmp(path, kInputFolderVar, kVarLen) != 0) return true;
  int total = static_cast<int>(strlen(path));
  int pos = kVarLen;
  while (pos < total && path[pos] != ';' && path[pos] != '}') ++pos;
  if (pos >= total) return false;
  index = atoi(DString(path + kVarLen).Left(pos - kVarLen));
  if (path[pos] == '}') {
    end = std::min(pos + 2, total);
    return true;
  }
  int digits = pos + 1;
  while (digits < total && isdigit(static_cast<unsigned char>(path[digits]))) ++digits;
  length = atoi(DString(path + pos + 1).Left(digits - pos - 1));
  end = digits < total && path[digits] == '}' ? digits + 1 : 0;
  return true;
}

int Wksp::ExtractInputFolderIndexFromPath(const char* path) {
  int index, length, end;
  return ParseInputPathParams(path, index, length, end) ? index : -1;
}

DString Wksp::ResolveInputPath(const char* path, bool noSubst) {
  if (!path || !*path) return DString();
  int index, length, end;
  ParseInputPathParams(path, index, length, end);
  int total = static_cast<int>(strlen(path));
  Wksp* wksp = Instance();
  if (wksp->IsPresent() && index >= 0 && index < wksp->vInputFldrs.GetSize() && !noSubst)
    return wksp->vInputFldrs[index] + (path + std::min(end + length, total));
  return DString(path + std::min(end, total));
}

// ---- roots

DString Wksp::GetRoot(ROOT_TYPE type) const {
  DString folder = StripFile(DFile(GetFilePath()).GetPhysFilePath());
  if (type == ROOT_OUTPUT && !sOutRoot.IsEmpty()) return sOutRoot;
  if (type == ROOT_CONN_FILES && !sConnRoot.IsEmpty()) return sConnRoot;
  return folder;
}

void Wksp::SetRoot(ROOT_TYPE type, const char* path) {
  if (type == ROOT_OUTPUT) sOutRoot = OneTrailingSep(path);
  else if (type == ROOT_CONN_FILES) sConnRoot = OneTrailingSep(path);
  SetInfoModified();
}

DString Wksp::GetAuxImgRoot(const char* root) {
  DString text(root ? root : "");
  while (!text.IsEmpty() && IsPathSep(text.GetAt(text.GetLength() - 1))) text.Delete(text.GetLength() - 1, 1);
  return text + "/aux_images/";
}

bool Wksp::MakeAbsolutePath(DString& path, ROOT_TYPE type) {
  Wksp* wksp = Instance();
  if (path.IsEmpty() || path.Find("{:") >= 0 || IsAbsolutePath(path) || !(wksp->bPresent || wksp->bLoading))
    return false;
  DString root = wksp->GetRoot(type);
  if (root.IsEmpty()) return false;
  DString rest = path;
  StripRoot(rest, root);
  AppendPath(root, rest);
  path = root;
  return true;
}

bool Wksp::MakeRelativePath(DString& path, ROOT_TYPE type) {
  Wksp* wksp = Instance();
  if (path.IsEmpty() || path.Find("{:") >= 0 || !IsAbsolutePath(path) || !(wksp->bPresent || wksp->bLoading))
    return false;
  DString root = wksp->GetRoot(type);
  if (root.IsEmpty()) return false;
  return StripRoot(path, root);
}
