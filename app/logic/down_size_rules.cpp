/*
 * Works out the size, name and treatment of a picture's reduced copy. A size picks a fixed box or
 * the clamped user box, DownSizeFitBox may turn it, and DownSizeActionFor compares the image with
 * it. The functions keep no state, and files are only asked about through the callback given to
 * DownSizeTargetName.
 */
#include "app/logic/down_size_rules.h"

#include "printing/message_format.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

struct TBoxRow {
  TDownSizeBox Box;
  const char* Caption;
};

// Indexed by TDownSize, so the rows must keep the order of the enum. dsUser, with the value 6,
// lies just past the end, which is how the lookups tell it apart.
const std::array<TBoxRow, 6> kBoxes = {{
  {{320, 240}, "Handheld PC (fits a 240 x 320 screen)"},
  {{640, 480}, "Small (fits a 640 x 480 screen)"},
  {{800, 600}, "Medium (fits a 800 x 600 screen)"},
  {{1024, 768}, "Large (fits a 1024 x 768 screen)"},
  {{1280, 1024}, "XL-Large (fits a 1280 x 1024 screen)"},
  {{1600, 1200}, "XXL-Large (fits a 1600 x 1200 screen)"},
}};

// Where the extension begins in the name part of a path, or its end.
qsizetype ExtensionStart(const QString& path)
{
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot in a folder name doesn't count: "/a.b/pic" has its last dot before the last slash and so
  // no extension. With neither character both are -1 and the end is returned.
  return dot > slash ? dot : path.size();
}

}  // namespace

int ClampDownSizeUserSide(int value)
{
  return std::clamp(value, kDownSizeUserMin, kDownSizeUserMax);
}

TDownSizeBox ClampDownSizeUserBox(TDownSizeBox box)
{
  return {ClampDownSizeUserSide(box.Width), ClampDownSizeUserSide(box.Height)};
}

TDownSizeBox DownSizeBoxRow(TDownSize size, TDownSizeBox userBox)
{
  if (size < kBoxes.size())
    return kBoxes[size].Box;
  return ClampDownSizeUserBox(userBox);
}

TDownSizeBox DownSizeFitBox(TDownSize size, TDownSizeBox userBox, int imageWidth, int imageHeight)
{
  const TDownSizeBox row = DownSizeBoxRow(size, userBox);
  // A 600 x 800 image gets 240 x 320 instead of 320 x 240.
  if (size == ds320 && imageWidth < imageHeight)
    return {row.Height, row.Width};
  return row;
}

QString DownSizeCaption(TDownSize size)
{
  return size < kBoxes.size() ? QString::fromLatin1(kBoxes[size].Caption) : QString();
}

bool FitsDownSizeBox(int imageWidth, int imageHeight, TDownSizeBox box)
{
  // A 700 x 700 image fits 800 x 600, since 700 is not above 800, although it is higher than 600.
  // Turning the box doesn't change the result.
  return std::max(imageWidth, imageHeight) <= std::max(box.Width, box.Height);
}

TDownSizeAction DownSizeActionFor(int imageWidth, int imageHeight, bool isJpeg, TDownSizeBox box)
{
  if (!FitsDownSizeBox(imageWidth, imageHeight, box))
    return TDownSizeAction::daShrink;
  return isJpeg ? TDownSizeAction::daCopy : TDownSizeAction::daWrite;
}

QString DownSizeTargetName(const QString& source, const QString& targetFolder, TDownSizeBox row,
                           const TFileExistsFunc& exists)
{
  // Without a slash this is -1, so the folder part is empty and the name part starts at 0. For
  // example, "/p/cat.PNG" with 800 x 600 gives "/p/cat_(800_x_600).jpg".
  const qsizetype slash = source.lastIndexOf(u'/');
  const qsizetype dot = ExtensionStart(source);
  const QString extension = source.mid(dot);
  const QString newExtension =
    extension.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0 ? extension
                                                                       : QStringLiteral(".jpg");
  QString folder = targetFolder.isEmpty() ? source.left(slash + 1) : targetFolder;
  if (!folder.isEmpty() && !folder.endsWith(u'/'))
    folder += u'/';
  const QString stem = folder + source.mid(slash + 1, dot - slash - 1) +
                       QStringLiteral("_(%1_x_%2)").arg(row.Width).arg(row.Height);
  QString name = stem + newExtension;
  // An empty callback accepts the first name untested.
  for (int n = 2; exists && exists(name); ++n)
    name = stem + QStringLiteral(" (%1)").arg(n) + newExtension;
  return name;
}

QString DownSizeOtherLinkText(const QString& format, TDownSizeBox userBox)
{
  QString text =
    FormatMessage(format, {QString::number(userBox.Width), QString::number(userBox.Height)});
  int link = 0;
  for (qsizetype at = text.indexOf(QLatin1String("<Link>"), 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(QLatin1String("<Link>"), at, Qt::CaseInsensitive)) {
    const QString anchor = QStringLiteral("<a href=\"%1\">").arg(link++);
    text.replace(at, 6, anchor);
    // Continues behind the inserted anchor; the 6 above is the length of "<Link>".
    at += anchor.size();
  }
  text.replace(QLatin1String("</Link>"), QLatin1String("</a>"), Qt::CaseInsensitive);
  return text;
}
