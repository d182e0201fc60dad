// Per-thread text buffers for modules loaded at run time. A module's own
// thread_local lives in dynamic TLS, which the leak checkers of gcc 12 and
// clang 14 now and then misread and crash on; these buffers live in the
// foundation library's TLS, which is set up when the program starts.
#pragma once

#include <string>

// The calling thread's buffer under key (the address of an object of the caller's
// module). It lives until the thread ends.
std::string& ThreadText(const void* key);

// The calling thread's pointer under key; null until set.
void*& ThreadPtr(const void* key);
