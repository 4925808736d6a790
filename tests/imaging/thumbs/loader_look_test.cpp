// Pictures to look at: with PICROVA_SHOT_DIR set, the sound glyph, the
// placeholder and a few built thumbnails (Targa pictures with alpha and a
// GIF without colours among them) are written there as PNG files.
#include "imaging/thumbs/sound_glyph.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "imaging/thumbs/thumb_thread.h"
#include "tests/imaging/gif_fixture.h"
#include "tests/imaging/loader_fixtures.h"
#include "tests/support/test_env.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(LoaderLook, WritesTheGlyphThePlaceholderAndThumbnails)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(target));
  const loaderfix::TScopedGlobalFormats formats;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  TBitmap glyph;
  DrawSoundGlyph(QStringLiteral("MP3"), glyph);
  ASSERT_TRUE(glyph.Image().scaled(200, 200).save(target + "/sound_glyph_x4.png"));
  ASSERT_TRUE(glyph.Image().save(target + "/sound_glyph.png"));

  QImage alpha(300, 200, QImage::Format_ARGB32);
  alpha.fill(Qt::transparent);
  {
    QPainter p(&alpha);
    p.setBrush(QColor(30, 140, 60));
    p.drawEllipse(10, 10, 280, 180);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  alpha.save(&buffer, "PNG");

  // Targa pictures with alpha: grey with alpha at 16 bits, colour with an
  // alpha byte at 32; the same ellipse, its rim fading out.
  const auto targa = [&](int depth) {
    QByteArray file(18, '\0');
    file[2] = 2 + (depth == 16 ? 1 : 0);  // type 3 grey, type 2 colour
    file[12] = char(alpha.width() & 0xFF);
    file[13] = char(alpha.width() >> 8);
    file[14] = char(alpha.height() & 0xFF);
    file[15] = char(alpha.height() >> 8);
    file[16] = char(depth);
    file[17] = 0x28;  // top row first, 8 attribute bits
    for (int y = 0; y < alpha.height(); ++y) {
      for (int x = 0; x < alpha.width(); ++x) {
        const double dx = (x - 150) / 140.0, dy = (y - 100) / 90.0;
        const int a = std::clamp(int((1.0 - (dx * dx + dy * dy)) * 4 * 255), 0, 255);
        const int grey = x * 255 / alpha.width();
        if (depth == 16)
          file.append(char(grey)).append(char(a));
        else
          file.append(char(200)).append(char(grey)).append(char(40)).append(char(a));
      }
    }
    return file;
  };

  TBmpFileList list;
  const auto add = [&](const QString& name, const QByteArray& bytes, TBmpFileType type) {
    const QString path = dir.filePath(name);
    testenv::WriteFile(path, bytes);
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    list.AddFile(path, st.st_mtim, st.st_size, type);
  };
  add("photo.jpg", loaderfix::Jpeg(4000, 3000, 92), tfbImage);
  add("portrait.jpg", loaderfix::Jpeg(1200, 1600, 92, true), tfbImage);
  add("shape.png", png, tfbImage);
  add("broken.jpg", QByteArray(100, 'x'), tfbImage);
  add("grey.tpgs", loaderfix::PagesFile({loaderfix::TPage{120, 80, 0, 0, 90}}), tfbImage);
  add("grey_alpha.tga", targa(16), tfbImage);
  add("colour_alpha.tga", targa(32), tfbImage);
  // Stripes of the four first default colours: black, white, dark greys.
  add("colourless.gif",
      giffix::ColourlessGif(280, 140, [](int x, int y) { return (x + y) / 35 % 4; }), tfbImage);

  int n = 0;
  TThumbThread builder(1, list, 140, 140);
  builder.SetOnThumbReady([&](TThumbThread*, PBmpFileEntry entry, TJPGEntry* thumbnail) {
    TBitmap bitmap;
    ASSERT_TRUE(thumbnail->GetBitmap(bitmap));
    const QString name = entry->FileName.mid(entry->FileName.lastIndexOf(u'/') + 1);
    EXPECT_TRUE(bitmap.Image().save(QStringLiteral("%1/thumb_%2.png").arg(target, name)));
    ++n;
  });
  builder.Execute();
  EXPECT_EQ(n, 8);
}

}  // namespace
