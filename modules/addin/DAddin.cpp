// Add-in objects and their holders.
#include "modules/addin/DAddin.h"

DAddinBase::~DAddinBase() = default;

DAddinHolder::~DAddinHolder() {
  pAddin = nullptr;
  hModule = nullptr;
}

void DDriverHolder::CleanUp() {
  if (pAddin) delete pAddin;
}
