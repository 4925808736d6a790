/*
 * Exercises the shared base of the picture classes through a minimal subclass that supplies a
 * stream reader and size and image getters. Loading from bytes or from a file must end up in that
 * one reader, and its progress call must reach the listener. The class records form a chain of
 * parents that InheritsFrom walks, and the subclass's record can also create a picture.
 */
#include "imaging/graphic.h"

#include "tests/support/test_env.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A picture whose "format" is its bytes: one row of grey pixels.
class TRowGraphic : public TGraphic {
public:
  static const TGraphicClass Class;

  void LoadFromStream(QIODevice& stream) override
  {
    const QByteArray bytes = stream.readAll();
    // The throw comes before FImage is touched here, so an empty stream does not replace the
    // pixels with a null image.
    if (bytes.isEmpty())
      throw EInvalidGraphic(QStringLiteral("empty"));
    FImage = QImage(int(bytes.size()), 1, QImage::Format_Grayscale8);
    for (int x = 0; x < bytes.size(); ++x)
      FImage.scanLine(0)[x] = std::uint8_t(bytes[x]);
    // Sent last because the rectangle takes its width from the new FImage: two bytes give QRect(0,
    // 0, 2, 1).
    Progress(TProgressStage::psEnding, 100, true, QRect(0, 0, Width(), 1), QStringLiteral("done"));
  }
  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  const QImage& Image() const override { return FImage; }

private:
  QImage FImage;
};

constinit const TGraphicClass TRowGraphic::Class{"TRowGraphic", &TGraphic::Class,
                                                 &MakeGraphic<TRowGraphic>, nullptr};
// No C++ type stands behind this record and it has no maker; it only lengthens the parent chain.
constinit const TGraphicClass kChildClass{"TChild", &TRowGraphic::Class, nullptr, nullptr};

}  // namespace

TEST(Graphic, LoadsFromBytesAndFileThroughItsStreamReader)
{
  TRowGraphic g;
  EXPECT_TRUE(g.Empty());
  g.LoadFromBytes(QByteArray("\x10\x20\x30", 3));
  ASSERT_EQ(g.Width(), 3);
  EXPECT_EQ(g.Image().pixelColor(2, 0).red(), 0x30);

  QTemporaryDir dir;
  const QString path = dir.filePath("row.bin");
  testenv::WriteFile(path, QByteArray(5, '\x7f'));
  g.LoadFromFile(path);
  EXPECT_EQ(g.Width(), 5);
}

TEST(Graphic, MissingFileRaisesTheFileErrorWithItsName)
{
  TRowGraphic g;
  // Caught by hand, as EXPECT_THROW would not give access to the message.
  try {
    g.LoadFromFile(QStringLiteral("/nonexistent/picture.row"));
    FAIL() << "no error";
  } catch (const EGraphicFileError& e) {
    EXPECT_TRUE(e.Message().contains("/nonexistent/picture.row")) << e.what();
  }
}

TEST(Graphic, BaseRefusesToSave)
{
  TRowGraphic g;
  EXPECT_FALSE(g.CanSaveToStream());
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_THROW(g.SaveToStream(out), EInvalidGraphic);
}

TEST(Graphic, ProgressReachesTheListenerWithSenderAndBand)
{
  TRowGraphic g;
  int calls = 0;
  g.OnProgress = [&](TGraphic& sender, TProgressStage stage, int percent, bool redraw,
                     const QRect& rect, const QString& msg) {
    ++calls;
    EXPECT_EQ(&sender, &g);
    EXPECT_EQ(stage, TProgressStage::psEnding);
    EXPECT_EQ(percent, 100);
    EXPECT_TRUE(redraw);
    EXPECT_EQ(rect, QRect(0, 0, 2, 1));
    EXPECT_EQ(msg, "done");
  };
  g.LoadFromBytes(QByteArray(2, 'a'));
  // Counted outside the listener, whose own checks would pass unseen if it were never called.
  EXPECT_EQ(calls, 1);
}

TEST(Graphic, ClassChainAnswersDerivedFrom)
{
  EXPECT_TRUE(kChildClass.InheritsFrom(TRowGraphic::Class));
  EXPECT_TRUE(kChildClass.InheritsFrom(TGraphic::Class));
  EXPECT_TRUE(TRowGraphic::Class.InheritsFrom(TRowGraphic::Class));
  EXPECT_FALSE(TRowGraphic::Class.InheritsFrom(kChildClass));
  const auto made = TRowGraphic::Class.Create();
  EXPECT_NE(dynamic_cast<TRowGraphic*>(made.get()), nullptr);
}
