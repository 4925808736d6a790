#include "platform/xdg_paths.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(XdgPaths, FollowTheEnvironmentAndIgnoreRelativeValues)
{
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", "/some/where");
  EXPECT_EQ(xdg::ConfigHome(), "/some/where");
  qputenv("XDG_CONFIG_HOME", "relative/path");
  EXPECT_EQ(xdg::ConfigHome(), xdg::HomeDir() + "/.config");
  qputenv("XDG_CONFIG_HOME", saved);
}

TEST(XdgPaths, TestMainGivesEveryRunPrivateFolders)
{
  // The test main points HOME and the XDG folders at a temporary folder.
  EXPECT_TRUE(xdg::DataHome().startsWith(xdg::HomeDir()));
  EXPECT_TRUE(QDir(xdg::RuntimeDir()).exists());
}
