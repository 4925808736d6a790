#include "app/logic/help_pages.h"

#include "core/link_label.h"
#include "core/message_dlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

QString HelpPagePath(const QString& helpFolder, const QString& topic)
{
  QString relative = topic.trimmed();
  relative.replace(u'\\', u'/');
  if (relative.isEmpty() || relative.startsWith(u'/'))
    return QString();
  const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
  if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
    return QString();
  relative = parts.join(u'/');
  if (!relative.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) &&
      !relative.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
    relative += QStringLiteral(".html");
  QString folder = helpFolder;
  if (!folder.endsWith(u'/'))
    folder += u'/';
  return folder + relative;
}

QString ProgramHelpFolder()
{
  return QCoreApplication::applicationDirPath() + QStringLiteral("/help");
}

bool OpenHelpTopic(const QString& helpFolder, const QString& topic)
{
  const QString page = HelpPagePath(helpFolder, topic);
  if (page.isEmpty() || !QFileInfo(page).isFile()) {
    ShowMessageDlg(QStringLiteral("The help page of \"%1\" is not installed (%2).")
                       .arg(topic, page.isEmpty() ? helpFolder : page),
                   mtError, mbOK, 0);
    return false;
  }
  return OpenLink(QUrl::fromLocalFile(page));
}
