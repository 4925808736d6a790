// The modal-dialog driver of the core suites, built into this suite as well
// (the print preview runs modally).
#include "tests/core/dialog_driver.cpp"
