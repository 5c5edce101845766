#pragma once

#include <QByteArray>
#include <QString>

namespace qarn {

// The program counts and cuts text lengths in bytes of the GBK code page.
// Characters outside GBK count as their GB18030 bytes (4), so nothing is lost.
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
int gbkByteLength(const QString& text);
// The longest prefix of text whose GBK bytes fit in maxBytes; never splits a character.
QString cutToGbkBytes(const QString& text, int maxBytes);

}  // namespace qarn
