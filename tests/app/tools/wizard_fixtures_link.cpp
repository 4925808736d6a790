// The wizards' file fixtures of the logic suite and the JPEG fixtures under
// them, built into this suite as well.
#include "tests/app/logic/wizard_fixtures.cpp"
#include "tests/imaging/jpeg_fixtures.cpp"
