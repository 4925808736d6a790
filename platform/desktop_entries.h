#pragma once
// The desktop's key files: application entries (".desktop") and the list of
// default applications per MIME type ("mimeapps.list"). Both are written by
// other programs too, so a rewrite changes only the keys it means to and
// keeps every other line as it was, byte for byte.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace desktop {

// Larger key files are not read (nor rewritten).
inline constexpr qsizetype kMaxKeyFileBytes = qsizetype(1) << 20;

inline constexpr char kDesktopEntryGroup[] = "Desktop Entry";
inline constexpr char kDefaultApplications[] = "Default Applications";
inline constexpr char kAddedAssociations[] = "Added Associations";

class EKeyFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A key file as its lines. Groups are "[name]" lines; entries are
// "key=value" lines (blanks around "=" ignored); everything else (comments,
// blank lines, lines that are neither) is kept and skipped. Keys and groups
// are compared exactly; where a key appears twice in a group, the first one
// counts, as the desktop's own tools read it.
class TKeyFile {
 public:
  TKeyFile() = default;
  // Throws EKeyFileError for a file above kMaxKeyFileBytes.
  static TKeyFile Parse(const QByteArray& bytes);
  // The lines as they were read, with the changes made since.
  [[nodiscard]] QByteArray Serialize() const;

  [[nodiscard]] bool HasGroup(const QByteArray& group) const;
  [[nodiscard]] QList<QByteArray> Keys(const QByteArray& group) const;
  // The value as it stands in the file (no escapes resolved); none when the
  // key is missing.
  [[nodiscard]] std::optional<QByteArray> RawValue(const QByteArray& group,
                                                   const QByteArray& key) const;
  // The value as a string: UTF-8, escapes resolved. Invalid UTF-8 reads as
  // missing.
  [[nodiscard]] std::optional<QString> Value(const QByteArray& group, const QByteArray& key) const;
  // Replaces the key's first line, or adds it at the end of the group's
  // first block (the group is added at the end of the file when missing).
  // Other lines of that key in the group go, so that no stale one reappears.
  void SetRawValue(const QByteArray& group, const QByteArray& key, const QByteArray& value);
  void SetValue(const QByteArray& group, const QByteArray& key, const QString& value);
  // Removes every line of the key in every block of the group; true when
  // there was one.
  bool RemoveKey(const QByteArray& group, const QByteArray& key);

 private:
  struct Line {
    QByteArray text;   // without its line end
    QByteArray group;  // the group the line is in (a header: its own)
    bool header = false;
    QByteArray key;    // entries only
  };
  static Line Classify(const QByteArray& text, const QByteArray& group);
  [[nodiscard]] std::optional<qsizetype> Find(const QByteArray& group, const QByteArray& key) const;

  std::vector<Line> FLines;
  bool FFinalNewline = true;
};

// The string escapes of key files: "\s", "\n", "\t", "\r" and "\\".
QString EscapeString(const QString& value);
QString UnescapeString(QStringView value);
// A list value: items ended by ";" (a "\;" inside an item stands for ";").
QStringList SplitList(QStringView value);
QString JoinList(const QStringList& items);

// One argument of an Exec line, quoted where the desktop's rules need it
// ("%" is always doubled). The Exec value is then string-escaped on writing.
QString QuoteExecArgument(const QString& argument);

struct TDesktopEntry {
  QString Type;
  QString Name;
  QString Exec;
  QString Path;
  QString Icon;
  QString TryExec;
  QStringList MimeType;
  bool Terminal = false;
  bool NoDisplay = false;
  bool Hidden = false;
};

// The "[Desktop Entry]" group of a ".desktop" file; none when the file has
// none or cannot be read (too large).
std::optional<TDesktopEntry> ReadDesktopEntry(const QByteArray& bytes);

// The program and its arguments from an Exec value (escapes already
// resolved), with the files for %f/%F (%u/%U alike), the icon for %i and
// the name for %c; deprecated and unknown field codes are dropped. None for
// a value that breaks the quoting rules or names no program.
std::optional<QStringList> SplitExec(const QString& exec, const QStringList& files,
                                     const TDesktopEntry& entry = {});

// The folders searched for application entries: $XDG_DATA_HOME, then
// $XDG_DATA_DIRS (or /usr/local/share and /usr/share), each with
// "/applications".
QStringList ApplicationFolders();
// The file of a desktop entry id ("org.x.Viewer.desktop"; an id "a-b.desktop"
// may also be "a/b.desktop"), the first found; empty when none or the id is
// not a plain name.
QString FindDesktopFile(const QString& desktopId);

// The user's list of default applications: $XDG_CONFIG_HOME/mimeapps.list.
QString MimeAppsListPath();

}  // namespace desktop
