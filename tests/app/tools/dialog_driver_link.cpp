// The modal-dialog driver of the core suites, built into this suite as well
// (the tool windows run modally).
#include "tests/core/dialog_driver.cpp"
