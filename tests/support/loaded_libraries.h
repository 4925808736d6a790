#pragma once
// Whether a shared library is mapped into this process, by the start of its
// file name ("libsane.so"): for the libraries the program opens at their
// first use, not at its start.
#include <string>

bool LibraryIsLoaded(const std::string& fileNameStart);
