// An icon made at its first use answers as the icon of the same picture
// made at once: pixmaps in every mode, sizes, painting, null or not; the
// picture is made once for all copies of the icon, and not before it is
// needed.
#include "core/controls/deferred_icon.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>

namespace {

// A 16 x 16 glyph with a clear border.
QImage Glyph()
{
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.fillRect(3, 3, 10, 10, QColor(200, 40, 30));
  painter.fillRect(6, 6, 4, 4, QColor(20, 90, 200));
  return image;
}

QImage Painted(const QIcon& icon, QIcon::Mode mode)
{
  QImage target(24, 20, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  QPainter painter(&target);
  icon.paint(&painter, QRect(2, 1, 20, 18), Qt::AlignCenter, mode);
  return target;
}

}  // namespace

TEST(DeferredIcon, IsMadeOnceAtItsFirstUseForEveryCopy)
{
  int made = 0;
  const QIcon icon = DeferredIcon([&made] {
    ++made;
    return Glyph();
  });
  QIcon copy = icon;
  EXPECT_EQ(made, 0) << "made before any use";
  EXPECT_FALSE(copy.isNull());
  EXPECT_EQ(made, 1);
  (void)icon.pixmap(16, 16);
  (void)copy.pixmap(16, 16, QIcon::Disabled);
  // A copy that is given a picture of its own keeps it to itself.
  QPixmap small(8, 8);
  small.fill(Qt::green);
  copy.addPixmap(small);
  EXPECT_EQ(copy.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(8, 8)}));
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
  EXPECT_EQ(copy.pixmap(8, 8).toImage(), small.toImage());
  EXPECT_EQ(made, 1);
}

TEST(DeferredIcon, AnswersAsTheIconMadeAtOnce)
{
  const QIcon deferred = DeferredIcon(Glyph);
  const QIcon direct(QPixmap::fromImage(Glyph()));
  for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(8, 8)}) {
      EXPECT_EQ(deferred.actualSize(size, mode), direct.actualSize(size, mode));
      EXPECT_EQ(deferred.pixmap(size, mode).toImage(), direct.pixmap(size, mode).toImage())
          << int(mode) << " " << size.width();
    }
    EXPECT_EQ(deferred.availableSizes(mode), direct.availableSizes(mode));
    EXPECT_EQ(Painted(deferred, mode), Painted(direct, mode)) << int(mode);
  }
}

TEST(DeferredIcon, ANullPictureMakesANullIcon)
{
  const QIcon icon = DeferredIcon([] { return QImage(); });
  EXPECT_TRUE(icon.isNull());
  EXPECT_TRUE(icon.pixmap(16, 16).isNull());
  EXPECT_TRUE(icon.availableSizes().isEmpty());
}
