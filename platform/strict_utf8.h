#pragma once
// Text that other programs hand us as UTF-8 (requests on the execute
// channel, desktop files): read only when every byte sequence is valid, so
// that a broken one is refused instead of turned into other characters.
#include <QByteArray>
#include <QString>

#include <optional>

std::optional<QString> DecodeStrictUtf8(const QByteArray& bytes);
