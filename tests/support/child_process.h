#pragma once
// Fault tests in a child process: a write that must fail for a user that
// permissions bind, or under a file size limit, without disturbing the
// suite's own process.
#include <QByteArray>

#include <functional>

namespace testenv {

// Runs `body` in a forked child and returns its exit code (-1 when it did
// not exit normally).
int RunInChild(const std::function<int()>& body);

// In a child: gives up the capability to bypass file permissions (root's
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so that a read-only folder
// stops writes as it does for any user. True when done (or nothing to give
// up).
bool DropPermissionOverride();

// Runs `body` in a child whose files may not grow beyond `limit` bytes;
// SIGXFSZ is ignored there, so a write past the limit fails with EFBIG
// instead of killing the child.
int RunWithFileSizeLimit(long long limit, const std::function<int()>& body);

}  // namespace testenv
