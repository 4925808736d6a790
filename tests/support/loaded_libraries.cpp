/*
 * Walks the objects loaded into this process and compares each one's file name, without its
 * folder, with the given start.
 */
#include "tests/support/loaded_libraries.h"

#include <link.h>

#include <cstring>

bool LibraryIsLoaded(const std::string& fileNameStart)
{
  struct TSearch {
    const std::string* Start;
    bool Found;
  } search{&fileNameStart, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<TSearch*>(data);
        const char* path = info->dlpi_name ? info->dlpi_name : "";
        const char* slash = std::strrchr(path, '/');
        const char* name = slash ? slash + 1 : path;
        if (std::strncmp(name, s->Start->c_str(), s->Start->size()) == 0)
          s->Found = true;
        // Non-zero ends dl_iterate_phdr at the first match, zero goes on.
        return s->Found ? 1 : 0;
      },
      &search);
  return search.Found;
}
