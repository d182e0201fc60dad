// Test fixture of the raster maps: memory managers started over a sandboxed
// temporary folder, every page given back at the end.
#pragma once

#include "kernel/core/CacheMngr.h"
#include "kernel/core/MemMngr.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

class RstrTestEnv : public ::testing::Test {
protected:
  void SetUp() override {
    mmSetTempFileDir(DString((sandbox.Path() + "/").c_str()), false);
    mmInit();
    cache = &mmGetCacheMngr();
  }
  void TearDown() override { cache->FreeAll(); }

  vyrtest::Sandbox sandbox;
  CacheMngr* cache = nullptr;
};
