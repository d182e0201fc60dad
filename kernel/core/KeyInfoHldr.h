// The engine's key holder: the key and vector of enciphered rule sets, class
// hierarchies, protocols and project parts, for the span of one load or save.
#pragma once

class DKeyInfo;

// The key keeps files from casual reading only: anyone with the program has it.
class KeyInfoHldr {
public:
  // Every purpose (callers pass 1 or 2) gives the same key and vector. A setting
  // that is not 32 hexadecimal digits leaves the holder empty, with a warning.
  explicit KeyInfoHldr(unsigned purpose);
  ~KeyInfoHldr();
  KeyInfoHldr(const KeyInfoHldr&) = delete;
  KeyInfoHldr& operator=(const KeyInfoHldr&) = delete;

  // The record, or null when the holder is empty.
  DKeyInfo* Get() const { return pKeyInfo; }

  // Names of the settings that replace the built-in key and vector.
  static constexpr const char* kKeySetting = "VYR_ENGINE_KEY";
  static constexpr const char* kIVSetting = "VYR_ENGINE_IV";

private:
  DKeyInfo* pKeyInfo = nullptr;
};
