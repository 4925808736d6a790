#pragma once
// Fault tests in a child process: a write that must fail for a user that
// permissions bind, or under a file size limit, without disturbing the
// suite's own process.
#include <QByteArray>
#include <QString>

#include <functional>

namespace testenv {

// Runs `body` in a forked child and returns its exit code (-1 when it did
// not exit normally).
int RunInChild(const std::function<int()>& body);

// In a child: gives up the capabilities to bypass file permissions (root's
// CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER, for good), so that
// a read-only folder or file, or another user's file, stops writes and
// mode changes as it does for any user. True when done (or nothing to give
// up).
bool DropPermissionOverride();

// Hands the file to another user (65534, "nobody": owner and group), so
// that it stands in one's own folder as another user's file. Only root can
// give a file away: false otherwise, or when it fails.
bool GiveToAnotherUser(const QString& path);

// Runs `body` in a child whose files may not grow beyond `limit` bytes;
// SIGXFSZ is ignored there, so a write past the limit fails with EFBIG
// instead of killing the child.
int RunWithFileSizeLimit(long long limit, const std::function<int()>& body);

}  // namespace testenv
