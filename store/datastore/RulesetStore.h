// RulesetStore: one rule set with its text, its descriptive data, the file it
// was read from and its rule set and numbered version in the data store of the
// open workspace.
#pragma once

#include "found/base/DString.h"
#include "found/file/DFile.h"

#include <cstdint>

class Store;

class RulesetStore {
public:
  RulesetStore();
  RulesetStore(const RulesetStore& other) = default;
  RulesetStore& operator=(const RulesetStore& other) = default;
  ~RulesetStore() = default;

  int64_t GetObjID() const { return iObjID; }
  void SetObjID(int64_t id) { iObjID = id; }
  int64_t GetVerID() const { return iVerID; }
  void SetVerID(int64_t id) { iVerID = id; }
  const DString& GetName() const { return sName; }
  void SetName(const char* name) { sName = name ? name : ""; }
  const DString& GetDescr() const { return sDescr; }
  void SetDescr(const char* text) { sDescr = text ? text : ""; }
  const DString& GetState() const { return sState; }
  void SetState(const DString& state) { sState = state; }
  const DString& GetComments() const { return sComments; }
  void SetComments(const char* text) { sComments = text ? text : ""; }
  const DString& GetContent() const { return sContent; }
  // A new text makes the object modified; the current text or null changes nothing.
  void SetContent(const char* text);
  const DString& GetFilePath() const { return sFilePath; }
  void SetFilePath(const char* path);
  const DString& GetKeywords() const { return sKeywords; }
  void SetKeywords(const char* text) { sKeywords = text ? text : ""; }
  int GetVerNumber() const { return iVerNumber; }
  void SetVerNumber(int number) { iVerNumber = number; }
  const DFile& GetVersFile() const { return versFile; }
  void SetVersFile(const DFile& file) { versFile = file; }
  // The file's last-write time as read (100-ns units since 1601-01-01 UTC, decimal).
  const DString& GetFileModifyTime() const { return sFileTime; }

  void SetModified();
  // Neither a stored version nor a read file matches the text.
  bool IsModified() const { return iVerID == 0 && sFileTime.IsEmpty(); }
  void Clear();
  void DisconnectFromStore();
  bool IsConnectedToStore() const;
  DString GetFullDisplayName() const;

  bool LoadFromStore(bool withContent);
  bool LoadContentOnly();
  bool LoadFromFile(const char* path, bool loadText, bool storeIfNew);
  bool SaveToFile(const char* path);
  // The saves stop at an insert that gives no id and return false with the
  // store's error in error.
  bool SaveNewToStore(DString& error);
  bool SaveNewVersionToStore(DString& error);
  bool SaveMetaDataToStore(DString& error);
  bool SaveVersionMetaDataToStore(DString& error);
  bool DeleteRulesetAll();
  bool FindInDBByFilePath(const char* path);

  static bool GetMostRecentRulesetVersionId(int64_t rlstId, int64_t& verId);
  static bool GetRlstIdFromVerId(int64_t verId, int64_t& rlstId);

private:
  static Store* GetStore();

  int64_t iObjID = 0;
  int64_t iVerID = 0;
  DString sName;
  DString sDescr;
  DString sState;
  DString sComments;
  DString sContent;
  DString sFilePath;
  DString sFileTime;
  DString sKeywords;
  int iVerNumber = 0;
  DFile versFile;
};
