#pragma once
#include <QByteArray>
#include <QString>

// Windows-1252 text at the edges: files and frames are 8-bit, everything inside is QString.
namespace Cp1252 {
QString decode(const QByteArray& bytes);
// Characters that the code page cannot hold become '?'.
QByteArray encode(const QString& text);
} // namespace Cp1252
