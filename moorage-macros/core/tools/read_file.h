// Reading a whole file, for the tools.
#pragma once

#include <cstdio>
#include <string>

namespace moorage::tools {

// Appends the bytes of the file at `path` to `out`; false when it cannot be
// read.
inline bool read_file(const char* path, std::string& out) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    out.append(buffer, n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

}  // namespace moorage::tools
