#include "app/tools/down_sizer.h"
#include "app/tools/resample_dialog.h"
#include "app/tools/scan_acquire.h"
#include "app/tools/scan_target_dialog.h"
#include "app/tools/screen_capture.h"
#include "core/language_manager.h"
#include "core/language_unit.h"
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
  { TfmResampleImage resample; }
  { TfmScreenCapture capture; }
  { TfmScanner scan; }
  for (const char* id : {"fmresample", "fmdnsize", "fmcapture", "fmscan"}) {
    const QString unitId = QString::fromLatin1(id);
    const auto& vars = LanguagesManager().UnitTranslation(unitId).Vars();
    TLanguage unit;
    ASSERT_TRUE(unit.LoadUnit(unitId)) << id;
    EXPECT_EQ(unit.ItemCount(), int(vars.size())) << id;
    for (const TTranslateItem& var : vars) {
      TLangItem* item = unit.FindItem(var.ID);
      ASSERT_NE(item, nullptr) << id << " " << var.ID.toStdString();
      EXPECT_EQ(item->ReferenceCaption(), *var.varStr) << var.ID.toStdString();
    }
  }
}

}  // namespace
