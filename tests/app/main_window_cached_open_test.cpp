// The real main window at the size of a full-HD session opening a folder of
// 10,000 photos whose thumbnails are all in its cache file, with the grid in
// the left pane and in the large pane: every cell on screen shows its own
// file's cached thumbnail, pixel for pixel as that cache entry decodes when
// its file is read on its own, while the cache is still being read and once
// everything is in.
#include "app/mainform.h"
#include "core/system/command_line.h"
#include "core/system/user_registry.h"
#include "imaging/readers/format_registry.h"
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "imaging/ui/thumb_grid.h"
#include "tests/app/logic/private_store.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <qdrawutil.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <memory>
#include <mutex>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kImages = 10000;
// Thumbnails of different sizes and colours, so that a cell showing
// another file's thumbnail, or one drawn at another place or size, differs.
constexpr int kPictures = 7;
const QSize kWindowSize(1920, 1080);

// In four to three, so that a stretched one fills its box's width exactly.
QImage Picture(int AIndex)
{
  constexpr std::array<int, kPictures> kWidths = {40, 48, 56, 64, 72, 80, 100};
  const int width = kWidths[std::size_t(AIndex)];
  QImage image(width, width * 3 / 4, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb((x * 7 + AIndex * 40) % 256, (y * 11) % 256,
                                (x * y + AIndex * 90) % 256));
  return image;
}

QString NameOf(int AIndex)
{
  return QStringLiteral("IMG_%1.jpg").arg(AIndex, 5, 10, QChar(u'0'));
}

class MainWindowCachedOpen : public ::testing::TestWithParam<int> {
protected:
  static void SetUpTestSuite()
  {
    InitializeReaderFileFormats();
    InitializeThumbnailFileFormats();
    fFolder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(fFolder->isValid());
    QByteArray photo;
    {
      QBuffer buffer(&photo);
      buffer.open(QIODevice::WriteOnly);
      ASSERT_TRUE(Picture(2).save(&buffer, "JPG"));
    }
    auto cache = TJPGStreamer::CreateAsFileStream(
      fFolder->filePath(QLatin1String(kThumbCacheFileName)), TJPGFileMode::jfmCreate);
    std::array<QImage, kPictures> pictures;
    for (int i = 0; i < kPictures; ++i)
      pictures[std::size_t(i)] = Picture(i);
    for (int i = 0; i < kImages; ++i) {
      const QString path = fFolder->filePath(NameOf(i));
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(photo) == photo.size());
      file.close();
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
      const QImage& picture = pictures[std::size_t(i % kPictures)];
      // Every other source larger than the box: its thumbnail is stretched.
      const int scale = i % 2 ? 4 : 1;
      auto entry = std::make_unique<TJPGEntry>(
        LowerCaseAZ(NameOf(i)), FileTimeToUtcDate(st.st_mtim), std::int64_t(st.st_size),
        std::uint32_t(picture.width() * scale), std::uint32_t(picture.height() * scale), false);
      entry->SetModified(false);
      ASSERT_TRUE(entry->SetBitmap(picture));
      ASSERT_TRUE(cache->Add(std::move(entry)));
    }
    ASSERT_TRUE(cache->UpdateFile());
  }
  static void TearDownTestSuite()
  {
    fFolder.reset();
    FinalizeReaderFileFormats();
  }

  void SetUp() override
  {
    // Only the settings below: the sizes and panes another window of this
    // process saved at its close would change what the screen holds.
    DeleteAppRegKey(ApplicationTitle());
    WriteAppRegInteger(ApplicationTitle(), QStringLiteral("FirstStart"), 0);
    WriteAppRegInteger(ApplicationTitle(), QStringLiteral("DisplayMode"), GetParam());
    fEmpty = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(fEmpty->isValid());
    fArgs = {QByteArray("picrova"), QFile::encodeName(fEmpty->path())};
    fArgv = {fArgs[0].constData(), fArgs[1].constData()};
    SetProgramArgumentBytes(int(fArgv.size()), fArgv.data());
    fForm = std::make_unique<TMainForm>();
    fForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fForm->State().FInitialized; }, kWaitMs));
    fGrid = fForm->findChild<TThumbGrid*>();
    ASSERT_NE(fGrid, nullptr);
    // The size of the session, once the window has taken its saved one.
    fForm->resize(kWindowSize);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fForm->size() == kWindowSize; }, kWaitMs));
    ASSERT_TRUE(fGrid->isVisible());
  }

  void TearDown() override
  {
    fForm.reset();
    fEmpty.reset();
    FreeCommandLine();
    SetProgramArgumentBytes(0, nullptr);
  }

  // Every visible cell has its thumbnail to draw (read or decoded).
  bool ScreenShown()
  {
    const auto [first, count] = fGrid->CellsOnScreen();
    TBmpFileImageList& files = fGrid->FileList();
    const std::lock_guard<QRecursiveMutex> lock(files.ListLock());
    if (count == 0 || files.Count() != kImages)
      return false;
    for (int i = first; i < first + count; ++i)
      if (!files.Items(i)->JPGEntry || files.Buffer().EntryAwaited(files.Items(i)->JPGEntry))
        return false;
    return true;
  }

  // The grid as painted now beside each visible cell's cached thumbnail,
  // read from the folder's cache file on its own, decoded by its entry and
  // drawn here in its box: centred, at its own size, or stretched to the
  // box's width when its source was larger than the box, with its edge
  // unless it is selected; the picture and its edge are compared.
  void ExpectCellsShowTheirThumbnails(const char* AWhen)
  {
    auto cache = TJPGStreamer::CreateAsFileStream(
      fFolder->filePath(QLatin1String(kThumbCacheFileName)), TJPGFileMode::jfmOpenRead);
    ASSERT_TRUE(cache->Load(true, fFolder->path() + u'/'));
    const QImage shot = fGrid->viewport()->grab().toImage();
    const QRect screen = fGrid->viewport()->rect();
    const auto [first, count] = fGrid->CellsOnScreen();
    ASSERT_GT(count, 0) << AWhen;
    const QPoint origin = fGrid->Layout().PictureOrigin();
    const QSize box(fGrid->ThumbWidth(), fGrid->ThumbHeight());
    int compared = 0;
    for (int i = first; i < first + count; ++i) {
      const QString name = fGrid->FileList().Items(i)->FileName;
      TJPGEntry* entry = cache->FastFindEntryByName(name);
      ASSERT_NE(entry, nullptr) << name.toStdString();
      TBitmap decoded;
      ASSERT_TRUE(cache->GetBitmap(entry, decoded)) << name.toStdString();
      const bool stretched = int(entry->OrgWidth()) > box.width();
      const QSize size = stretched ? QSize(box.width(), box.width() * 3 / 4)
                                   : decoded.Image().size();
      ASSERT_LE(size.height(), box.height());
      const QPoint corner = fGrid->CellRect(i).topLeft() + origin +
                            QPoint((box.width() - size.width()) / 2,
                                   (box.height() - size.height()) / 2);
      const bool selected = fGrid->FileList().Items(i)->Selected;
      // On a canvas like the grid's: its colour, the cell's clip, the box.
      QImage drawn(shot.size(), shot.format());
      drawn.fill(fGrid->palette().color(QPalette::Base));
      {
        QPainter painter(&drawn);
        painter.setClipRect(fGrid->CellRect(i));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(corner, size), decoded.Image());
        // The sunken edge around a picture not selected.
        if (!selected)
          qDrawShadeRect(&painter, QRect(corner, size).adjusted(-1, -1, 1, 1), QPalette(), true, 1,
                         0, nullptr);
      }
      const QRect picture(corner, size);
      const QRect shown = (selected ? picture : picture.adjusted(-1, -1, 1, 1)) & screen;
      for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x) {
          const QRgb want = drawn.pixel(x, y);
          if (shot.pixel(x, y) != want) {
            ADD_FAILURE() << AWhen << ": cell " << i << " (" << name.toStdString() << ") at ("
                          << x - corner.x() << ", " << y - corner.y() << ") is " << std::hex
                          << shot.pixel(x, y) << ", its thumbnail " << want;
            return;
          }
          ++compared;
        }
    }
    EXPECT_GT(compared, 0) << AWhen;
  }

  static std::unique_ptr<QTemporaryDir> fFolder;
  // The window saves its layout when it closes: each open starts from
  // settings of its own, not from the window before.
  TPrivateStore fStore;
  std::unique_ptr<QTemporaryDir> fEmpty;
  std::vector<QByteArray> fArgs;
  std::vector<const char*> fArgv;
  std::unique_ptr<TMainForm> fForm;
  TThumbGrid* fGrid = nullptr;
};

std::unique_ptr<QTemporaryDir> MainWindowCachedOpen::fFolder;

TEST_P(MainWindowCachedOpen, EveryCellOnScreenShowsItsOwnCachedThumbnail)
{
  fForm->RefreshFolder(fFolder->path(), QString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ScreenShown(); }, kWaitMs));
  ExpectCellsShowTheirThumbnails("as the screen is shown");
  ASSERT_TRUE(QTest::qWaitFor(
    [&] { return !fForm->State().FSorting && !fGrid->ThreadsRunning(); }, kWaitMs));
  ExpectCellsShowTheirThumbnails("once the cache is read");
  // The window's own layout at that size: the grid's two columns in the
  // left pane, fourteen in the large pane, and its rows below each other.
  EXPECT_EQ(fGrid->CellsOnScreen().second, GetParam() == 2 ? 16 : 112);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MainWindowCachedOpen, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& AInfo) {
                           return AInfo.param == 2 ? std::string("GridInTheLeftPane")
                                                   : std::string("GridInTheLargePane");
                         });

}  // namespace
