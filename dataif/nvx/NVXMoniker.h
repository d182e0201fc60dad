// NVXMoniker: the reference to readable data: a file path, a node inside a
// container file ("file?node path") or an http path. Driver, node and repository
// are resolved when first needed and stay owned by the moniker.
#pragma once

#include "dataif/nvx/NVXTypes.h"
#include "found/base/DString.h"
#include "found/file/DFile.h"

class NVXDrvr;

class NVXMoniker {
public:
  NVXMoniker();
  explicit NVXMoniker(const DFile& file);
  // With a driver the text is taken as it is and the driver is not looked up.
  NVXMoniker(const DString& text, NVXDrvr* drvr);
  // Copies text and driver and takes over the source's node and repository use.
  NVXMoniker(const NVXMoniker& source);
  NVXMoniker(NVXMoniker&& source) noexcept;
  // Copies text and driver only.
  NVXMoniker& operator=(const NVXMoniker& other);
  // Takes over text, driver, node and repository use.
  NVXMoniker& operator=(NVXMoniker&& other) noexcept;
  ~NVXMoniker();

  void SetMoniker(const DString& text);
  void SetDrvr(NVXDrvr* drvr);
  const DString& GetMoniker() const { return m_text; }

  NVXDrvr* GetDrvr() const;
  NVXNode* GetNode() const;
  bool HasChldrn(int32_t mask) const;
  bool Exist() const;
  bool CanRead() const;
  // Finds the file: its own path, else a file of the same name in the current folder.
  bool Search(const char* text);

  DString GetName() const;
  DString GetDisplayName() const { return GetName(); }
  DString GetFrmtExtn() const;
  DString GetPathOnDisk() const;
  bool IsPhysFilePath() const { return m_text.Find('?') < 0; }
  bool IsHttpPath() const;

private:
  bool HasRealDrvr() const;
  void Release() const;
  void ResolveDrvr() const;

  DString m_text;
  mutable NVXDrvr* m_drvr;
  mutable NVXNode* m_node = nullptr;
  mutable NVXRepository m_repo = nullptr;
};
