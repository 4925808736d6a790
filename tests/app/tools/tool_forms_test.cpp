/*
 * Compares the texts that the tool units register while running with those in their language
 * files. Calling the register functions and constructing each window once fills the language
 * manager; the loop then loads each unit's file afresh and looks up every registered text in it.
 */
#include "app/logic/exif_date_scan.h"
#include "app/logic/rotate_scan.h"
#include "app/tools/down_sizer.h"
#include "app/tools/resample_dialog.h"
#include "app/tools/scan_acquire.h"
#include "app/tools/scan_target_dialog.h"
#include "app/tools/screen_capture.h"
#include "core/language/language_manager.h"
#include "core/language/language_unit.h"
#include "imaging/ui/exif_window.h"
#include "imaging/ui/options_image_dialog.h"
#include "printing/print_preview_form.h"
#include "printing/printer_backend.h"
#include "tests/app/logic/private_store.h"

#include <gtest/gtest.h>

namespace {

// Each tool unit's language file holds exactly the texts the unit
// registers, with their English as the program has it.
TEST(ToolTexts, EachUnitsFileHoldsItsRegisteredTexts)
{
  TPrivateStore store;
  RegisterDownSizeTexts();
  RegisterScanAcquireTexts();
  RegisterRotWizStrings();
  RegisterExifDateWizStrings();
  { TfmResampleImage resample; }
  { TfmScreenCapture capture; }
  { TfmScanner scan; }
  { TfmExifInfo exif; }
  { TfmOptionsImage options; }
  {
    // The preview is given this printer, so it is declared first and outlives the preview.
    TFakePrinterBackend printer;
    TfmPrintPreview preview(printer);
  }
  for (const char* id : {"fmresample", "fmdnsize", "fmcapture", "fmscan", "fmRotWiz",
                         "fmExifDateWiz", "fmexif", "fmoptjpg", "fmprevw"}) {
    const QString unitId = QString::fromLatin1(id);
    const auto& vars = LanguagesManager().UnitTranslation(unitId).Vars();
    TLanguage unit;
    ASSERT_TRUE(unit.LoadUnit(unitId)) << id;
    // Equal counts, together with the lookup of each ID below, also show up texts in the file that
    // the unit does not register.
    EXPECT_EQ(unit.ItemCount(), int(vars.size())) << id;
    for (const TTranslateItem& var : vars) {
      TLangItem* item = unit.FindItem(var.ID);
      ASSERT_NE(item, nullptr) << id << " " << var.ID.toStdString();
      // Loading makes every line break CR LF.
      QString english = *var.varStr;
      // CR LF is first cut to CR, as otherwise "a\r\nb" would turn into "a\r\n\nb".
      english.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\r', QStringLiteral("\r\n"));
      EXPECT_EQ(item->ReferenceCaption(), english) << var.ID.toStdString();
    }
  }
}

}  // namespace
