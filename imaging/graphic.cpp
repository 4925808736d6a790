/*
 * Holds what the picture classes share: errors, descriptor ancestry, loading and progress.
 * LoadFromFile and LoadFromBytes both end in the subclass's LoadFromStream, so a picture class has
 * to supply only that one.
 */
#include "imaging/graphic.h"

#include "core/files/regular_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>

// The text is stored as UTF-8, which Message() turns back into a QString.
EInvalidGraphic::EInvalidGraphic(const QString& message) : std::runtime_error(message.toStdString())
{
}

EGraphicFileError::EGraphicFileError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

EGraphicFileError EGraphicFileError::CannotOpen(const QString& fileName, const QString& reason)
{
  return EGraphicFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
}

bool TGraphicClass::InheritsFrom(const TGraphicClass& ancestor) const
{
  for (const TGraphicClass* c = this; c; c = c->Parent)
    if (c == &ancestor)
      return true;
  return false;
}

constinit const TGraphicClass TGraphic::Class{"TGraphic", nullptr, nullptr, nullptr};

void TGraphic::LoadFromFile(const QString& fileName)
{
  TRegularFile file;
  QString reason;
  if (!file.OpenRead(fileName, &reason))
    throw EGraphicFileError::CannotOpen(fileName, reason);
  // The file lives only for this call, so LoadFromStream must not keep the stream.
  LoadFromStream(file);
}

void TGraphic::LoadFromBytes(const QByteArray& bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  LoadFromStream(buffer);
}

void TGraphic::SaveToStream(QIODevice&) const
{
  throw EInvalidGraphic(QStringLiteral("This picture cannot be saved."));
}

void TGraphic::Progress(TProgressStage stage, int percentDone, bool redrawNow, const QRect& rect,
                        const QString& msg)
{
  // Without a handler the report is dropped; an exception thrown by the handler passes through to
  // the loading code.
  if (OnProgress)
    OnProgress(*this, stage, percentDone, redrawNow, rect, msg);
}
