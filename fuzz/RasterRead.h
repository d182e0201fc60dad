// Raster files read the way a caller reads them: opened through the raster
// driver manager with one driver loaded, every channel's shape, attributes and
// geo-coding asked for, and blocks read at the corners and past the edges.
#pragma once

#include <string>

namespace vyrfuzz {

// Loads the driver module (a file name in the build's drivers folder) into the
// process-wide raster driver manager; once per process.
void LoadRasterDriver(const char* module);

// Opens the file through the manager, reads what a caller reads and closes it.
void ReadRaster(const std::string& path);

} // namespace vyrfuzz
