#include "core/file_operations.h"

#include "core/file_replace.h"
#include "core/files/posix_io.h"
#include "core/message_sink.h"
#include "core/controls/wait_form.h"
#include "platform/xdg_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/odd_names.h"
#include "tests/support/private_folder.h"
#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QMultiMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// A folder below HOME (the trash follows HOME's file system), a data folder
// of its own, so that each test finds its trash empty, and a message sink
// that records what the operations show and answers their questions.
class FileOps : public ::testing::Test {
 protected:
  FileOps() : dir(QDir::homePath() + "/ops-XXXXXX"), sink(&messages) {}

  QString Path(const QString& name) const { return dir.path() + "/" + name; }
  void Write(const QString& name, const QByteArray& bytes) { testenv::WriteFile(Path(name), bytes); }
  QByteArray Read(const QString& name) const { return testenv::ReadFile(Path(name)); }
  bool Exists(const QString& name) const { return QFileInfo(Path(name)).exists() || QFileInfo(Path(name)).isSymLink(); }
  // The names in a folder, hidden ones too (no temporary file may be left).
  QStringList Names(const QString& folder = QString()) const
  {
    return QDir(folder.isEmpty() ? dir.path() : Path(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  QStringList Texts() const
  {
    QStringList texts;
    for (const TMessageRequest& request : messages.Messages())
      texts << request.msg;
    return texts;
  }

  TPrivateFolder data{"XDG_DATA_HOME"};
  QTemporaryDir dir;
  TRecordingMessageSink messages;
  TScopedMessageSink sink;
};

TEST(FileOperations, RemoveDuplicateStringsIgnoresCase)
{
  QStringList list{"b.jpg", "A.jpg", "a.JPG", "B.jpg", "c.jpg", "a.jpg"};
  RemoveDuplicateStrings(list);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].toLower(), "a.jpg");
  EXPECT_EQ(list[1].toLower(), "b.jpg");
  EXPECT_EQ(list[2], "c.jpg");
}

TEST_F(FileOps, CopyKeepsBytesAndDateAndLeavesNoTemporaryFile)
{
  Write("a.jpg", "picture");
  const struct utimbuf old{1000000000, 1000000000};
  ASSERT_EQ(::utime(QFile::encodeName(Path("a.jpg")).constData(), &old), 0);
  ASSERT_TRUE(ShellCopyFile(nullptr, Path("a.jpg"), Path("new/b.jpg"), false));
  EXPECT_EQ(Read("new/b.jpg"), "picture");
  EXPECT_EQ(QFileInfo(Path("new/b.jpg")).lastModified().toSecsSinceEpoch(), 1000000000);
  EXPECT_EQ(Names("new"), QStringList{"b.jpg"});
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(FileOps, CopyOfAMissingFileSaysSo)
{
  EXPECT_FALSE(ShellCopyFile(nullptr, Path("missing.jpg"), Path("b.jpg"), false));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].dlgType, mtError);
  EXPECT_TRUE(Texts()[0].contains(Path("missing.jpg")));
  EXPECT_FALSE(Exists("b.jpg"));
}

struct ConflictRow {
  const char* name;
  bool overwrite;
  std::optional<int> answer;  // none: no question expected
  bool result;
  QByteArray target;
};
PICROVA_PRINT_ROW_BY_NAME(ConflictRow)

class CopyConflict : public FileOps, public ::testing::WithParamInterface<ConflictRow> {};

TEST_P(CopyConflict, Answers)
{
  const ConflictRow& row = GetParam();
  Write("a.jpg", "new");
  Write("b.jpg", "old");
  ASSERT_TRUE(QFile::setPermissions(Path("b.jpg"), QFile::ReadOwner | QFile::WriteOwner));
  if (row.answer)
    messages.QueueAnswer(*row.answer);
  EXPECT_EQ(ShellCopyFile(nullptr, Path("a.jpg"), Path("b.jpg"), row.overwrite), row.result);
  EXPECT_EQ(Read("b.jpg"), row.target);
  EXPECT_EQ(Read("a.jpg"), "new");
  ASSERT_EQ(messages.Messages().size(), row.answer ? 1u : 0u);
  if (row.answer) {
    EXPECT_EQ(messages.Messages()[0].dlgType, mtConfirmation);
    EXPECT_EQ(messages.Messages()[0].buttons, mbYes | mbNo | mbCancel);
  }
  const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFileInfo(Path("b.jpg")).permissions() & modeBits, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(Names(), (QStringList{"a.jpg", "b.jpg"}));
}

const std::vector<ConflictRow> kConflicts = {
    {"Overwrite", true, std::nullopt, true, "new"},
    {"Yes", false, mrYes, true, "new"},
    {"No", false, mrNo, false, "old"},
    {"Cancel", false, mrCancel, false, "old"},
};
INSTANTIATE_TEST_SUITE_P(Answers, CopyConflict, ::testing::ValuesIn(kConflicts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileOps, CopyThatMustNotReplaceFailsOnAnExistingTargetWithoutAsking)
{
  Write("a.jpg", "new");
  Write("b.jpg", "old");
  EXPECT_FALSE(ShellCopyFile(nullptr, Path("a.jpg"), Path("b.jpg"), false, true));
  EXPECT_EQ(Read("b.jpg"), "old");
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].dlgType, mtError);
  EXPECT_EQ(Names(), (QStringList{"a.jpg", "b.jpg"}));
  // A free target is copied as ever.
  EXPECT_TRUE(ShellCopyFile(nullptr, Path("a.jpg"), Path("c.jpg"), false, true));
  EXPECT_EQ(Read("c.jpg"), "new");
}

TEST_F(FileOps, CopyOntoItselfIsRefused)
{
  Write("a.jpg", "a");
  QFile::link(Path("a.jpg"), Path("link.jpg"));
  EXPECT_FALSE(ShellCopyFile(nullptr, Path("a.jpg"), Path("./a.jpg"), true));
  EXPECT_FALSE(ShellCopyFile(nullptr, Path("link.jpg"), Path("a.jpg"), true));
  EXPECT_EQ(Read("a.jpg"), "a");
  EXPECT_EQ(messages.Messages().size(), 2u);
}

TEST_F(FileOps, ListCopyReportsTheFirstTargetNotCreated)
{
  Write("a.jpg", "a");
  Write("b.jpg", "b");
  EXPECT_FALSE(ShellCopyFileList(nullptr, {Path("a.jpg")}, {Path("x/a.jpg"), Path("x/b.jpg")}));
  EXPECT_EQ(Read("x/a.jpg"), "a");
  EXPECT_EQ(Texts(), QStringList{"File copy error. Target file not created: " + Path("x/b.jpg")});
  messages.Clear();
  EXPECT_FALSE(ShellMoveFileList(nullptr, {Path("b.jpg")}, {Path("y/b.jpg"), Path("y/c.jpg")}));
  EXPECT_EQ(Texts(), QStringList{"File move error. Target file not created: " + Path("y/c.jpg")});
  EXPECT_FALSE(Exists("b.jpg"));
  messages.Clear();
  EXPECT_FALSE(ShellCopyFileList(nullptr, {Path("a.jpg"), Path("x/a.jpg")}, {Path("z/a.jpg")}));
  EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(FileOps, ListConflictsSkipOrStop)
{
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    Write(name, name);
  Write("to/a.jpg", "old a");
  Write("to/b.jpg", "old b");
  // No for the first: skipped, and the rest goes on.
  messages.QueueAnswer(mrNo);
  messages.QueueAnswer(mrYes);
  EXPECT_TRUE(ShellCopyFilesToFolder(nullptr, {Path("a.jpg"), Path("b.jpg"), Path("c.jpg")},
                                     Path("to")));
  EXPECT_EQ(Read("to/a.jpg"), "old a");
  EXPECT_EQ(Read("to/b.jpg"), "b.jpg");
  EXPECT_EQ(Read("to/c.jpg"), "c.jpg");
  // Cancel stops where it is.
  messages.Clear();
  messages.QueueAnswer(mrCancel);
  EXPECT_FALSE(ShellMoveFilesToFolder(nullptr, {Path("a.jpg"), Path("b.jpg")}, Path("to")));
  EXPECT_TRUE(Exists("a.jpg"));
  EXPECT_TRUE(Exists("b.jpg"));
  EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(FileOps, FoldersAreCopiedWithTheirLinksAndMerged)
{
  Write("src/Fotos/a.jpg", "a");
  Write("src/Fotos/sub/b.jpg", "b");
  Write("outside.txt", "outside");
  ASSERT_TRUE(QFile::link(Path("outside.txt"), Path("src/Fotos/link.txt")));
  ASSERT_TRUE(ShellCopyFilesToFolder(nullptr, {Path("src/Fotos")}, Path("dst")));
  EXPECT_EQ(Read("dst/Fotos/a.jpg"), "a");
  EXPECT_EQ(Read("dst/Fotos/sub/b.jpg"), "b");
  EXPECT_EQ(QFileInfo(Path("dst/Fotos/link.txt")).symLinkTarget(), Path("outside.txt"));
  EXPECT_EQ(Names("dst"), QStringList{"Fotos"});

  // Onto the copy: the folders merge, a file that exists is asked about.
  Write("src/Fotos/a.jpg", "a2");
  Write("src/Fotos/c.jpg", "c");
  messages.QueueAnswer(mrYes);
  ASSERT_TRUE(ShellCopyFilesToFolder(nullptr, {Path("src/Fotos")}, Path("dst")));
  EXPECT_EQ(Read("dst/Fotos/a.jpg"), "a2");
  EXPECT_EQ(Read("dst/Fotos/c.jpg"), "c");
  // The link and the sub-folder's file are asked about as well, answered
  // by the Enter button (Yes).
  EXPECT_EQ(messages.Messages().size(), 3u);
  EXPECT_EQ(Read("outside.txt"), "outside");

  EXPECT_FALSE(ShellCopyFilesToFolder(nullptr, {Path("src")}, Path("src/Fotos")));
}

TEST_F(FileOps, MovesAndRenamesNeverOverwriteUnasked)
{
  Write("a.jpg", "a");
  Write("b.jpg", "b");
  messages.QueueAnswer(mrNo);
  EXPECT_FALSE(ShellRenameFile(nullptr, Path("a.jpg"), Path("b.jpg")));
  EXPECT_EQ(Read("a.jpg"), "a");
  EXPECT_EQ(Read("b.jpg"), "b");
  messages.QueueAnswer(mrYes);
  EXPECT_TRUE(ShellRenameFile(nullptr, Path("a.jpg"), Path("b.jpg")));
  EXPECT_FALSE(Exists("a.jpg"));
  EXPECT_EQ(Read("b.jpg"), "a");
  EXPECT_TRUE(ShellRenameFile(nullptr, Path("b.jpg"), Path("c.jpg")));
  EXPECT_EQ(Names(), QStringList{"c.jpg"});
  messages.Clear();
  EXPECT_FALSE(ShellRenameFile(nullptr, Path("missing.jpg"), Path("d.jpg")));
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_FALSE(ShellRenameFile(nullptr, Path("c.jpg"), Path("nofolder/d.jpg")));
  EXPECT_TRUE(Exists("c.jpg"));
}

TEST_F(FileOps, AMoveTakesALinkItself)
{
  Write("a.jpg", "a");
  ASSERT_TRUE(QFile::link(Path("a.jpg"), Path("link.jpg")));
  ASSERT_TRUE(ShellMoveFilesToFolder(nullptr, {Path("link.jpg")}, Path("to")));
  EXPECT_TRUE(QFileInfo(Path("to/link.jpg")).isSymLink());
  EXPECT_EQ(Read("a.jpg"), "a");
}

TEST_F(FileOps, MoveToAnotherFileSystem)
{
  QTemporaryDir other("/dev/shm/picrova-ops-XXXXXX");
  struct stat here{}, there{};
  if (!other.isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &here) != 0 ||
      ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  Write("a.jpg", "a");
  Write("Fotos/b.jpg", "b");
  ASSERT_TRUE(ShellMoveFilesToFolder(nullptr, {Path("a.jpg"), Path("Fotos")}, other.path()));
  EXPECT_EQ(testenv::ReadFile(other.path() + "/a.jpg"), "a");
  EXPECT_EQ(testenv::ReadFile(other.path() + "/Fotos/b.jpg"), "b");
  EXPECT_TRUE(Names().isEmpty());
}

// The Path of a trash info file, decoded; none unless the file is exactly
// the three lines of an entry, its Path percent-encoded (nothing but
// unreserved characters, "/" and "%" with two hex digits) and its date
// one a desktop reads.
std::optional<QString> TrashInfoPath(const QByteArray& info)
{
  const QList<QByteArray> lines = info.split('\n');
  if (lines.size() != 4 || lines[0] != "[Trash Info]" || !lines[1].startsWith("Path=") ||
      !lines[2].startsWith("DeletionDate=") || !lines[3].isEmpty())
    return std::nullopt;
  const QByteArray path = lines[1].mid(5);
  static const QRegularExpression encoded(QStringLiteral("^([A-Za-z0-9._~/-]|%[0-9A-F]{2})+$"));
  if (!encoded.match(QString::fromLatin1(path)).hasMatch())
    return std::nullopt;
  const QString date = QString::fromLatin1(lines[2].mid(13));
  if (!QDateTime::fromString(date, QStringLiteral("yyyy-MM-ddThh:mm:ss")).isValid())
    return std::nullopt;
  return QUrl::fromPercentEncoding(path);
}

// The entries of a trash folder by the path their info names (a name the
// info does not decode to is "?"), each with the bytes under files/ (a
// folder's are its file "x.jpg"'s).
QMultiMap<QString, QByteArray> TrashEntries(const QString& trash)
{
  QMultiMap<QString, QByteArray> entries;
  const QStringList names = QDir(trash + "/info").entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    const std::optional<QString> path = TrashInfoPath(testenv::ReadFile(trash + "/info/" + name));
    if (!path || !name.endsWith(".trashinfo")) {
      entries.insert(QStringLiteral("?"), QByteArray());
      continue;
    }
    const QString file = trash + "/files/" + name.chopped(qsizetype(strlen(".trashinfo")));
    entries.insert(*path, testenv::ReadFile(QFileInfo(file).isDir() ? file + "/x.jpg" : file));
  }
  return entries;
}

TEST_F(FileOps, TheTrashHoldsFilesAndTheirInfo)
{
  Write("a b.jpg", "a");
  Write("c.jpg", "c");
  ASSERT_TRUE(ShellDeleteToRecycleBin(nullptr, {Path("a b.jpg"), Path("c.jpg")}, false));
  EXPECT_TRUE(Names().isEmpty());
  const QString trash = xdg::DataHome() + "/Trash";
  EXPECT_EQ(testenv::ReadFile(trash + "/files/a b.jpg"), "a");
  EXPECT_EQ(TrashInfoPath(testenv::ReadFile(trash + "/info/a b.jpg.trashinfo")), Path("a b.jpg"));
  EXPECT_TRUE(QFile::exists(trash + "/files/c.jpg"));
  EXPECT_TRUE(messages.Messages().empty());

  // Silent: a missing file fails without a word.
  EXPECT_FALSE(ShellDeleteToRecycleBin(nullptr, {Path("missing.jpg")}, false));
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_FALSE(ShellDeleteToRecycleBin(nullptr, {Path("missing.jpg")}, true));
  EXPECT_EQ(messages.Messages().size(), 2u);  // the question, then the error
}

// Whatever the name holds, a trash entry names the file itself, so that a
// restore puts it back there and not on another file: a line feed, a "%",
// blanks, non-ASCII letters, URL delimiters and a folder. Deleted twice,
// the second entry (under a name of its own) names it too.
struct TTrashNameRow {
  const char* name;
  const char* file;  // UTF-8
  bool folder;
  // The file a raw or a wrong reading of its Path names, made to exist.
  const char* misread;
};
PICROVA_PRINT_ROW_BY_NAME(TTrashNameRow)

class TrashEntryName : public FileOps, public ::testing::WithParamInterface<TTrashNameRow> {};

TEST_P(TrashEntryName, NamesTheFileItself)
{
  const TTrashNameRow& row = GetParam();
  const QString name = QString::fromUtf8(row.file);
  const QString item = row.folder ? name + "/x.jpg" : name;
  const QString misread = QString::fromUtf8(row.misread ? row.misread : "other.jpg");
  Write(misread, "other");
  const QString trash = xdg::DataHome() + "/Trash";
  for (const QByteArray& bytes : {QByteArray("first"), QByteArray("second")}) {
    Write(item, bytes);
    ASSERT_TRUE(ShellDeleteToRecycleBin(nullptr, {Path(name)}, false));
    EXPECT_FALSE(Exists(name));
  }
  EXPECT_TRUE(messages.Messages().empty()) << Texts().join(u'|').toStdString();
  const QMultiMap<QString, QByteArray> entries = TrashEntries(trash);
  QList<QByteArray> bytes = entries.values(Path(name));
  std::sort(bytes.begin(), bytes.end());
  EXPECT_EQ(bytes, (QList<QByteArray>{"first", "second"}));
  EXPECT_FALSE(entries.contains("?"));
  EXPECT_FALSE(entries.contains(Path(misread)));
  EXPECT_EQ(Read(misread), "other");
}

constexpr TTrashNameRow kTrashNames[] = {
  {"line_feed", "a\nb.jpg", false, "a"},
  {"percent", "50%.jpg", false, nullptr},
  {"blanks_and_umlaut", "s p \xC3\xA4.jpg", false, nullptr},
  {"url_delimiters", "#x?.jpg", false, nullptr},
  {"folder", "Album %41 \xC3\xA4", true, "Album A \xC3\xA4"},
};
INSTANTIATE_TEST_SUITE_P(Names, TrashEntryName, ::testing::ValuesIn(kTrashNames),
                         [](const auto& info) { return std::string(info.param.name); });

// An entry that cannot be written as it must be (here its percent-encoded
// Path outgrows a file size limit that the raw one fits) puts the file back
// where it was: a failure, and without Ask not a word.
TEST_F(FileOps, AFileWhoseTrashEntryCannotBeWrittenStaysWhereItWas)
{
  const QString name = "b" + QString(100, u' ') + ".jpg";
  Write(name, "photo");
  const long long rawInfo = 52 + QFile::encodeName(Path(name)).size();
  const int code = testenv::RunWithFileSizeLimit(rawInfo + 100, [&] {
    const bool trashed = ShellDeleteToRecycleBin(nullptr, {Path(name)}, false);
    return !trashed && messages.Messages().empty() ? 1 : 0;
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Read(name), "photo");
  const QString trash = xdg::DataHome() + "/Trash";
  EXPECT_FALSE(TrashEntries(trash).contains(Path(name)));
  EXPECT_FALSE(QFileInfo::exists(trash + "/files/" + name));
  EXPECT_FALSE(QFileInfo::exists(trash + "/info/" + name + ".trashinfo"));
}

// The entry, its Path percent-encoded, is in the trash before the file is
// moved there, so that no moment leaves the file under an entry that names
// another one; the file in place, the entry naming it, at the first flush.
// Once the file is moved the delete is done, also when the flushes after
// the move fail.
struct TTrashFlushRow {
  const char* name;
  int flushResult;
};
PICROVA_PRINT_ROW_BY_NAME(TTrashFlushRow)

class TrashFlush : public FileOps, public ::testing::WithParamInterface<TTrashFlushRow> {
protected:
  void TearDown() override { SetFolderFlush({}); }
};

TEST_P(TrashFlush, TheEntryNamesTheFileBeforeTheMoveAndTheMoveIsTheDelete)
{
  const QString name = QStringLiteral("a\nb 50%.jpg");
  Write(name, "photo");
  Write("a", "other");
  const QString trash = xdg::DataHome() + "/Trash";
  struct TFlush {
    QString folder;
    bool fileInPlace;
    bool entryNamesIt;
  };
  std::vector<TFlush> flushes;
  SetFolderFlush([&](const QString& folder) {
    flushes.push_back({folder, Exists(name), TrashEntries(trash).contains(Path(name))});
    return GetParam().flushResult;
  });
  EXPECT_TRUE(ShellDeleteToRecycleBin(nullptr, {Path(name)}, true));
  SetFolderFlush({});
  EXPECT_EQ(Texts(), QStringList{"Do you want to move \"" + Path(name) + "\" to the trash?"});
  EXPECT_FALSE(Exists(name));
  EXPECT_EQ(TrashEntries(trash).values(Path(name)), QList<QByteArray>{"photo"});
  EXPECT_FALSE(TrashEntries(trash).contains(Path("a")));
  ASSERT_FALSE(flushes.empty());
  EXPECT_EQ(flushes.front().folder, trash + "/info");
  EXPECT_TRUE(flushes.front().fileInPlace);
  EXPECT_TRUE(flushes.front().entryNamesIt);
  // After the move: the trash's files and the file's own folder.
  ASSERT_EQ(flushes.size(), 3u);
  EXPECT_EQ(flushes[1].folder, trash + "/files");
  EXPECT_EQ(flushes[2].folder, dir.path());
  EXPECT_FALSE(flushes[2].fileInPlace);
}

const TTrashFlushRow kTrashFlushRows[] = {
    {"flushed", 0},
    {"flushes_fail", EIO},
};
INSTANTIATE_TEST_SUITE_P(Rows, TrashFlush, ::testing::ValuesIn(kTrashFlushRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A move that the folder refuses (a user's read-only folder) takes the entry
// away again: the file stays where it was, and no entry names it.
TEST_F(FileOps, AFileThatCannotBeMovedLeavesNoEntry)
{
  Write("kept/unmoved.jpg", "photo");
  ASSERT_EQ(::chmod(QFile::encodeName(Path("kept")).constData(), 0555), 0);
  const int code = testenv::RunInChild([&] {
    if (!testenv::DropPermissionOverride())
      return 98;
    const bool trashed = ShellDeleteToRecycleBin(nullptr, {Path("kept/unmoved.jpg")}, false);
    return !trashed && messages.Messages().empty() ? 0 : 1;
  });
  ::chmod(QFile::encodeName(Path("kept")).constData(), 0755);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Read("kept/unmoved.jpg"), "photo");
  const QString trash = xdg::DataHome() + "/Trash";
  EXPECT_FALSE(TrashEntries(trash).contains(Path("kept/unmoved.jpg")));
  EXPECT_FALSE(QFileInfo::exists(trash + "/info/unmoved.jpg.trashinfo"));
  EXPECT_FALSE(QFileInfo::exists(trash + "/files/unmoved.jpg"));
}

// A file on another volume goes to that volume's own trash, whose entry
// names it relative to the volume's top folder.
TEST_F(FileOps, AVolumeTrashNamesTheFileFromTheVolumeTop)
{
  const QString top = QStringLiteral("/dev/shm");
  QTemporaryDir other(top + "/picrova-trash-XXXXXX");
  struct stat here{}, there{}, topStat{};
  if (!other.isValid() || ::stat(QFile::encodeName(xdg::DataHome()).constData(), &here) != 0 ||
      ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 ||
      ::stat(QFile::encodeName(top).constData(), &topStat) != 0 || here.st_dev == there.st_dev ||
      topStat.st_dev != there.st_dev)
    GTEST_SKIP() << "no second file system with its top folder at /dev/shm";
  // The trash a desktop looks in: $topdir/.Trash/$uid when $topdir/.Trash
  // is a sticky folder, else $topdir/.Trash-$uid.
  const QString uid = QString::number(::getuid());
  struct stat shared{};
  const bool sharedTrash = ::lstat(QFile::encodeName(top + "/.Trash").constData(), &shared) == 0 &&
                           S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX);
  const QString trash = sharedTrash ? top + "/.Trash/" + uid : top + "/.Trash-" + uid;
  // Other runs may share that trash: this run's entry has a name of its
  // own, and leaves with the run whatever the outcome.
  const QString own = QFileInfo(other.path()).fileName();
  struct TCleanUp {
    QString trash, own;
    ~TCleanUp()
    {
      for (const QString& name : QDir(trash + "/info").entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(own)) {
          QFile::remove(trash + "/info/" + name);
          QFile::remove(trash + "/files/" + name.chopped(qsizetype(strlen(".trashinfo"))));
        }
    }
  } cleanUp{trash, own};
  const QString relative = own + "/" + own + " 50% a\nb.jpg";
  testenv::WriteFile(top + "/" + relative, "photo");
  ASSERT_TRUE(ShellDeleteToRecycleBin(nullptr, {top + "/" + relative}, false));
  EXPECT_TRUE(messages.Messages().empty()) << Texts().join(u'|').toStdString();
  EXPECT_EQ(TrashEntries(trash).values(relative), (QList<QByteArray>{"photo"}));
}

// A name with line breaks, a leading "-", quotes or blanks is acted on as
// itself: only that file changes, and the names a split or trim of it would
// give (and the working folder's files of those names) stay byte for byte.
enum class TOddOp { Trash, Delete, Move, Rename };
class OddNameOps : public FileOps,
                   public ::testing::WithParamInterface<std::tuple<TOddOp, testenv::TOddName>> {};

std::string OddOpName(const ::testing::TestParamInfo<std::tuple<TOddOp, testenv::TOddName>>& info)
{
  static const char* const ops[] = {"Trash", "Delete", "Move", "Rename"};
  return std::string(ops[int(std::get<0>(info.param))]) + std::get<1>(info.param).name;
}

TEST_P(OddNameOps, OnlyTheChosenFileChanges)
{
  const auto [op, row] = GetParam();
  ASSERT_TRUE(QDir().mkpath(Path("work")));
  const QByteArray odd = testenv::WriteOddFolder(Path("work"), row.file);
  ASSERT_TRUE(QDir().mkpath(Path("target")));
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Path("work")));
  const QString chosen = Path("work/") + row.file;
  bool done = false;
  switch (op) {
  case TOddOp::Trash: done = ShellDeleteToRecycleBin(nullptr, {chosen}, false); break;
  case TOddOp::Delete: done = ShellDeleteFiles(nullptr, {chosen}, false); break;
  case TOddOp::Move: done = ShellMoveFilesToFolder(nullptr, {chosen}, Path("target")); break;
  case TOddOp::Rename: done = ShellRenameFile(nullptr, chosen, Path("work/renamed.jpg")); break;
  }
  QDir::setCurrent(saved);
  EXPECT_TRUE(done);
  EXPECT_TRUE(messages.Messages().empty()) << Texts().join(u'|').toStdString();
  QMap<QString, QByteArray> expected;
  for (const QString& name : testenv::BystanderNames())
    if (name != row.file)
      expected.insert("work/" + name, "bystander " + name.toUtf8());
  if (op == TOddOp::Move)
    expected.insert("target/" + row.file, odd);
  if (op == TOddOp::Rename)
    expected.insert("work/renamed.jpg", odd);
  EXPECT_EQ(testenv::FolderContents(dir.path()), expected);
  if (op == TOddOp::Trash) {
    EXPECT_EQ(testenv::ReadFile(xdg::DataHome() + "/Trash/files/" + row.file), odd);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, OddNameOps,
    ::testing::Combine(
        ::testing::Values(TOddOp::Trash, TOddOp::Delete, TOddOp::Move, TOddOp::Rename),
        ::testing::ValuesIn(testenv::OddNames())),
    OddOpName);

TEST_F(FileOps, ARelativeNameIsNeverDeleted)
{
  Write("a.jpg", "a");
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const bool trashed = ShellDeleteToRecycleBin(nullptr, {"a.jpg"}, false);
  const bool deleted = ShellDeleteFiles(nullptr, {"a.jpg"}, false);
  QDir::setCurrent(saved);
  EXPECT_FALSE(trashed);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(Read("a.jpg"), "a");
}

TEST_F(FileOps, TheTrashQuestionCanDecline)
{
  Write("a.jpg", "a");
  messages.QueueAnswer(mrNo);
  EXPECT_FALSE(ShellDeleteToRecycleBin(nullptr, {Path("a.jpg")}, true));
  EXPECT_TRUE(Exists("a.jpg"));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].dlgType, mtConfirmation);
}

TEST_F(FileOps, AMissingDataFolderIsMadeForTheTrash)
{
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  const QString data = QDir::homePath() + "/fresh-data";
  ASSERT_FALSE(QFileInfo::exists(data));
  qputenv("XDG_DATA_HOME", QFile::encodeName(data));
  Write("a.jpg", "a");
  const bool trashed = ShellDeleteToRecycleBin(nullptr, {Path("a.jpg")}, false);
  qputenv("XDG_DATA_HOME", saved);
  EXPECT_TRUE(trashed);
  EXPECT_EQ(testenv::ReadFile(data + "/Trash/files/a.jpg"), "a");
  EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/fresh-data"));
  QDir(data).removeRecursively();
}

TEST_F(FileOps, DeletingAFolderNeverFollowsItsLinks)
{
  Write("keep/outside.txt", "outside");
  Write("gone/a.jpg", "a");
  ASSERT_TRUE(QFile::link(Path("keep"), Path("gone/folder-link")));
  ASSERT_TRUE(QFile::link(Path("keep/outside.txt"), Path("gone/file-link")));
  messages.QueueAnswer(mrYes);
  EXPECT_TRUE(ShellDeleteFiles(nullptr, {Path("gone")}, true));
  EXPECT_FALSE(Exists("gone"));
  EXPECT_EQ(Read("keep/outside.txt"), "outside");
  EXPECT_EQ(messages.Messages().size(), 1u);
  messages.QueueAnswer(mrNo);
  EXPECT_FALSE(ShellDeleteFiles(nullptr, {Path("keep/outside.txt")}, true));
  EXPECT_TRUE(Exists("keep/outside.txt"));
  EXPECT_TRUE(ShellDeleteFiles(nullptr, {Path("keep/outside.txt")}, false));
  EXPECT_FALSE(Exists("keep/outside.txt"));
}

}  // namespace

namespace {

// With an owner window a longer operation shows its progress, and Cancel
// there stops it.
TEST_F(FileOps, ProgressWindowCancels)
{
  QWidget owner;
  owner.show();
  Write("a.jpg", "a");
  Write("b.jpg", "b");
  bool shown = false;
  QTimer::singleShot(0, &owner, [&] {
    for (TfmWait* wait : owner.findChildren<TfmWait*>()) {
      shown = wait->isVisible();
      wait->Cancel();
    }
  });
  EXPECT_FALSE(ShellCopyFilesToFolder(&owner, {Path("a.jpg"), Path("b.jpg")}, Path("to")));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(Exists("to/a.jpg"));
  EXPECT_FALSE(Exists("to/b.jpg"));

  // Without a cancel, everything is copied and the window goes.
  ASSERT_TRUE(ShellCopyFilesToFolder(&owner, {Path("a.jpg"), Path("b.jpg")}, Path("to")));
  EXPECT_EQ(Read("to/b.jpg"), "b");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (TfmWait* wait : owner.findChildren<TfmWait*>())
    EXPECT_FALSE(wait->isVisible());
}

}  // namespace

// The copies open their source once, as every reader does: a copy follows a
// link it was handed (the trash copy too), a folder's copy takes the links
// in it as links; nothing but a regular file is read, and nothing waits.
std::vector<testenv::TReadByName> CopyReaders()
{
  const auto isTheFile = [](const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && testenv::ReadFile(path) == "1";
  };
  return {
    {"copy",
     [isTheFile](const QString& name) {
       return ShellCopyFile(nullptr, name, name + ".copy", false) && isTheFile(name + ".copy");
     }},
    {"copy_of_its_folder",
     [isTheFile](const QString& name) {
       const QString folder = posixio::FolderOf(name);
       const QString copy = folder + ".copy";
       (void)ShellCopyFile(nullptr, folder, copy, false);
       return isTheFile(copy + "/" + QFileInfo(name).fileName());
     },
     false},
    {"copy_to_trash", [](const QString& name) { return CopyToTrash(name); }},
  };
}

class CopyOfSpecialEntry : public FileOps,
                           public ::testing::WithParamInterface<testenv::TSpecialReadRow> {};

TEST_P(CopyOfSpecialEntry, ReadsOnlyWhatItsLinkRuleLeadsToAndNeverWaits)
{
  Write("one.jpg", "1");
  ASSERT_TRUE(QDir().mkpath(Path("folder")));
  testenv::ExpectReadAsItsRuleSays(GetParam(), Path("folder/entry.jpg"), Path("one.jpg"));
}

INSTANTIATE_TEST_SUITE_P(Rows, CopyOfSpecialEntry,
                         ::testing::ValuesIn(testenv::SpecialReadRows(CopyReaders())),
                         testenv::SpecialReadTestName);

TEST_F(FileOps, ACopyToTheTrashLeavesTheFileAsItWas)
{
  Write("a b%.jpg", "photo");
  ASSERT_EQ(::chmod(QFile::encodeName(Path("a b%.jpg")).constData(), 0640), 0);
  const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Path("a b%.jpg")).constData(), times, 0), 0);

  ASSERT_TRUE(CopyToTrash(Path("a b%.jpg")));
  // A second copy of the same name gets a name of its own.
  Write("a b%.jpg", "photo 2");
  ASSERT_TRUE(CopyToTrash(Path("a b%.jpg")));

  EXPECT_EQ(Read("a b%.jpg"), "photo 2");
  const QString trash = xdg::DataHome() + "/Trash";
  EXPECT_EQ(testenv::ReadFile(trash + "/files/a b%.jpg"), "photo");
  EXPECT_EQ(TrashInfoPath(testenv::ReadFile(trash + "/info/a b%.jpg.trashinfo")), Path("a b%.jpg"));
  EXPECT_EQ(testenv::ReadFile(trash + "/files/a b%.2.jpg"), "photo 2");
  EXPECT_EQ(TrashInfoPath(testenv::ReadFile(trash + "/info/a b%.2.jpg.trashinfo")),
            Path("a b%.jpg"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(xdg::DataHome() + "/Trash/files/a b%.jpg").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(FileOps, ACopyToTheTrashThatCannotBeMadeLeavesNothing)
{
  Write("a.jpg", "photo");
  EXPECT_FALSE(CopyToTrash(Path("missing.jpg")));
  EXPECT_FALSE(CopyToTrash(dir.path()));  // a folder is no file to copy

  // A data folder that is a file: no trash can be made.
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  Write("data", "not a folder");
  qputenv("XDG_DATA_HOME", QFile::encodeName(Path("data")));
  const bool copied = CopyToTrash(Path("a.jpg"));
  qputenv("XDG_DATA_HOME", saved);
  EXPECT_FALSE(copied);

  // A copy that fails half way (a file too large for the limit) takes its
  // info file away again.
  Write("big.jpg", QByteArray(64 * 1024, 'x'));
  const int code = testenv::RunWithFileSizeLimit(4096, [&] { return CopyToTrash(Path("big.jpg")) ? 1 : 0; });
  EXPECT_EQ(code, 0);
  const QString trash = xdg::DataHome() + "/Trash";
  EXPECT_FALSE(QFileInfo::exists(trash + "/info/big.jpg.trashinfo"));
  EXPECT_FALSE(QFileInfo::exists(trash + "/files/big.jpg"));
  EXPECT_EQ(Read("a.jpg"), "photo");
  EXPECT_EQ(Read("big.jpg").size(), 64 * 1024);
}
