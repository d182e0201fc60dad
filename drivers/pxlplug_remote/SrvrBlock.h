// Decoding of the image server's block replies: one block, or the tiles of a pyramid
// level placed and scaled into the caller's buffer.
#pragma once

#include <cstddef>

// Decodes the reply body into buffer (bufW x bufH values of the channel's data type)
// for the source rectangle (x, y, w, h). Reports and fails for an unknown block type
// or compression and for every offset, length or tile that does not fit.
bool DecodeSrvrBlock(const char* body, size_t length, int dataType, int x, int y, int w, int h, void* buffer,
                     int bufW, int bufH);

// Reports a reply whose contents do not fit its body.
void ReportBadReply(const char* operation, const char* what);
