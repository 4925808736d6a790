#pragma once
// Help topics as pages of the "help" folder beside the program: the topic
// "Picrova/Print/PrintSetup" is the page help/Picrova/Print/PrintSetup.html,
// opened in the desktop's browser; a missing page is reported clearly.
#include <QString>
#include <QStringList>

class QUrl;

// The page of a topic below the help folder; a topic that names a page with
// ".htm" or ".html" keeps its name. Empty for an empty topic and for one
// that would lead out of the folder (an absolute path, a ".." part).
QString HelpPagePath(const QString& helpFolder, const QString& topic);

// The installed page of a topic: HelpPagePath when that file exists, else
// the page whose path parts match the topic's ignoring case; HelpPagePath's
// result when none does.
QString FindHelpPage(const QString& helpFolder, const QString& topic);

// The topics of the program's windows and dialogs: their pages are the
// pages the program ships below its help folder (and all the uninstaller
// removes there).
const QStringList& ProgramHelpTopics();

// The help folder of the running program: "help" beside its file.
QString ProgramHelpFolder();

// Opens the page of a topic; a missing page gives an error message naming
// it. False when nothing was opened.
bool OpenHelpTopic(const QString& helpFolder, const QString& topic);

// The program's link opener (help pages and the links of its labels): a
// local page goes to the shell-open helper, which reports a missing one,
// and the program goes on at once, since nobody is told how the opener
// ends; web and mail links go to the desktop's handler of their scheme.
bool OpenProgramLink(const QUrl& url);
