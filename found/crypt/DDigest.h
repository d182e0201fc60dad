// Message digests through Crypto++: SHA-1 as lower-case hexadecimal text.
#pragma once

#include "found/base/DString.h"

#include <cstddef>

// SHA-1 of the bytes, as 40 lower-case hexadecimal digits without separators.
DString Sha1Hex(const void* data, size_t size);
inline DString Sha1Hex(const DString& text) { return Sha1Hex(text.GetStr(), static_cast<size_t>(text.GetLength())); }
