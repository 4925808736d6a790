/*
 * Holds file helpers for tests and two guards, one for a raw-named file and one for the time zone,
 * that undo their change when destroyed.
 */
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace testenv {

QString DataPath(const QString& name)
{
  return QStringLiteral(PICROVA_TEST_DATA_DIR) + "/" + name;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // A failed ASSERT leaves only this function, and the calling test runs on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.readAll();
}

TRawNamedFile::TRawNamedFile(QByteArray path, const QByteArray& bytes) : FPath(std::move(path))
{
  // O_EXCL makes an existing name an error instead of writing into its file.
  const int fd = ::open(FPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0) << FPath.constData();
  if (fd < 0)
    return;
  EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
  ::close(fd);
}

TRawNamedFile::~TRawNamedFile()
{
  ::unlink(FPath.constData());
}

TScopedTimeZone::TScopedTimeZone(const char* zone)
{
  // Copied, since setenv may replace the text getenv points to; the flag tells an empty TZ from an
  // unset one.
  if (const char* old = std::getenv("TZ")) {
    FOld = old;
    FHadOld = true;
  }
  ::setenv("TZ", zone, 1);
  ::tzset();
}

TScopedTimeZone::~TScopedTimeZone()
{
  if (FHadOld)
    ::setenv("TZ", FOld.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace testenv
