// Layout codes: the hexadecimal code text and the raw 256-byte code array,
// read, checked and, when they pass, built into nested arrangers whose own
// coding must give the same codes back. The first byte chooses the form: even
// for a text, odd for an array.
#include "fuzz/fuzz_target.h"
#include "printing/arranger.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>

namespace {

QApplication& Application()
{
  static int argc = 1;
  static char name[] = "arrange_codes_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  Application();
  if (bytes.isEmpty())
    return;
  TArrangeCodeArray codes{};
  const QByteArray rest = bytes.mid(1);
  if ((bytes[0] & 1) == 0) {
    if (!ParseArrangeCodeString(QString::fromLatin1(rest), codes))
      return;
  } else {
    std::memcpy(codes.data(), rest.constData(),
                std::min<std::size_t>(std::size_t(rest.size()), sizeof(codes)));
  }
  if (!ValidateArrangeCodes(codes))
    return;
  TArranger arranger;
  arranger.resize(320, 240);
  arranger.BuildByCodeKeepClients(codes);
  TArrangeCodeArray back{};
  arranger.RecursiveGetCoding(back);
  for (int i = 0; i < codes[0].NoOfCodes; ++i) {
    TArrangeCode expected = codes[std::size_t(i)];
    if (expected.NoOfClients == 0)
      expected.NoOfClients = 1;  // an arranger has at least one slot
    if (!(back[std::size_t(i)] == expected))
      std::abort();
  }
}
