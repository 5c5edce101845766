/*
 * Copies one of two prebuilt recorder libraries into a run directory under the report library's
 * file name, then reads its call log back through the exports of that file. Both halves build the
 * path with the same helper, so the read-back opens the file that the installation wrote.
 */
#include "support/ReportRecorder.h"

#include "printing/PrintOpeners.h"

#include <QFile>
#include <QLibrary>

namespace qarn::test {
namespace {

QString libraryPath(const QString& runDirectory) {
    return runDirectory + QLatin1Char('/') + reportLibraryFileName();
}

}  // namespace

bool installReportRecorder(const QString& runDirectory, RecorderKind kind) {
    const QString target = libraryPath(runDirectory);
    // QFile::copy refuses to overwrite, so an earlier copy has to go first. With none there, the
    // failed removal is ignored.
    QFile::remove(target);
    const QString source = kind == RecorderKind::Complete ? QStringLiteral(QARN_REPORT_RECORDER)
                                                           : QStringLiteral(QARN_REPORT_RECORDER_PARTIAL);
    return QFile::copy(source, target);
}

QList<RecordedCall> recordedReportCalls(const QString& runDirectory) {
    const QString path = libraryPath(runDirectory);
    QList<RecordedCall> calls;
    // Loading by the same path reaches the instance the program loaded; when the program has not
    // loaded it yet, this fresh instance has recorded nothing.
    QLibrary library(path);
    using Count = int (*)();
    using Name = const char* (*)(int);
    using TextCount = int (*)(int);
    using Text = const char* (*)(int, int);
    const auto count = reinterpret_cast<Count>(library.resolve("RecorderCallCount"));
    const auto name = reinterpret_cast<Name>(library.resolve("RecorderExportName"));
    const auto texts = reinterpret_cast<TextCount>(library.resolve("RecorderTextCount"));
    const auto text = reinterpret_cast<Text>(library.resolve("RecorderText"));
    // If the library is absent or lacks one of the four exports, the list is empty, just as when
    // nothing was printed.
    if (!count || !name || !texts || !text) return calls;
    for (int call = 0; call < count(); ++call) {
        // The returned pointers belong to the library's own log; fromUtf8 copies the characters,
        // so the result does not depend on it.
        RecordedCall recorded{QString::fromUtf8(name(call)), {}};
        for (int index = 0; index < texts(call); ++index) recorded.texts.append(QString::fromUtf8(text(call, index)));
        calls.append(recorded);
    }
    return calls;
}

}  // namespace qarn::test
