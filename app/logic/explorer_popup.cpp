#include "app/logic/explorer_popup.h"

#include "core/controls/message_dlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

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

std::vector<TExplorerMenuItem> TExplorerPopup::MenuItems(
    const QStringList& AFiles, const std::vector<desktop::TMimeApplication>& AApplications)
{
  if (AFiles.isEmpty())
    return {};
  std::vector<TExplorerMenuItem> items;
  for (const desktop::TMimeApplication& application : AApplications) {
    const QString name =
        application.Entry.Name.isEmpty() ? application.DesktopId : application.Entry.Name;
    items.push_back({QStringLiteral("openwith"), Tr("Open With %1").arg(name), true,
                     application.DesktopId, application.Entry.Icon});
  }
  if (!items.empty())
    items.push_back({});
  items.push_back({QStringLiteral("cut"), Tr("Cut")});
  items.push_back({QStringLiteral("copy"), Tr("Copy")});
  items.push_back({});
  items.push_back({QStringLiteral("delete"), Tr("Move to Trash")});
  items.push_back({QStringLiteral("rename"), Tr("Rename")});
  return items;
}

std::vector<TExplorerMenuItem> TExplorerPopup::MenuItems(const QStringList& AFiles)
{
  return MenuItems(AFiles, desktop::ApplicationsForFiles(AFiles));
}

bool TExplorerPopup::ExecuteCommand(const QString& AVerb, const QStringList& AFiles,
                                    const QString& AApplication)
{
  const QString verb = AVerb.toLower();
  if (AFiles.isEmpty())
    return false;
  if (verb == QLatin1String("openwith")) {
    // The application must still be one the desktop offers for every file.
    for (desktop::TMimeApplication& application : desktop::ApplicationsForFiles(AFiles)) {
      if (application.DesktopId != AApplication)
        continue;
      if (desktop::StartApplication(application, AFiles))
        return true;
      ShowMessageDlg(Tr("The application \"%1\" could not be started.")
                         .arg(application.Entry.Name.isEmpty() ? application.DesktopId
                                                               : application.Entry.Name),
                     mtError, mbOK, 0);
      return false;
    }
    return false;
  }
  if (verb == QLatin1String("cut") || verb == QLatin1String("copy")) {
    FHost.CopyPaths(AFiles, verb == QLatin1String("cut"));
    return true;
  }
  bool done = false;
  if (verb == QLatin1String("delete"))
    done = FHost.DeleteToTrash(AFiles);
  else if (verb == QLatin1String("rename"))
    done = FHost.RenameFile(AFiles);
  else
    return false;
  // A cancelled or partial delete or rename may still have changed the
  // folder.
  FHost.FilesChanged();
  return done;
}

std::unique_ptr<QMimeData> FilesClipboardData(const QStringList& AFiles, bool ACut)
{
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  QByteArray marked = ACut ? "cut" : "copy";
  for (const QString& file : AFiles) {
    const QUrl url = QUrl::fromLocalFile(file);
    urls.append(url);
    marked += '\n' + url.toEncoded();
  }
  data->setUrls(urls);
  data->setText(AFiles.join(QLatin1Char('\n')));
  data->setData(QStringLiteral("x-special/gnome-copied-files"), marked);
  if (ACut)
    data->setData(QStringLiteral("application/x-kde-cutselection"), "1");
  return data;
}
