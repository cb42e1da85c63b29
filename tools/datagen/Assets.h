#pragma once

#include <string>

// Each family writes its files into the data folder given.
void writeInterfaceArt(const std::string& dataDir);
void writeSprites(const std::string& dataDir);
void writeMaps(const std::string& dataDir);
void writeSounds(const std::string& dataDir);
