#pragma once
// A desktop of its own for one test: the user's data and configuration
// folders and the system's ones (XDG_DATA_DIRS, XDG_CONFIG_DIRS) point into
// temporary folders while the object lives, so that only the application
// entries, lists and caches a test writes are seen. The system's type
// database stays visible, so that files still have their types.
#include "tests/app/logic/private_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace testdesktop {

enum class TFolder { User, System };

class TFakeDesktop {
 public:
  TFakeDesktop()
  {
    EXPECT_TRUE(QFile::link(QStringLiteral("/usr/share/mime"), FSystemData.Folder() + "/mime"));
  }

  [[nodiscard]] QString Applications(TFolder AFolder) const
  {
    return (AFolder == TFolder::User ? FUserData.Folder() : FSystemData.Folder()) +
           "/applications";
  }

  // An application entry "<id>" with a name, the types it names and an
  // Exec line, plus any further lines of its group.
  void AddEntry(TFolder AFolder, const QString& AId, const QString& AName, const QString& ATypes,
                const QString& AExec, const QByteArray& AMore = {}) const
  {
    QByteArray text = "[Desktop Entry]\nType=Application\nName=" + AName.toUtf8() +
                      "\nExec=" + AExec.toUtf8() + "\n";
    if (!ATypes.isEmpty())
      text += "MimeType=" + ATypes.toUtf8() + "\n";
    text += AMore;
    testenv::WriteFile(Applications(AFolder) + "/" + AId, text);
  }

  // The user's list of defaults.
  void WriteUserList(const QByteArray& AText) const
  {
    testenv::WriteFile(FUserConfig.Folder() + "/mimeapps.list", AText);
  }
  // The list of a system's application folder, counting after the user's.
  void WriteSystemList(const QByteArray& AText) const
  {
    testenv::WriteFile(Applications(TFolder::System) + "/mimeapps.list", AText);
  }
  void WriteCache(TFolder AFolder, const QByteArray& AText) const
  {
    testenv::WriteFile(Applications(AFolder) + "/mimeinfo.cache", AText);
  }

 private:
  TPrivateFolder FUserData{"XDG_DATA_HOME"};
  TPrivateFolder FSystemData{"XDG_DATA_DIRS"};
  TPrivateFolder FUserConfig{"XDG_CONFIG_HOME"};
  TPrivateFolder FSystemConfig{"XDG_CONFIG_DIRS"};
};

}  // namespace testdesktop
