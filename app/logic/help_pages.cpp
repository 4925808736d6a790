/*
 * Turns a help topic into a page below a help folder and opens it, and opens links by their kind.
 * OpenHelpTopic asks FindHelpPage, which takes the plain path from HelpPagePath and, when no such
 * file exists, walks the folders again ignoring case. An empty path means a refused topic, a path
 * that is no file a missing page; both end in the same message. Nothing but the fixed topic list
 * is kept between calls.
 */
#include "app/logic/help_pages.h"

#include "core/link_label.h"
#include "core/controls/message_dlg.h"
#include "core/files/shell_helpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString HelpPagePath(const QString& helpFolder, const QString& topic)
{
  QString relative = topic.trimmed();
  // Done before the checks below, so that "..\x" is split and refused just as "../x" is.
  relative.replace(u'\\', u'/');
  if (relative.isEmpty() || relative.startsWith(u'/'))
    return QString();
  // Empty parts are dropped, so "a//b/" becomes "a/b.html".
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

QString FindHelpPage(const QString& helpFolder, const QString& topic)
{
  const QString page = HelpPagePath(helpFolder, topic);
  if (page.isEmpty() || QFileInfo(page).isFile())
    return page;
  // Topics are written with either case of their first letters; the pages
  // keep the case they were installed with.
  QString folder = helpFolder;
  if (!folder.endsWith(u'/'))
    folder += u'/';
  // HelpPagePath ends the folder with the same slash, so cutting off this length leaves just the
  // topic's parts.
  const QStringList parts = page.mid(folder.size()).split(u'/');
  QString found = folder;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const bool last = i == parts.size() - 1;
    const QStringList names = QDir(found).entryList(
        (last ? QDir::Files : QDir::Dirs) | QDir::NoDotAndDotDot | QDir::Hidden);
    QString match;
    // An exact name ends the search; otherwise the last listed name that differs only in case is
    // taken. With "Use" and "use" both present, the topic's "use" picks "use", and the next part
    // is looked for in that folder alone.
    for (const QString& name : names)
      if (name.compare(parts[i], Qt::CaseInsensitive) == 0) {
        match = name;
        if (name == parts[i])
          break;
      }
    // The plain path goes back although no such file exists, so that OpenHelpTopic can name it in
    // its message.
    if (match.isEmpty())
      return page;
    found += match;
    if (!last)
      found += u'/';
  }
  return found;
}

const QStringList& ProgramHelpTopics()
{
  static const QStringList topics{
      QStringLiteral("common/Language/Language-1"),
      QStringLiteral("common/print/PrintSettings"),
      QStringLiteral("picrova/Edit/EditResample"),
      QStringLiteral("picrova/edit/EditScreenCapture"),
      QStringLiteral("picrova/MainOverview"),
      QStringLiteral("picrova/MP3/MP3MusicExplorer"),
      QStringLiteral("picrova/mp3/MP3TagEditor"),
      QStringLiteral("picrova/preferences/PrefGeneral"),
      QStringLiteral("picrova/Preferences/PrefDisplay"),
      QStringLiteral("picrova/Preferences/PrefFileAssos"),
      QStringLiteral("picrova/Preferences/PrefMore"),
      QStringLiteral("picrova/Preferences/PrefThumbnails"),
      QStringLiteral("Picrova/Print/PrintSetup"),
      QStringLiteral("picrova/Print/PrintCardLayout"),
      QStringLiteral("picrova/use/UseBatchRename"),
      QStringLiteral("picrova/Use/UseSoundInterface"),
      QStringLiteral("picrova/wizards/wiz_Duplicates"),
      QStringLiteral("picrova/wizards/wiz_Rotate"),
      QStringLiteral("picrova/wizards/wiz_TimeStamp"),
  };
  return topics;
}

bool OpenHelpTopic(const QString& helpFolder, const QString& topic)
{
  const QString page = FindHelpPage(helpFolder, topic);
  if (page.isEmpty() || !QFileInfo(page).isFile()) {
    // Both values go in with one call, so that a "%2" within the topic stays as it is.
    ShowMessageDlg(QStringLiteral("The help page of \"%1\" is not installed (%2).")
                       .arg(topic, page.isEmpty() ? helpFolder : page),
                   mtError, mbOK, 0);
    return false;
  }
  return OpenLink(QUrl::fromLocalFile(page));
}

bool OpenProgramLink(const QUrl& url)
{
  if (url.isLocalFile())
    return ShellOpenFile(nullptr, url.toLocalFile(), QString(), false, TOpenerWait::None);
  return QDesktopServices::openUrl(url);
}
