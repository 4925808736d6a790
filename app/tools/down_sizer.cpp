#include "app/tools/down_sizer.h"

#include "app/logic/rotate_scan.h"
#include "app/tools/tool_forms.h"
#include "core/files/file_helpers.h"
#include "core/file_operations.h"
#include "core/text/time_left.h"
#include "core/system/user_registry.h"
#include "core/controls/wait_form.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/bitmap/bitmap_rotation.h"
#include "imaging/bitmap/bitmap_shrink.h"
#include "imaging/loading/image_loader.h"
#include "imaging/bitmap/image_writers.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/jpeg_transform.h"
#include "imaging/bitmap/save_options.h"
#include "printing/message_format.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

#include <vector>

#include <exception>

QString slngDownSizing = QStringLiteral("Please wait while resizing images.");
QString slngLoadingImg = QStringLiteral("Loading %s ...");
QString slngResizingImg = QStringLiteral("Downsizing %s ...");
QString slngOther = QStringLiteral("Limit to Width <Link>%s</Link> and Height <Link>%s</Link>");
QString slngNewMaxWidth = QStringLiteral("New max. width:");
QString slngNewMaxHeight = QStringLiteral("New max. height:");

namespace {

const QString kDownSizeUnitId = QStringLiteral("fmdnsize");
const TTextVariable kDownSizeTexts[] = {
  {u"*slngDownSizing", &slngDownSizing, u"Please wait while resizing images."},
  {u"*slngLoadingImg", &slngLoadingImg, u"Loading %s ..."},
  {u"*slngResizingImg", &slngResizingImg, u"Downsizing %s ..."},
  {u"*slngOther", &slngOther, u"Limit to Width <Link>%s</Link> and Height <Link>%s</Link>"},
  {u"*slngNewMaxWidth", &slngNewMaxWidth, u"New max. width:"},
  {u"*slngNewMaxHeight", &slngNewMaxHeight, u"New max. height:"},
};

// A name counts as taken when anything is there, a dangling link included:
// the copy must never be written through it.
bool NameTaken(const QString& fileName)
{
  const QFileInfo info(fileName);
  return info.exists() || info.isSymLink();
}

bool SaveJpeg(const TBitmap& bitmap, const QString& target, const TJpegFinish& finish)
{
  try {
    return SaveBitmapAsJPG(bitmap, target, DownsizerSaveOptionsJPG(), nullptr, finish);
  } catch (const std::exception&) {
    // The encoder's refusal is a failed save like any other.
    return false;
  }
}

}  // namespace

void RegisterDownSizeTexts()
{
  RegisterToolTexts(kDownSizeUnitId, kDownSizeTexts);
}

TDownSizeBox LoadDownSizeUserBox()
{
  const QString app = ApplicationTitle();
  return ClampDownSizeUserBox(
    {ReadAppRegInteger(app, QLatin1String(kDownSizeWidthValue), kDefaultDownSizeUserBox.Width),
     ReadAppRegInteger(app, QLatin1String(kDownSizeHeightValue), kDefaultDownSizeUserBox.Height)});
}

bool StoreDownSizeUserBox(TDownSizeBox box)
{
  const QString app = ApplicationTitle();
  box = ClampDownSizeUserBox(box);
  const bool width = WriteAppRegInteger(app, QLatin1String(kDownSizeWidthValue), box.Width);
  const bool height = WriteAppRegInteger(app, QLatin1String(kDownSizeHeightValue), box.Height);
  return width && height;
}

TDownSizer::TDownSizer()
    : FWaitForm(std::make_unique<TfmWait>()), FTimeLeft(std::make_unique<TTimeLeft>())
{
  RegisterDownSizeTexts();
}

TDownSizer::~TDownSizer() = default;

void TDownSizer::QuickDownSize(const QStringList& AFileNameList, TDownSizeOpt ADownSize)
{
  TDownSizer sizer;
  sizer.DownSizeFiles(AFileNameList, nullptr, ADownSize);
}

void TDownSizer::QuickDownSizeEx(const QStringList& AFileNameList, QStringList& OutList,
                                 TDownSizeOpt ADownSize, const QString& TargetPath,
                                 QStringList* LeftOut)
{
  TDownSizer sizer;
  if (!TargetPath.isEmpty() && QFileInfo(TargetPath).isDir())
    sizer.FTargetPath = TargetPath;
  sizer.DownSizeFiles(AFileNameList, &OutList, ADownSize, LeftOut);
}

bool TDownSizer::Progress(double percent, const QString& status)
{
  FWaitForm->ProgressStatus(int(percent), status, FTimeLeft->EstimateTimeLeft(float(percent)));
  QCoreApplication::processEvents();
  return !FWaitForm->Cancelled();
}

void TDownSizer::DownSizeFiles(const QStringList& files, QStringList* outList, TDownSizeOpt opt,
                               QStringList* leftOut)
{
  std::vector<bool> made(std::size_t(files.size()), false);
  // Also after a cancel or a failure part way: what got no copy is said.
  const auto sayLeftOut = qScopeGuard([&] {
    if (!leftOut)
      return;
    for (qsizetype i = 0; i < files.size(); ++i)
      if (!made[std::size_t(i)])
        leftOut->append(files[i]);
  });
  TBitmapRes bitmap;
  FWaitForm->Show(ApplicationTitle(), slngDownSizing);
  FTimeLeft->Reset();
  const TDownSizeBox userBox = LoadDownSizeUserBox();
  FCount = int(files.size());
  for (FIndex = 0; FIndex < FCount; ++FIndex) {
    FFileName = files[FIndex];
    const QString name = QFileInfo(FFileName).fileName();
    const double n = FCount;
    if (!Progress(FIndex * 100.0 / n, FormatMessage(slngLoadingImg, {name})))
      break;
    const TGraphicClass* loadedClass = LoadImageGraphicClass(
      FFileName, bitmap, 0, [&](TThImageLoader*, int percent, const QString&) {
        FWaitForm->ProgressStatus(int((FIndex + percent / 100.0) * 100.0 / n),
                                  FormatMessage(slngLoadingImg, {name}), QString());
      });
    // No picture class: not loaded, or a sound file's glyph, which is no
    // image to reduce.
    if (!loadedClass)
      continue;
    if (!Progress((FIndex + 1) * 100.0 / n, FormatMessage(slngResizingImg, {name})))
      break;

    TBitmap& pixels = bitmap.Bitmap();
    const bool jpegSource = loadedClass->InheritsFrom(TJPEGImage::Class);
    // Viewers show a photo as its EXIF orientation asks. The copy's pixels
    // are turned so and fitted as shown, and the EXIF it carries reads
    // upright, so that it looks as the photo does whether a viewer heeds
    // the orientation or not.
    const int storedWidth = pixels.Width();
    const int storedHeight = pixels.Height();
    bool sidesSwapped = false;
    try {
      sidesSwapped = ApplyExifOrientation(pixels, jpegSource ? ReadExifOrientation(FFileName) : 0);
    } catch (const std::exception&) {
      continue;
    }
    if (sidesSwapped) {
      const int x = pixels.XPelsPerMeter;
      pixels.XPelsPerMeter = pixels.YPelsPerMeter;
      pixels.YPelsPerMeter = x;
    }
    const TDownSizeBox row = DownSizeBoxRow(opt.DownSize, userBox);
    const QString target = DownSizeTargetName(FFileName, FTargetPath, row, NameTaken);
    const TDownSizeBox box = DownSizeFitBox(opt.DownSize, userBox, pixels.Width(), pixels.Height());
    const TDownSizeAction action =
      DownSizeActionFor(pixels.Width(), pixels.Height(), jpegSource, box);
    if (action == TDownSizeAction::daCopy) {
      // The copy keeps the source's date and its EXIF block by itself.
      if (!ShellCopyFile(nullptr, FFileName, target, true))
        break;
    } else {
      if (action == TDownSizeAction::daShrink &&
          !ShrinkBitmapToFit(pixels, box.Width, box.Height, false, false))
        continue;
      // The camera, the dates and the rest of the photo's EXIF go with it.
      const QByteArray exif = jpegSource ? ReadJpegExifBlock(FFileName) : QByteArray();
      const auto carry = [&](const QByteArray& jpeg) {
        return CarryExifBlock(jpeg, exif, sidesSwapped, storedWidth, storedHeight);
      };
      if (!SaveJpeg(pixels, target, exif.isEmpty() ? TJpegFinish() : TJpegFinish(carry)))
        break;
      TDateTime dateTime = 0;
      // A date that cannot be set leaves the copy with its own: no reason to
      // stop the run, and the downsizer reports nothing.
      if (opt.KeepDateTime && GetFileDateTime(FFileName, dateTime))
        (void)SetFileDateTime(target, dateTime);
    }
    made[std::size_t(FIndex)] = true;
    if (outList)
      outList->append(target);
  }
  FWaitForm->Close();
}
