// The command-line decoder with the main window's switches: the input is
// the argument list, one argument per line. Paths name nothing here, so
// they are only reported; switches are queued.
#include "core/system/command_line.h"
#include "fuzz/fuzz_target.h"

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  QStringList arguments{QStringLiteral("picrova")};
  for (const QByteArray& line : bytes.split('\n'))
    arguments << QString::fromUtf8(line);
  TCommandLine decoder;
  static const char* const kSwitches[] = {"?",  "help", "ft", "dm:", "paste", "fs", "ss:",
                                          "sc:", "ui",  "q",  "mw",  "p",     "r",  "m3u:"};
  int tag = 0;
  for (const char* sw : kSwitches)
    decoder.AddSwitch(tag++, QLatin1String(sw));
  decoder.DecodeCmdLine(false, arguments);
  for (const int t : {11, 10})
    decoder.MoveCommandToFront(t);
  decoder.MoveCommandToEnd(8);
  QString value;
  (void)GetCmdSwitchValue(QStringLiteral("setlng:"), value, arguments);
  (void)FindCmdSwitch(QStringLiteral("nohist"), arguments);
  if (decoder.ProcessCommand() || decoder.Count() != 0)
    std::abort();
}
