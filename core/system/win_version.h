#pragma once
// The Windows version flags that decide a few choices of the user interface
// (the dialog font, the system name in the system report).
//
// On Linux they stand for "a current system": the running system counts as
// the NT family at version 10 below build 22000, so IsWinNT through IsWin10
// are true (every "this version or newer" branch takes the modern path) and
// IsWin11 is false (the system report names the distribution instead of
// "Windows 11"). ComputeWinVersionFlags holds the rules themselves, for any
// reported version.
struct TWinVersionFlags {
  bool IsWinNT = false;
  bool IsWin2000 = false;
  bool IsWinXP = false;
  bool IsWinVista = false;
  bool IsWin7 = false;
  bool IsWin8 = false;
  bool IsWin10 = false;
  bool IsWin11 = false;
};

TWinVersionFlags ComputeWinVersionFlags(bool isNT, int major, int minor, int build);

// The flags of the running system, computed once.
const TWinVersionFlags& WinVersionFlags();
bool IsWinNT();
bool IsWin2000();
bool IsWinXP();
bool IsWinVista();
bool IsWin7();
bool IsWin8();
bool IsWin10();
bool IsWin11();
