/*
 * Tests that the extension of a file name follows the chosen image type, both in
 * ChangeExtForFilterIndex and live in the save dialog's edit. Execute returns only when the dialog
 * ends, so each dialog test first queues an action with WhenModal, which works the widgets and
 * then accepts or rejects. Filter indexes count from 1, with 4 for all files, while the combo box
 * counts from 0.
 */
#include "core/controls/save_dialogs.h"

#include <gtest/gtest.h>

#include "tests/core/dialog_driver.h"
#include "tests/support/test_env.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using dialogdriver::WhenModal;

struct ExtCase {
  const char* name;
  const char* fileName;
  int index;
  const char* expected;
};
PICROVA_PRINT_ROW_BY_NAME(ExtCase)

class FilterExtension : public ::testing::TestWithParam<ExtCase> {};

TEST_P(FilterExtension, FollowsTheFilterIndex)
{
  EXPECT_EQ(ChangeExtForFilterIndex(GetParam().fileName, GetParam().index), GetParam().expected);
}

// An extension that differs from the type's own only in letter case is kept, but jpeg is not jpg
// and is replaced. Only the part after the last dot of the file name counts: /my.pics/photo has
// its dot in the folder and so gains .bmp. Indexes 0 and 4 leave the name as it is.
INSTANTIATE_TEST_SUITE_P(
    Names, FilterExtension,
    ::testing::Values(ExtCase{"BmpToJpg", "/pics/photo.bmp", 2, "/pics/photo.jpg"},
                      ExtCase{"ToBmp", "photo.png", 1, "photo.bmp"},
                      ExtCase{"ToPng", "photo.JPG", 3, "photo.png"},
                      ExtCase{"OwnExtensionInOtherLettersKept", "/pics/beach.JPG", 2,
                              "/pics/beach.JPG"},
                      ExtCase{"MixedLettersKept", "shot.Png", 3, "shot.Png"},
                      ExtCase{"JpegIsNotJpg", "photo.jpeg", 2, "photo.jpg"},
                      ExtCase{"NoExtension", "/pics/photo", 2, "/pics/photo.jpg"},
                      ExtCase{"DotInFolderOnly", "/my.pics/photo", 1, "/my.pics/photo.bmp"},
                      ExtCase{"LastExtensionOnly", "a.tar.gz", 3, "a.tar.png"},
                      ExtCase{"OtherIndexUnchanged", "photo.gif", 4, "photo.gif"},
                      ExtCase{"NoIndexUnchanged", "photo.gif", 0, "photo.gif"}),
    ::testing::PrintToStringParamName());

const QStringList kImageFilters = {"Bitmap (*.bmp)", "JPEG (*.jpg *.jpeg)", "PNG (*.png)",
                                   "All files (*)"};

// Chooses a file type the way a user does: the combo's activation.
void ChooseType(QWidget* dialog, int index)
{
  auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(combo, nullptr);
  // setCurrentIndex does not emit the activated signals, which Qt keeps for a user's choice, so
  // both are sent by hand.
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  emit combo->textActivated(combo->itemText(index));
}

QString EditText(QWidget* dialog)
{
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  // A missing edit gives an empty text, so the caller's comparison fails instead of the test
  // crashing.
  return edit ? edit->text() : QString();
}

class SaveDialogImageTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    dialog.setNameFilters(kImageFilters);
    dialog.setDirectory(folder.path());
  }
  // Declared before the dialog and so destroyed after it: the folder exists as long as the dialog
  // does.
  QTemporaryDir folder;
  TSaveDialogImage dialog;
};

TEST_F(SaveDialogImageTest, SwitchingFromBmpToJpegChangesTheExtensionInTheEdit)
{
  dialog.SetFilterIndex(1);
  dialog.SetFileName(folder.filePath("photo.png"));
  QString before, after, suffix;
  WhenModal([&](QWidget* modal) {
    before = EditText(modal);
    ChooseType(modal, 1);
    after = EditText(modal);
    suffix = dialog.defaultSuffix();
    static_cast<QDialog*>(modal)->accept();
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(before, "photo.bmp");  // the given name took the current type's extension
  EXPECT_EQ(after, "photo.jpg");
  EXPECT_EQ(suffix, "jpg");
  EXPECT_EQ(dialog.FilterIndex(), 2);
  EXPECT_EQ(dialog.FileName(), QDir(folder.path()).absoluteFilePath("photo.jpg"));
}

TEST_F(SaveDialogImageTest, AnotherFileTypeIsNoImageSave)
{
  dialog.SetFilterIndex(3);
  dialog.SetFileName(folder.filePath("photo"));
  WhenModal([&](QWidget* modal) {
    ChooseType(modal, 3);
    EXPECT_EQ(EditText(modal), "photo.png");  // other types change nothing
    static_cast<QDialog*>(modal)->accept();
  });
  // The dialog was accepted, yet the result is false, because filter index 4 is no image type.
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FilterIndex(), 4);
}

TEST_F(SaveDialogImageTest, CancelIsFalse)
{
  dialog.SetFileName(folder.filePath("photo.bmp"));
  WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  EXPECT_FALSE(dialog.Execute());
}

TEST_F(SaveDialogImageTest, OptionsButtonSitsBelowCancelAndReportsItself)
{
  QObject* sender = nullptr;
  dialog.SetOnOptions([&](QObject* s) { sender = s; });
  // Disabled beforehand, so finding it enabled in the open dialog shows that opening switches it
  // on again.
  dialog.OptionsButton()->setEnabled(false);
  QRect cancel, options;
  bool enabledAfterTypeChange = false;
  QString caption;
  WhenModal([&](QWidget* modal) {
    auto* buttons = modal->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* cancelButton = buttons->button(QDialogButtonBox::Cancel);
    // mapTo puts both buttons into the window's coordinates; their own positions are relative to
    // their parents, which may differ.
    cancel = QRect(cancelButton->mapTo(modal, QPoint()), cancelButton->size());
    options = QRect(dialog.OptionsButton()->mapTo(modal, QPoint()), dialog.OptionsButton()->size());
    enabledAfterTypeChange = dialog.OptionsButton()->isEnabled();
    caption = dialog.OptionsButton()->text();
    dialog.OptionsButton()->click();
    static_cast<QDialog*>(modal)->reject();
  });
  dialog.Execute();
  EXPECT_EQ(sender, dialog.OptionsButton());
  EXPECT_EQ(caption, "&Options...");
  EXPECT_TRUE(enabledAfterTypeChange);
  EXPECT_GT(options.top(), cancel.bottom());
  // Left edges less than one button width apart count as the same column.
  EXPECT_LT(std::abs(options.left() - cancel.left()), cancel.width());
}

}  // namespace
