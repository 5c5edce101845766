/*
 * Stores the transaction ids as plain text: the server's name on the first line, then one id per
 * line. Reading accepts the ids only when that first line equals the server asked for, and writing
 * an empty list removes the file.
 */
#include "server/UnknownCommitsFile.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace qarn {

namespace {

// A transaction id as pg_current_xact_id() gives it: digits only.
bool isTransactionId(const QByteArray& text) {
    // 20 digits are the length of the largest unsigned 64-bit number, 18446744073709551615.
    if (text.isEmpty() || text.size() > 20) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::vector<QByteArray> readUnknownCommits(const QString& file, const QString& server) {
    std::vector<QByteArray> ids;
    QFile kept(file);
    if (!kept.exists()) return ids;
    if (!kept.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "cannot read" << file << ":" << kept.errorString();
        return ids;
    }
    const QList<QByteArray> lines = kept.readAll().split('\n');
    if (lines.isEmpty() || QString::fromUtf8(lines.front()) != server) return ids;
    // The newline after the last id leaves an empty final piece, which isTransactionId rejects.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (isTransactionId(lines[i].trimmed())) ids.push_back(lines[i].trimmed());
    return ids;
}

bool writeUnknownCommits(const QString& file, const QString& server, const std::vector<QByteArray>& transactionIds) {
    if (transactionIds.empty()) {
        if (!QFile::exists(file) || QFile::remove(file)) return true;
        qWarning().noquote() << "cannot remove" << file;
        return false;
    }
    // QSaveFile replaces the old file only in commit(), which also fails after a write error, so a
    // failed save leaves the earlier ids.
    QSaveFile kept(file);
    if (kept.open(QIODevice::WriteOnly)) {
        QByteArray text = server.toUtf8() + '\n';
        for (const QByteArray& id : transactionIds) text += id + '\n';
        kept.write(text);
        if (kept.commit()) return true;
    }
    qWarning().noquote() << "cannot write" << file << ":" << kept.errorString();
    return false;
}

}  // namespace qarn
