#pragma once
// A language manager of its own for the setup's tests: the built-in units of
// the program with German captions of our own added to the setup's texts
// and to Back, Next and Cancel, English active. Everything goes back to
// English when it ends.
#include "core/language/language_manager.h"

#include <memory>

class TSetupLanguages {
 public:
  TSetupLanguages();
  ~TSetupLanguages();
  TSetupLanguages(const TSetupLanguages&) = delete;
  TSetupLanguages& operator=(const TSetupLanguages&) = delete;

  [[nodiscard]] TLanguagesManager& Manager() { return *FManager; }

 private:
  std::unique_ptr<TLanguagesManager> FManager;
};

// The German caption the units have for an item.
QString GermanCaption(const QString& AItem);
