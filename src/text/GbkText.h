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

// Bytes of the character that starts at bytes[at]: 1, 2 or 4; a byte that starts no valid
// GB18030 character counts as 1 on its own.
int gbkCharacterBytes(const QByteArray& bytes, qsizetype at);
// The longest prefix of GBK bytes within maxBytes that does not end inside a character.
QByteArray cutGbkBytes(const QByteArray& bytes, int maxBytes);

}  // namespace qarn
