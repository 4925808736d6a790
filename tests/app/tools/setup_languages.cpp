/*
 * Gives tests a language manager whose units also carry German captions for the setup. A unit
 * loader first loads the unit as usual and then adds the captions from one table, which
 * GermanCaption reads too, so a test compares with the very text the unit was given. The
 * constructor puts the loader in place before it asks for a unit, and ends with English active.
 * The destructor lets the manager go before it resets the options and the text variables.
 */
#include "tests/app/tools/setup_languages.h"

#include "app/tools/first_run_setup.h"
#include "core/language/common_texts.h"
#include "core/language/language_options.h"

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kGerman = QStringLiteral("DEU");

// Built by the first call and kept until the process ends, so the references handed out stay
// valid. The keys are item names with their leading asterisk, just as FindItem receives them.
const std::map<QString, QString>& GermanCaptions()
{
  static const std::map<QString, QString> captions = {
      {"*slngDefBackCap", "< &Zur\u00fcck"},
      {"*slngDefNextCap", "&Weiter >"},
      {"*slngDefCancelCap", "&Abbrechen"},
      {"*slngSetup1Title", "Willkommen bei Orvane Picrova"},
      {"*slngSetup1Header", "Sprache ausw\u00e4hlen"},
      {"*slngSetup1Prompt", "Bitte w\u00e4hlen Sie die Sprache:"},
      {"*slngSetup2Title", "Orvane Picrova einrichten"},
      {"*slngSetup2Header", "Fensteraufteilung w\u00e4hlen"},
      {"*slngSetup2Lo0", "Standardaufteilung"},
      {"*slngSetup2Lo1", "Vertauschte Miniaturen"},
      {"*slngSetup2Lo2", "MP3-Musik-Explorer"},
      {"*slngSetup2Desc0", "Standardaufteilung: Das Bild steht immer gro\u00df rechts. Mit den Reitern "
                           "wechseln Sie zwischen Dateiliste und Miniaturen."},
      {"*slngSetup2Desc1", "Vertauschte Miniaturen: Ordnerbaum und Dateiliste sind immer zu sehen. Mit "
                           "den Reitern wechseln Sie zwischen gro\u00dfem Bild und gro\u00dfen Miniaturen."},
      {"*slngSetup2Desc2", "MP3-Musik-Explorer: MP3-Dateien abspielen und ordnen, nach K\u00fcnstlern, "
                           "Titeln und Alben suchen und die MP3-Tags \u00e4ndern."},
      {"*slngSetup3Title", "Orvane Picrova einrichten"},
      {"*slngSetup3Header", "Dateitypen zuordnen"},
      {"*slngSetup3Prompt", "Markieren Sie die Dateitypen, die Orvane Picrova \u00f6ffnen soll.\rSie "
                            "k\u00f6nnen sie auch sp\u00e4ter unter \"Einstellungen\" im Men\u00fc "
                            "\"Datei\" zuordnen."},
      {"*slngSetup4Title", "Orvane Picrova einrichten"},
      {"*slngSetup4Header", "Verkn\u00fcpfungen"},
      {"*slngSetup4Prompt", "Orvane Picrova kann eine Verkn\u00fcpfung auf dem Desktop und einen "
                            "Eintrag im Men\u00fc der Programme bekommen."},
      {"*slngSetup4Desktop", "Orvane Picrova auf den Desktop"},
      {"*slngSetup4Programs", "Orvane Picrova zu den Programmen"},
  };
  return captions;
}

}  // namespace

// An item outside the table gives a null string instead of an error, so a mistyped name shows up
// only in the caller's comparison.
QString GermanCaption(const QString& AItem)
{
  const auto it = GermanCaptions().find(AItem);
  return it == GermanCaptions().end() ? QString() : it->second;
}

TSetupLanguages::TSetupLanguages() : FManager(std::make_unique<TLanguagesManager>())
{
  ResetLanguageOptions();
  FManager->SetUnitLoader([](TLanguage& unit, const QString& id) {
    if (!unit.LoadUnit(id))
      return false;
    unit.AddLanguage(kGerman);
    // The same table is offered to each unit that is loaded. FindItem returns null for names the
    // unit does not have, and those are passed over.
    for (const auto& [name, caption] : GermanCaptions())
      if (TLangItem* item = unit.FindItem(name))
        item->SetCaption(kGerman, caption);
    return true;
  });
  ReadLanguageOptions(QStringLiteral("ENU,DEU"));
  FManager->SetValidLanguages({QStringLiteral("ENU"), kGerman});
  FManager->UnitTranslation(QString()).RegVars(CommonTexts());
  // Comes after RegVars, so the common texts are already registered when English is applied.
  FManager->TranslateTo(QStringLiteral("ENU"));
}

TSetupLanguages::~TSetupLanguages()
{
  FManager.reset();
  ResetLanguageOptions();
  RestoreEnglishTexts();
  // The setup's variables live outside the manager and would keep a German text after it is gone.
  // Each is written back through its pointer from the English text stored beside it.
  for (const TTextVariable& text : SetupTexts())
    *text.variable = text.englishText.toString();
}
