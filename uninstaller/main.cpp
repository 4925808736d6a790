// picrova-uninstall LIST-FILE: removes what the list names once the program
// that started it has ended.
#include "uninstaller/uninstall_run.h"

int main(int argc, char** argv)
{
  return UninstallMain(argc, argv);
}
