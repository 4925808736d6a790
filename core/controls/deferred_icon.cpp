#include "core/controls/deferred_icon.h"

#include <QIconEngine>
#include <QPixmap>

#include <memory>
#include <optional>

namespace {

// What every copy of the icon shares: the maker until the first use, the
// icon made from then on.
struct TDeferredPicture {
  std::function<QImage()> Make;
  std::optional<QIcon> Icon;

  const QIcon& Get()
  {
    if (!Icon) {
      const QImage image = Make();
      Icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
      Make = nullptr;
    }
    return *Icon;
  }
};

// Answers every question with the icon made at the first one; a copy of
// the icon that gets pictures of its own keeps them to itself.
class TDeferredIconEngine final : public QIconEngine {
public:
  explicit TDeferredIconEngine(std::shared_ptr<TDeferredPicture> APicture,
                               std::optional<QIcon> AOwn = std::nullopt)
      : FPicture(std::move(APicture)), FOwn(std::move(AOwn))
  {
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
  {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override
  {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
  {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return Icon().isNull(); }
  void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
  {
    Own().addPixmap(pixmap, mode, state);
  }
  void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
               QIcon::State state) override
  {
    Own().addFile(fileName, size, mode, state);
  }
  QString key() const override { return QStringLiteral("TDeferredIconEngine"); }
  QIconEngine* clone() const override { return new TDeferredIconEngine(FPicture, FOwn); }

private:
  const QIcon& Icon() { return FOwn ? *FOwn : FPicture->Get(); }
  QIcon& Own()
  {
    if (!FOwn)
      FOwn = FPicture->Get();
    return *FOwn;
  }

  std::shared_ptr<TDeferredPicture> FPicture;
  std::optional<QIcon> FOwn;
};

}  // namespace

QIcon DeferredIcon(std::function<QImage()> AMake)
{
  auto picture = std::make_shared<TDeferredPicture>();
  picture->Make = std::move(AMake);
  // QIcon owns the engine.
  return QIcon(new TDeferredIconEngine(std::move(picture)));
}
