/*
 * Builds a folder in which a misread file name hits a real file. The odd name is written beside
 * the bystanders, and a snapshot from FolderContents can then show which files an action touched.
 */
#include "tests/support/odd_names.h"

#include "tests/support/test_env.h"

#include <QDirIterator>
#include <QFileInfo>

namespace testenv {

const std::vector<TOddName>& OddNames()
{
  static const std::vector<TOddName> names = {
      {"LineFeed", QStringLiteral("a.jpg\nb.jpg")},
      {"CarriageReturn", QStringLiteral("a.jpg\rb.jpg")},
      {"CrLf", QStringLiteral("a.jpg\r\nb.jpg")},
      {"TrailingLineFeed", QStringLiteral("a.jpg\n")},
      {"LeadingDash", QStringLiteral("-rf.jpg")},
      {"DoubleQuotes", QStringLiteral("\"a.jpg\"")},
      {"SingleQuotes", QStringLiteral("'a.jpg'")},
      {"Blanks", QStringLiteral(" a.jpg ")},
      {"InnerBlanks", QStringLiteral("a.jpg b.jpg")},
  };
  return names;
}

// A split of "a.jpg\nb.jpg" gives the first two, "-rf.jpg" gives the next three, and " a.jpg "
// trimmed on one side the last two.
QStringList BystanderNames()
{
  return {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("rf.jpg"),
          QStringLiteral("-r"),    QStringLiteral("f.jpg"), QStringLiteral("a.jpg "),
          QStringLiteral(" a.jpg")};
}

QMap<QString, QByteArray> FolderContents(const QString& AFolder)
{
  QMap<QString, QByteArray> contents;
  QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Cuts the folder and one slash, so AFolder must not end in a slash: "/t/x/sub/a" below "/t/x"
    // becomes "sub/a".
    contents.insert(path.mid(AFolder.size() + 1), ReadFile(path));
  }
  return contents;
}

QByteArray WriteOddFolder(const QString& AFolder, const QString& AOddName)
{
  for (const QString& name : BystanderNames())
    if (name != AOddName)
      WriteFile(AFolder + u'/' + name, "bystander " + name.toUtf8());
  const QByteArray odd = "chosen " + AOddName.toUtf8();
  WriteFile(AFolder + u'/' + AOddName, odd);
  return odd;
}

}  // namespace testenv
