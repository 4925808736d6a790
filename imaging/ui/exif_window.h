#pragma once
// TfmExifInfo, "EXIF Image Information": an image's camera values under
// their captions, and with "More..." every EXIF line in the text lister.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPushButton;
class QTreeWidget;
class TExifInfo;

// The "More..." listing of an image's EXIF lines: each line's name right
// aligned in 29 characters, ": " and its value ("[Unsupported]" when empty);
// a value longer than 48 characters is cut into pieces of 48, only the first
// carrying the name. The image's name and the delimiter line are the
// writer's and not part of it.
QStringList ExifListingLines(const QStringList& AList);

class TfmExifInfo : public QDialog {
  Q_OBJECT

public:
  // Shows the listing: the image's file name (without folder) and the lines
  // of ExifListingLines. By default ShowExifListing: a private text file in
  // its own lister window; tests answer it themselves. Without one "More..."
  // is disabled.
  using TShowListing = std::function<void(const QString& AImageName, const QStringList& ALines)>;

  explicit TfmExifInfo(QWidget* parent = nullptr);
  ~TfmExifInfo() override;

  // Fills the list with the friendly lines of AList and shows the window
  // modally.
  void Execute(const QString& AFileName, const QStringList& AList);

  TShowListing ShowListing;

  QTreeWidget* LvExfProperties = nullptr;
  QPushButton* BtnDetails = nullptr;
  QPushButton* BtnClose = nullptr;

private:
  void Fill(const QStringList& AList);
  void BtnDetailsClick();

  std::unique_ptr<TExifInfo> FExifInfo;
  QStringList FExifLines;
  QString FFileName;
};
