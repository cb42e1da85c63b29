#pragma once

#include <functional>
#include <string>

// Makes the file at path anew: write is given a path beside it to create the whole file at
// (throwing std::runtime_error when it cannot), which is then renamed over path. A reader of
// path sees the old file or the new one, never a part of either. The temporary name carries
// the process id, so generators that run at once into one folder never share a temporary; it
// keeps the extension, so a temporary left behind is ignored as the generated files are.
void replaceFile(const std::string& path, const std::function<void(const std::string& temporary)>& write);
