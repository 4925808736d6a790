/*
 * Forks children in which a test can change process-wide state, such as capabilities, limits and
 * signal handling, and passes the body's result back as the exit code.
 */
#include "tests/support/child_process.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

int RunInChild(const std::function<int()>& body)
{
  // Unflushed output would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0)
    return -1;
  // _exit skips the parent's exit handlers; only the low 8 bits of the result survive.
  if (pid == 0)
    ::_exit(body());
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

bool DropPermissionOverride()
{
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0)
    return false;
  // From the permitted set too: access(2) of a process whose real id is
  // root checks the permitted capabilities, not the effective ones.
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    // Each element holds 32 capabilities: CAP_FOWNER, number 3, is bit 8 of data[0].
    data[cap / 32].effective &= ~(1u << (cap % 32));
    data[cap / 32].permitted &= ~(1u << (cap % 32));
    data[cap / 32].inheritable &= ~(1u << (cap % 32));
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

bool GiveToAnotherUser(const QString& path)
{
  return ::geteuid() == 0 && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

int RunWithFileSizeLimit(long long limit, const std::function<int()>& body)
{
  return RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit rl{rlim_t(limit), rlim_t(limit)};
    // 98 marks a limit that could not be set, so a body should not return it.
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
      return 98;
    return body();
  });
}

}  // namespace testenv
