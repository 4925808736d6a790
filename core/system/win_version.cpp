/*
 * Turns a reported version into cumulative flags, each one after the first requiring an older one,
 * and answers the IsWin queries from a single set computed on first use.
 */
#include "core/system/win_version.h"

TWinVersionFlags ComputeWinVersionFlags(bool isNT, int major, int minor, int build)
{
  TWinVersionFlags f;
  f.IsWinNT = isNT;
  f.IsWin2000 = f.IsWinNT && major > 4;
  f.IsWinXP = f.IsWin2000 && (major > 5 || (major == 5 && minor > 0));
  f.IsWinVista = f.IsWin2000 && major > 5;
  // Version 6.1 passes here with minor 1 but stops at IsWin8, which needs minor 2 or a higher
  // major.
  f.IsWin7 = f.IsWinVista && (major > 6 || (major == 6 && minor > 0));
  f.IsWin8 = f.IsWin7 && (major > 6 || (major == 6 && minor > 1));
  f.IsWin10 = f.IsWin8 && major > 9;
  f.IsWin11 = f.IsWin10 && build > 21999;
  return f;
}

const TWinVersionFlags& WinVersionFlags()
{
  static const TWinVersionFlags flags = ComputeWinVersionFlags(true, 10, 0, 0);
  return flags;
}

bool IsWinNT() { return WinVersionFlags().IsWinNT; }
bool IsWin2000() { return WinVersionFlags().IsWin2000; }
bool IsWinXP() { return WinVersionFlags().IsWinXP; }
bool IsWinVista() { return WinVersionFlags().IsWinVista; }
bool IsWin7() { return WinVersionFlags().IsWin7; }
bool IsWin8() { return WinVersionFlags().IsWin8; }
bool IsWin10() { return WinVersionFlags().IsWin10; }
bool IsWin11() { return WinVersionFlags().IsWin11; }
