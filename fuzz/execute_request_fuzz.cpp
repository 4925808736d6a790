// The parser of execute requests that other starts send to the running
// program; a forwarded path must come back as it was sent.
#include "core/system/execute_request.h"
#include "fuzz/fuzz_target.h"
#include "platform/strict_utf8.h"

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  const std::optional<QString> text = DecodeStrictUtf8(bytes);
  if (!text)
    return;
  (void)DoExecuteMacro(*text);
  if (text->contains(u'\n') || text->contains(u'\r'))
    return;
  const std::optional<TCommand> file = DoExecuteMacro(FileOpenRequest(*text));
  if (!file || file->Cmd != cmd_FileOpen || file->Info != *text)
    std::abort();
}
