/*
 * Decodes the bytes in one pass and drops the whole text on an error.
 */
#include "platform/strict_utf8.h"

#include <QStringDecoder>

std::optional<QString> DecodeStrictUtf8(const QByteArray& bytes)
{
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder(bytes);
  if (decoder.hasError())
    return std::nullopt;
  return text;
}
