// The JPEG fixtures of the imaging suites, built into this suite as well
// (the wizards' files are made from them).
#include "tests/imaging/jpeg_fixtures.cpp"
