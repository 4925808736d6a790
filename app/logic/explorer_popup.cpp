#include "app/logic/explorer_popup.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString Tr(const char* text)
{
  return QCoreApplication::translate("TExplorerPopup", text);
}

}  // namespace

QStringList TExplorerPopup::ExistingFiles(const QStringList& AFiles)
{
  QStringList files;
  for (const QString& file : AFiles)
    if (!file.isEmpty() && QFileInfo::exists(file))
      files.append(file);
  return files;
}

std::vector<TExplorerMenuItem> TExplorerPopup::MenuItems(const QStringList& AFiles)
{
  if (AFiles.isEmpty())
    return {};
  const bool single = AFiles.size() == 1;
  return {
      {QStringLiteral("openas"), Tr("Open with Default Application"), single},
      {{}, {}, true},
      {QStringLiteral("copy"), Tr("Copy Path"), true},
      {QStringLiteral("delete"), Tr("Move to Trash"), true},
      {QStringLiteral("rename"), Tr("Rename"), true},
  };
}

bool TExplorerPopup::ExecuteCommand(const QString& AVerb, const QStringList& AFiles)
{
  const QString verb = AVerb.toLower();
  bool known = false;
  for (const TExplorerMenuItem& item : MenuItems(AFiles)) {
    if (!item.Verb.isEmpty() && item.Verb == verb) {
      if (!item.Enabled)
        return false;
      known = true;
    }
  }
  if (!known)
    return false;
  if (verb == QLatin1String("openas"))
    return FHost.OpenWithDesktop(AFiles.first());
  if (verb == QLatin1String("copy")) {
    FHost.CopyPaths(AFiles);
    return true;
  }
  bool done = false;
  if (verb == QLatin1String("delete"))
    done = FHost.DeleteToTrash(AFiles);
  else if (verb == QLatin1String("rename"))
    done = FHost.RenameFile(AFiles);
  // A cancelled or partial delete may still have changed the folder.
  FHost.FilesChanged();
  return done;
}
