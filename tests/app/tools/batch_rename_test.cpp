/*
 * Drives the batch rename dialog against real files and compares what is left in the folder, the
 * trash, the stored settings and the recorded messages. The fixture gives each test a fresh
 * folder, an emptied trash and an empty settings key, and its message sink records messages so
 * that tests can compare them. Tests fill a dialog, then call its click handlers directly, without
 * exec. Steps that must happen while a handler is still running are queued on timers beforehand,
 * because the handler does not return until its work or its modal window is done.
 */
#include "app/tools/batch_rename_dialog.h"

#include "core/files/file_helpers.h"
#include "core/controls/input_dialogs.h"
#include "core/link_label.h"
#include "core/message_sink.h"
#include "core/system/user_registry.h"
#include "core/controls/wait_form.h"
#include "tests/support/odd_names.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using namespace fmbatchren;

// Sets an environment variable for its lifetime.
class TScopedEnv {
 public:
  // The old value is read in the initializer list, before the body overwrites the variable; the
  // destructor needs it to put the variable back.
  TScopedEnv(const char* name, const QByteArray& value) : FName(name), FOld(qgetenv(name))
  {
    qputenv(name, value);
  }
  ~TScopedEnv() { qputenv(FName, FOld); }

 private:
  // The pointer is kept, not a copy of the text, so the name must outlive the object, as a string
  // literal does.
  const char* FName;
  QByteArray FOld;
};

// The temporary folder belongs to one test, but the settings key and the trash outlive it. Both
// are therefore reset in SetUp, so that a test does not see what an earlier one left behind.
class BatchRename : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test writes through an
    // invalid folder path.
    ASSERT_TRUE(FDir.isValid());
    DeleteAppRegKey(QString());
    // The path is worked out once, here. A test that later points XDG_DATA_HOME elsewhere still
    // looks into this first trash through FTrash.
    const QString trash = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Trash"));
    QDir(trash).removeRecursively();
    // The desktop trash layout keeps the trashed items themselves in "files", apart from the
    // records about them.
    FTrash = trash + QStringLiteral("/files");
  }
  void TearDown() override { DeleteAppRegKey(QString()); }

  QString Path(const QString& name) const { return QDir(FDir.path()).filePath(name); }
  QString Write(const QString& name, const QByteArray& bytes)
  {
    testenv::WriteFile(Path(name), bytes);
    return Path(name);
  }
  // Sorting by name makes the lists comparable whatever order the files were made in. Subfolders
  // are left out.
  QStringList Names() const { return QDir(FDir.path()).entryList(QDir::Files, QDir::Name); }
  // A folder that does not exist lists as empty, so a trash that was never created also counts as
  // nothing trashed.
  QStringList Trashed() const { return QDir(FTrash).entryList(QDir::Files, QDir::Name); }
  QStringList Texts() const
  {
    QStringList texts;
    for (const TMessageRequest& message : FSink.Messages())
      texts << message.msg;
    return texts;
  }

  // A dialog over the files, with the mask and the backup box set.
  std::unique_ptr<TfmBatchRename> Dialog(const QStringList& files, const QString& mask, bool backup)
  {
    auto dialog = std::make_unique<TfmBatchRename>();
    dialog->SetSourceFiles(files);
    dialog->EdMask->setText(mask);
    dialog->ChkBackup->setChecked(backup);
    // The box starts checked when nothing is stored, so it has to be cleared here explicitly.
    dialog->ChkExifDate->setChecked(false);
    return dialog;
  }

  // Runs `step` at the first chance the event loop gives, while Start or
  // Verify is under way.
  static void AtFirstEvents(QObject* context, std::function<void()> step)
  {
    // A zero timer fires once events are processed, not at this call. It must therefore be set
    // before the click handler is called, and it then runs inside that handler. Should the context
    // be destroyed first, the step is dropped.
    QTimer::singleShot(0, context, std::move(step));
  }

  QTemporaryDir FDir;
  QString FTrash;
  TRecordingMessageSink FSink;
  // Declared after FSink because it holds a pointer to it: members are destroyed in reverse order,
  // so the sink is still alive when this one goes.
  TScopedMessageSink FScoped{&FSink};
};

// Goes through four states of the store in turn: empty, filled by hand, after a failed check, and
// after a good one. The order matters, since each part compares with what the part before it left
// stored.
TEST_F(BatchRename, TheFiveSettingsAreReadAndWrittenOnlyAfterAGoodCheck)
{
  TfmBatchRename defaults;
  EXPECT_EQ(defaults.EdMask->text(), QStringLiteral("img[####]"));
  EXPECT_EQ(defaults.Start(), 1);
  EXPECT_EQ(defaults.Inc(), 1);
  EXPECT_TRUE(defaults.ChkBackup->isChecked());
  EXPECT_TRUE(defaults.ChkExifDate->isChecked());

  // These values all differ from the defaults checked above, so a dialog that ignored the store
  // would be noticed.
  ASSERT_TRUE(WriteAppRegString(QString(), QStringLiteral("RenameMacro"), QStringLiteral("x[##]")));
  ASSERT_TRUE(WriteAppRegInteger(QString(), QStringLiteral("RenameValueStart"), 7));
  ASSERT_TRUE(WriteAppRegInteger(QString(), QStringLiteral("RenameValueInc"), 3));
  ASSERT_TRUE(WriteAppRegBool(QString(), QStringLiteral("RenameBackup"), false));
  ASSERT_TRUE(WriteAppRegBool(QString(), QStringLiteral("UseExifDate"), false));
  const QString a = Write("a.jpg", "a");
  const QString b = Write("b.jpg", "b");
  TfmBatchRename dialog;
  dialog.SetSourceFiles({a, b});
  EXPECT_EQ(dialog.EdMask->text(), QStringLiteral("x[##]"));
  EXPECT_FALSE(dialog.ChkBackup->isChecked());
  EXPECT_FALSE(dialog.ChkExifDate->isChecked());
  EXPECT_TRUE(dialog.LbNumbers->text().contains(QStringLiteral("<a href=\"start\">7</a>")))
      << dialog.LbNumbers->text().toStdString();
  EXPECT_TRUE(dialog.LbNumbers->text().contains(QStringLiteral("<a href=\"inc\">3</a>")));

  // A failed check stores nothing.
  dialog.EdMask->setText(QStringLiteral("[N]"));
  // The box now differs from the stored false, so a failed check that stored its settings anyway
  // would show in the reads below.
  dialog.ChkBackup->setChecked(true);
  EXPECT_FALSE(dialog.BuildDestNames());
  EXPECT_EQ(ReadAppRegString(QString(), QStringLiteral("RenameMacro"), {}), QStringLiteral("x[##]"));
  // The fallback passed to a read is the opposite of the expected value, so a missing entry fails
  // the test instead of passing by chance. The reads after the good check do the same.
  EXPECT_FALSE(ReadAppRegBool(QString(), QStringLiteral("RenameBackup"), true));

  dialog.EdMask->setText(QStringLiteral("new[###]"));
  EXPECT_TRUE(dialog.BuildDestNames());
  // Counting starts at 7 and goes up by 3, padded to the three places of [###]: 7 gives 007, and 7
  // + 3 = 10 gives 010.
  EXPECT_EQ(dialog.DestFiles(), (QStringList{Path("new007.jpg"), Path("new010.jpg")}));
  EXPECT_EQ(ReadAppRegString(QString(), QStringLiteral("RenameMacro"), {}), QStringLiteral("new[###]"));
  EXPECT_EQ(ReadAppRegInteger(QString(), QStringLiteral("RenameValueStart"), 0), 7);
  EXPECT_EQ(ReadAppRegInteger(QString(), QStringLiteral("RenameValueInc"), 0), 3);
  EXPECT_TRUE(ReadAppRegBool(QString(), QStringLiteral("RenameBackup"), false));
  EXPECT_FALSE(ReadAppRegBool(QString(), QStringLiteral("UseExifDate"), true));
  // Building the names works out the targets and stores the settings; the files keep their old
  // names until Start.
  EXPECT_EQ(Names(), (QStringList{"a.jpg", "b.jpg"}));
}

// One mask that the check turns down, with the files to create for it. An empty message means that
// the run is expected to stop without showing one.
struct MessageRow {
  const char* name;
  const char* mask;
  QStringList files;
  QString message;
};
PICROVA_PRINT_ROW_BY_NAME(MessageRow)

class BatchRenameRefusal : public BatchRename, public ::testing::WithParamInterface<MessageRow> {};

// A refused run must leave the dialog open and usable, with its controls enabled and its result
// still 0, and must change neither the folder nor the trash.
TEST_P(BatchRenameRefusal, StartShowsTheMessageAndTouchesNothing)
{
  const MessageRow& row = GetParam();
  QStringList files;
  // The contents of a file are its own name, so the comparison at the end would also notice files
  // that were swapped or overwritten.
  for (const QString& name : row.files)
    files << Write(name, name.toUtf8());
  const QStringList before = Names();
  // Both modes can share one set of files because a refused run changes nothing. The sink is
  // cleared in between, so that each pass sees just its own message.
  for (const bool backup : {false, true}) {
    FSink.Clear();
    auto dialog = Dialog(files, QString::fromUtf8(row.mask), backup);
    dialog->BtnStartClick();
    EXPECT_EQ(Texts(), row.message.isEmpty() ? QStringList() : QStringList{row.message});
    if (!FSink.Messages().empty()) {
      EXPECT_EQ(FSink.Messages()[0].dlgType, mtError);
    }
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_TRUE(dialog->BtnStart->isEnabled());
    EXPECT_TRUE(dialog->EdMask->isEnabled());
  }
  EXPECT_EQ(Names(), before);
  EXPECT_TRUE(Trashed().isEmpty());
  for (const QString& name : row.files)
    EXPECT_EQ(testenv::ReadFile(Path(name)), name.toUtf8());
}

// In the Chain row the count from 1 turns 2.jpg into 1.jpg and 3.jpg into 2.jpg. The second target
// is refused because 2.jpg exists when the check is made, although the first rename would have
// freed it. In NoNumber both files would become holiday.jpg.
INSTANTIATE_TEST_SUITE_P(
    Checks, BatchRenameRefusal,
    ::testing::Values(
        MessageRow{"OwnName", "[N]", {"a.jpg", "b.jpg"},
                   "Rename can't be performed because file 'a.jpg' already exists."},
        MessageRow{"Chain", "[#]", {"2.jpg", "3.jpg"},
                   "Rename can't be performed because file '2.jpg' already exists."},
        MessageRow{"NoNumber", "holiday", {"a.jpg", "b.jpg"},
                   "Rename can't be performed because no number macro (#) is defined."},
        MessageRow{"UnclosedBracket", "x[##", {"a.jpg"}, {}},
        MessageRow{"PastedRefusedCharacter", "a*[#]", {"a.jpg"}, slngErrorMaskChars},
        MessageRow{"Slash", "../[#]", {"a.jpg"}, slngErrorMaskChars}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends real key events, unlike setText, which can put a refused character into the field; that
// way in is covered by the PastedRefusedCharacter row.
TEST_F(BatchRename, TypedRefusedCharactersAreDropped)
{
  TfmBatchRename dialog;
  dialog.EdMask->clear();
  QTest::keyClicks(dialog.EdMask, QStringLiteral("a?b<c>d:e\"f|g*h/i"));
  // "/" is not among the keys dropped; Verify and Start refuse it.
  EXPECT_EQ(dialog.EdMask->text(), QStringLiteral("abcdefgh/i"));
}

TEST_F(BatchRename, StartRenamesInPlace)
{
  const QString a = Write("a.jpg", "first");
  const QString b = Write("b.jpg", "second");
  auto dialog = Dialog({a, b}, QStringLiteral("img[####]"), false);
  dialog->BtnStartClick();
  EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
  EXPECT_EQ(Names(), (QStringList{"img0001.jpg", "img0002.jpg"}));
  // The contents show that the numbers follow the order of the source list: the first file given
  // gets 0001, the second 0002.
  EXPECT_EQ(testenv::ReadFile(Path("img0001.jpg")), QByteArray("first"));
  EXPECT_EQ(testenv::ReadFile(Path("img0002.jpg")), QByteArray("second"));
  EXPECT_TRUE(Trashed().isEmpty());
  ASSERT_EQ(FSink.Messages().size(), 1u);
  EXPECT_EQ(FSink.Messages()[0].msg, slngComplete);
  EXPECT_EQ(FSink.Messages()[0].dlgType, mtInformation);
}

// With backup on, the new names are copies and the originals move to the trash under their old
// names. The closing message differs from that of a plain rename.
TEST_F(BatchRename, StartWithBackupLeavesTheOriginalsInTheTrash)
{
  const QString a = Write("a.jpg", "first");
  const QString b = Write("b.jpg", "second");
  auto dialog = Dialog({a, b}, QStringLiteral("[F]-[##]"), true);
  dialog->BtnStartClick();
  EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
  // [F] stands for the name of the folder that holds the files. The temporary folder has a
  // generated name, so the expected text is taken from the path.
  const QString folder = QFileInfo(FDir.path()).fileName();
  EXPECT_EQ(Names(), (QStringList{folder + "-01.jpg", folder + "-02.jpg"}));
  EXPECT_EQ(testenv::ReadFile(Path(folder + "-02.jpg")), QByteArray("second"));
  EXPECT_EQ(Trashed(), (QStringList{"a.jpg", "b.jpg"}));
  EXPECT_EQ(Texts(), QStringList{slngCompleteMove});
}

// The backup mode with a chosen file whose name holds line breaks, a
// leading "-", quotes or blanks: the copy is made under the new name and
// the original goes to the trash as itself; its bystanders stay byte for
// byte.
class BatchRenameOddNames : public BatchRename,
                            public ::testing::WithParamInterface<testenv::TOddName> {};

TEST_P(BatchRenameOddNames, TheBackupTrashesOnlyTheChosenFile)
{
  const QByteArray odd = testenv::WriteOddFolder(FDir.path(), GetParam().file);
  // A snapshot of the whole folder before the run. The expected result is this map with the chosen
  // name replaced by the new one, so a changed, lost or extra bystander makes the comparison fail.
  QMap<QString, QByteArray> expected = testenv::FolderContents(FDir.path());
  auto dialog = Dialog({Path(GetParam().file)}, QStringLiteral("renamed[#]"), true);
  dialog->BtnStartClick();
  EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
  expected.remove(GetParam().file);
  expected.insert("renamed1", odd);
  // The real new name may carry an extension, so its entry is moved to the plain key "renamed1"
  // before comparing. The loop walks a copy of the keys, which lets it change the map.
  QMap<QString, QByteArray> after = testenv::FolderContents(FDir.path());
  // The new name keeps the old one's extension, whatever that is.
  for (const QString& name : after.keys())
    if (name.startsWith("renamed1"))
      after.insert("renamed1", after.take(name));
  EXPECT_EQ(after, expected);
  EXPECT_EQ(Trashed(), QStringList{GetParam().file});
  EXPECT_EQ(testenv::ReadFile(FTrash + u'/' + GetParam().file), odd);
}

INSTANTIATE_TEST_SUITE_P(Names, BatchRenameOddNames, ::testing::ValuesIn(testenv::OddNames()),
                         [](const auto& info) { return std::string(info.param.name); });

class BatchRenameTakenName : public BatchRename, public ::testing::WithParamInterface<bool> {};

// The check passes, since n2.jpg does not exist yet, and the clash comes up at the second file.
// The work done on the first file is not undone: n1.jpg stays, and in backup mode a.jpg is already
// in the trash.
TEST_P(BatchRenameTakenName, IsAReportedClashWithNothingLost)
{
  const bool backup = GetParam();
  const QString a = Write("a.jpg", "first");
  const QString b = Write("b.jpg", "second");
  auto dialog = Dialog({a, b}, QStringLiteral("n[#]"), backup);
  // After the check, before the first file: another program takes the
  // second new name.
  AtFirstEvents(dialog.get(), [this] { Write("n2.jpg", "intruder"); });
  dialog->BtnStartClick();
  EXPECT_NE(dialog->result(), int(QDialog::Accepted));
  EXPECT_EQ(testenv::ReadFile(Path("n1.jpg")), QByteArray("first"));
  EXPECT_EQ(testenv::ReadFile(Path("n2.jpg")), QByteArray("intruder"));
  EXPECT_EQ(testenv::ReadFile(b), QByteArray("second"));
  EXPECT_EQ(Trashed(), backup ? QStringList{"a.jpg"} : QStringList());
  ASSERT_FALSE(Texts().isEmpty());
  // Only the last message is fixed here; others may come before it.
  EXPECT_EQ(Texts().last(), slngErrorRename);
  EXPECT_TRUE(dialog->BtnStart->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchRenameTakenName, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Backup" : "Rename"; });

TEST_F(BatchRename, CancelStopsAfterTheFileInWork)
{
  const QString a = Write("a.jpg", "a");
  const QString b = Write("b.jpg", "b");
  const QString c = Write("c.jpg", "c");
  auto dialog = Dialog({a, b, c}, QStringLiteral("z[#]"), false);
  AtFirstEvents(dialog.get(), [&dialog] {
    TfmWait* wait = dialog->findChild<TfmWait*>();
    // A fatal assertion inside a lambda leaves just the lambda. The test itself goes on, and its
    // later checks then fail because nothing cancelled the run.
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->HeaderLabel()->text(), slngRenaming);
    wait->Cancel();
  });
  dialog->BtnStartClick();
  EXPECT_EQ(Names(), (QStringList{"b.jpg", "c.jpg", "z1.jpg"}));
  EXPECT_EQ(Texts(), QStringList{slngErrorRename});
  EXPECT_NE(dialog->result(), int(QDialog::Accepted));
}

TEST_F(BatchRename, AFailingTrashFailsTheRunWithBothFilesKept)
{
  const QString a = Write("a.jpg", "a");
  const QString b = Write("b.jpg", "b");
  const QString blocker = Write("blocker", "x");
  // The trash lies below a regular file: it cannot be made.
  const TScopedEnv data("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/share")));
  auto dialog = Dialog({a, b}, QStringLiteral("k[#]"), true);
  dialog->BtnStartClick();
  // The copy is made before the original is trashed, so k1.jpg exists beside the a.jpg that could
  // not be moved. The run stops there and b.jpg gets no copy.
  EXPECT_EQ(Names(), (QStringList{"a.jpg", "b.jpg", "blocker", "k1.jpg"}));
  EXPECT_EQ(testenv::ReadFile(Path("k1.jpg")), QByteArray("a"));
  EXPECT_EQ(Texts(), QStringList{slngErrorRename});
  EXPECT_NE(dialog->result(), int(QDialog::Accepted));
}

// The Verify listing while its lister is open; closes the lister.
struct TListing {
  // Stays false when Verify returns without having opened a window, which is how a refused mask is
  // recognised.
  bool Shown = false;
  QByteArray Text;
};

// BtnVerifyClick blocks while the lister is open, so the timer started before it does the looking
// from inside that loop. It reads the listing file first and closes the window afterwards, because
// the file must be gone once the handler has returned.
TListing RunVerify(TfmBatchRename& dialog)
{
  TListing seen;
  const QString path = QDir(GetTempFolder()).filePath(kRenameListingFileName);
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // The dialog under test may itself be the active modal window; closing it would end the wrong
    // one.
    if (!modal || modal == &dialog)
      return;
    seen.Shown = true;
    seen.Text = testenv::ReadFile(path);
    modal->close();
  });
  timer.start();
  dialog.BtnVerifyClick();
  EXPECT_FALSE(QFileInfo::exists(path));
  return seen;
}

// Old names are padded to the longest one: "longer name.jpg" has 15 characters and "a.jpg" has 5,
// so ten blanks are added before the separating one. A good Verify stores the settings, as Start
// does, but renames nothing.
TEST_F(BatchRename, VerifyListsOldAndNewNamesAligned)
{
  const QString a = Write("a.jpg", "a");
  const QString longer = Write("longer name.jpg", "b");
  auto dialog = Dialog({a, longer}, QStringLiteral("img[####]"), true);
  const TListing listing = RunVerify(*dialog);
  ASSERT_TRUE(listing.Shown);
  EXPECT_TRUE(listing.Text.contains("a.jpg           -> img0001.jpg\r\n")) << listing.Text.constData();
  EXPECT_TRUE(listing.Text.contains("longer name.jpg -> img0002.jpg\r\n"));
  EXPECT_TRUE(FSink.Messages().empty());
  EXPECT_EQ(Names(), (QStringList{"a.jpg", "longer name.jpg"}));
  EXPECT_EQ(ReadAppRegString(QString(), QStringLiteral("RenameMacro"), {}), QStringLiteral("img[####]"));
}

// Three outcomes of a check that fails: listed without a message, listed with a message, and
// refused with a message and no listing. The unclosed bracket adds nothing to the name, so "x[##"
// gives x.jpg.
TEST_F(BatchRename, VerifyOfAFailedCheckStillLists)
{
  const QString a = Write("a.jpg", "a");
  auto dialog = Dialog({a}, QStringLiteral("x[##"), false);
  TListing listing = RunVerify(*dialog);
  ASSERT_TRUE(listing.Shown);
  EXPECT_TRUE(listing.Text.contains("a.jpg -> x.jpg\r\n")) << listing.Text.constData();
  EXPECT_TRUE(FSink.Messages().empty());

  dialog->EdMask->setText(QStringLiteral("[N]"));
  listing = RunVerify(*dialog);
  ASSERT_TRUE(listing.Shown);
  EXPECT_TRUE(listing.Text.contains("a.jpg -> a.jpg\r\n"));
  EXPECT_EQ(Texts(), QStringList{"Rename can't be performed because file 'a.jpg' already exists."});

  // A mask no name may hold is refused, not listed.
  FSink.Clear();
  dialog->EdMask->setText(QStringLiteral("a|b"));
  EXPECT_FALSE(RunVerify(*dialog).Shown);
  EXPECT_EQ(Texts(), QStringList{slngErrorMaskChars});
}

// Each tick hands one input to the open form and presses OK. The two refused values each leave one
// message in the sink, and the question remains until 5 is accepted; 42 is left over for the
// second link.
TEST_F(BatchRename, TheCounterLinksAskForNewValues)
{
  TfmBatchRename dialog;
  // The increment refuses 0 and 101, then takes 5; the start takes 42.
  QStringList inputs{"0", "101", "5", "42"};
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // The cast gives null when no window is modal or when it is another kind, so such a tick uses
    // up no input.
    auto* form = qobject_cast<TGenericInputForm*>(QApplication::activeModalWidget());
    if (!form || inputs.isEmpty())
      return;
    form->Edit()->setText(inputs.takeFirst());
    form->OkButton()->click();
  });
  timer.start();
  dialog.LinkClick(QStringLiteral("inc"));
  EXPECT_EQ(dialog.Inc(), 5);
  ASSERT_EQ(FSink.Messages().size(), 2u);
  EXPECT_TRUE(dialog.LbNumbers->text().contains(QStringLiteral("<a href=\"inc\">5</a>")));
  dialog.LinkClick(QStringLiteral("start"));
  EXPECT_EQ(dialog.Start(), 42);
  EXPECT_TRUE(dialog.LbNumbers->text().contains(QStringLiteral("<a href=\"start\">42</a>")));
}

}  // namespace
