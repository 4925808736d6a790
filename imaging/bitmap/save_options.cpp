/*
 * Reads and writes the image save options in the user registry, one named value per field, below
 * an application's print key. Loading fills the record from the constant defaults, then reads each
 * value with the current field as fallback, so a missing value or one of the wrong type changes
 * nothing. Storing uses the same value names; a name changed on one side alone would lose that
 * setting. The two general variants run the same code under a fixed application name.
 */
#include "imaging/bitmap/save_options.h"

#include "core/system/user_registry.h"

#include <algorithm>

namespace {

const QString kGeneralApplication = QStringLiteral("General Settings");

// A value of another type in a hand-edited or damaged settings file reads
// as missing, like the value that is not there.
int ReadInteger(const TUserRegistry& reg, const char* name, int def)
{
  try {
    return reg.DefReadInteger(QString::fromLatin1(name), def);
  } catch (const ERegistryException&) {
    return def;
  }
}

bool ReadBool(const TUserRegistry& reg, const char* name, bool def)
{
  try {
    return reg.DefReadBool(QString::fromLatin1(name), def);
  } catch (const ERegistryException&) {
    return def;
  }
}

}  // namespace

// One object for the whole program, copied from the constant on the first call and changeable
// through the reference. LoadSaveOptionsImage starts from the constant itself, so changes made
// here do not reach it.
TSaveOptionsImage& SaveOptionsImageDefault()
{
  static TSaveOptionsImage options = kSaveOptionsImageDefault;
  return options;
}

TSaveOptionsJPG& DownsizerSaveOptionsJPG()
{
  static TSaveOptionsJPG options{70, true, false};
  return options;
}

bool LoadSaveOptionsImage(TSaveOptionsImage& Options, const QString& Application)
{
  // Done before the key is opened, so the caller has a complete record even when the result is
  // false.
  Options = kSaveOptionsImageDefault;
  TUserRegistry reg(Application);
  if (!reg.OpenApplicationSubKey(TUserRegistry::kPrint, false))
    return false;
  TSaveOptionsImage& o = Options;
  // A stored 0 becomes 1, and 250 becomes 100.
  o.JPG.Compression = std::clamp(ReadInteger(reg, "jpgCompression", o.JPG.Compression), 1, 100);
  o.JPG.Progressive = ReadBool(reg, "jpgProgressive", o.JPG.Progressive);
  o.JPG.GrayScale = ReadBool(reg, "jpgGrayScale", o.JPG.GrayScale);
  // Both depth indexes select a row of the five-row colour-depth table.
  o.BMP.PixelFormat = std::clamp(ReadInteger(reg, "bmpPixelFormat", o.BMP.PixelFormat), 0, 4);
  o.BMP.GrayScale = ReadBool(reg, "bmpGrayScale", o.BMP.GrayScale);
  o.PNG.PixelFormat = std::clamp(ReadInteger(reg, "pngPixelFormat", o.PNG.PixelFormat), 0, 4);
  // Taken as stored; WritePng clamps the level it receives to 0..9.
  o.PNG.Compression = ReadInteger(reg, "pngCompression", o.PNG.Compression);
  o.PNG.Interlaced = ReadBool(reg, "pngInterlaced", o.PNG.Interlaced);
  o.PNG.GrayScale = ReadBool(reg, "pngGrayScale", o.PNG.GrayScale);
  o.PNG.Transparency = ReadBool(reg, "pngTransparency", o.PNG.Transparency);
  // The colour travels as a signed 32-bit integer, the form StoreSaveOptionsImage writes.
  o.PNG.TransparentColor =
    TColor(ReadInteger(reg, "pngTransparentColor", int(o.PNG.TransparentColor)));
  o.SelectedType =
    TValidImageFormat(std::clamp(ReadInteger(reg, "imgDefault", int(o.SelectedType)), 0, 2));
  return true;
}

bool StoreSaveOptionsImage(const TSaveOptionsImage& Options, const QString& Application)
{
  TUserRegistry reg(Application);
  if (!reg.OpenApplicationSubKey(TUserRegistry::kPrint, true))
    return false;
  // The first failing write ends the sequence: later values are not tried and Flush is not
  // reached. Otherwise the result is that of Flush.
  try {
    reg.WriteInteger(QStringLiteral("bmpPixelFormat"), Options.BMP.PixelFormat);
    reg.WriteBool(QStringLiteral("bmpGrayScale"), Options.BMP.GrayScale);
    reg.WriteInteger(QStringLiteral("jpgCompression"), Options.JPG.Compression);
    reg.WriteBool(QStringLiteral("jpgProgressive"), Options.JPG.Progressive);
    reg.WriteBool(QStringLiteral("jpgGrayScale"), Options.JPG.GrayScale);
    reg.WriteInteger(QStringLiteral("pngPixelFormat"), Options.PNG.PixelFormat);
    reg.WriteInteger(QStringLiteral("pngCompression"), Options.PNG.Compression);
    reg.WriteBool(QStringLiteral("pngInterlaced"), Options.PNG.Interlaced);
    reg.WriteBool(QStringLiteral("pngGrayScale"), Options.PNG.GrayScale);
    reg.WriteBool(QStringLiteral("pngTransparency"), Options.PNG.Transparency);
    reg.WriteInteger(QStringLiteral("pngTransparentColor"),
                     std::int32_t(Options.PNG.TransparentColor));
    reg.WriteInteger(QStringLiteral("imgDefault"), int(Options.SelectedType));
  } catch (const ERegistryException&) {
    return false;
  }
  return reg.Flush();
}

bool LoadGeneralSaveOptionsImage(TSaveOptionsImage& Options)
{
  return LoadSaveOptionsImage(Options, kGeneralApplication);
}

bool StoreGeneralSaveOptionsImage(const TSaveOptionsImage& Options)
{
  return StoreSaveOptionsImage(Options, kGeneralApplication);
}
