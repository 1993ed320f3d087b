// The raw table the build generates from the built page.
#pragma once

#include <cstddef>

namespace gscope {

struct EmbeddedFile {
  const char* path;  // "/index.html", "/assets/index-1a2b.js", ...
  const unsigned char* begin;
  const unsigned char* end;
};

extern const EmbeddedFile embedded_files[];
extern const std::size_t embedded_file_count;

}  // namespace gscope
