#include "music/media/media_back_end.h"

#include "core/system/startup_services.h"

#include <QCoreApplication>

namespace {

QString& ModuleFileSeam()
{
  static QString file;
  return file;
}

// Found once and kept: the module stays loaded for the life of the process,
// since the back ends it made and the framework's threads run on its code.
TMakeMediaBackEnd gMake = nullptr;

}  // namespace

QString MediaModuleName()
{
  return QStringLiteral(PICROVA_MEDIA_MODULE);
}

QString MediaModuleFile()
{
  if (!ModuleFileSeam().isEmpty())
    return ModuleFileSeam();
  return QCoreApplication::applicationDirPath() + u'/' + MediaModuleName();
}

void SetMediaModuleFile(const QString& file)
{
  ModuleFileSeam() = file;
  // The next title opens the module named now.
  gMake = nullptr;
}

std::unique_ptr<TMediaBackEnd> MakeMediaBackEnd()
{
  // A module that failed to load is looked for again at the next title.
  if (!gMake) {
    void* module = LoadDelayedLibrary(MediaModuleFile());
    gMake = reinterpret_cast<TMakeMediaBackEnd>(GetDelayedProc(module, kMakeMediaBackEndRoutine));
  }
  std::unique_ptr<TMediaBackEnd> backEnd(gMake());
  if (!backEnd)
    throw EDelayLoadError("The audio back end could not be made");
  return backEnd;
}
