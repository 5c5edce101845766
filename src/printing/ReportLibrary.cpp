/*
 * Prints by calling two exports of a separate library that is loaded at run time. A call finds the
 * library for the run directory, looks up the export if its pointer is not known yet, converts the
 * fields to byte texts and passes them as C strings. The library and its export pointers are kept
 * in one static holder and reused while the path stays the same.
 */
#include "printing/ReportLibrary.h"

#include "platform/ProgramEnd.h"
#include "printing/PrintOpeners.h"
#include "ui/Messages.h"

#include <QLibrary>
#include <memory>

namespace qarn {
namespace {

#ifdef Q_OS_WIN
// In a 32-bit Windows program a __stdcall function removes its own arguments from the stack, so
// this convention and the argument counts below must match the library's exports.
#define QARN_REPORT_CALL __stdcall
#else
#define QARN_REPORT_CALL
#endif

using Text = const char*;
using PrintReportFunction = void(QARN_REPORT_CALL*)(Text, Text, Text, Text, Text, Text, Text, Text, Text, Text, Text,
                                                    Text, Text);
using PrintTreatmentReportFunction = void(QARN_REPORT_CALL*)(Text, Text, Text, Text, Text, Text, Text, Text, Text, Text,
                                                             Text, Text, Text, Text, Text, Text);

// The loaded library. The program's run directory never changes; a test gives each run a
// directory of its own, so a new path loads that directory's library.
struct LoadedLibrary {
    explicit LoadedLibrary(const QString& libraryPath) : path(libraryPath), library(libraryPath) {}
    QString path;
    QLibrary library;
    // Null until the first print that needs the export. The pointers live beside their library, so
    // replacing it for a new path also drops the old addresses.
    PrintReportFunction printReport = nullptr;
    PrintTreatmentReportFunction printTreatmentReport = nullptr;
};

std::unique_ptr<LoadedLibrary>& loaded() {
    static std::unique_ptr<LoadedLibrary> library;
    return library;
}

// The library at the run directory, loaded if need be (never unloaded).
LoadedLibrary& libraryAt(const QString& runDirectory) {
    const QString path = runDirectory + QLatin1Char('/') + reportLibraryFileName();
    std::unique_ptr<LoadedLibrary>& library = loaded();
    if (!library || library->path != path) {
        // The old one stays mapped: QLibrary's destructor does not unload.
        library = std::make_unique<LoadedLibrary>(path);
        // The result is not examined here: resolve() asks QLibrary for the export, which tries the
        // load again if necessary, and a failure is reported there.
        library->library.load();
    }
    return *library;
}

// Resolves an export on its first use; false after the error box and the end of the program.
template <typename Function>
bool resolve(LoadedLibrary& library, Function& function, const char* exportName) {
    // The reference leads to the pointer in LoadedLibrary, so a found address is stored there and
    // later prints skip the lookup.
    if (!function) function = reinterpret_cast<Function>(library.library.resolve(exportName));
    if (function) return true;
    showError(QStringLiteral("无法调用打印库的%1。\r\n请确保%2存在且完好。")
                  .arg(QString::fromLatin1(exportName), reportLibraryFileName()),
              QStringLiteral("错误"));
    endProgram(1);
    return false;
}

template <std::size_t N>
std::array<QByteArray, N> utf8Texts(const std::array<QString, N>& fields) {
    std::array<QByteArray, N> texts;
    for (std::size_t i = 0; i < N; ++i) texts[i] = toUtf8Text(fields[i]);
    return texts;
}

}  // namespace

QString reportLibraryFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("Quorvane.dll");
#else
    return QStringLiteral("libQuorvane.so");
#endif
}

void callPrintReport(const QString& runDirectory, const CaseReportFields& fields) {
    LoadedLibrary& library = libraryAt(runDirectory);
    if (!resolve(library, library.printReport, "PrintReport")) return;
    // Kept in a named variable because constData() points into these arrays, which must live until
    // the library returns.
    const auto t = utf8Texts(fields);
    // The library gets the fields by position: the order in CaseReportFields is the order of the
    // arguments, t[0] first and t[12] last.
    library.printReport(t[0].constData(), t[1].constData(), t[2].constData(), t[3].constData(), t[4].constData(),
                        t[5].constData(), t[6].constData(), t[7].constData(), t[8].constData(), t[9].constData(),
                        t[10].constData(), t[11].constData(), t[12].constData());
}

void callPrintTreatmentReport(const QString& runDirectory, const DisposalFormFields& fields) {
    LoadedLibrary& library = libraryAt(runDirectory);
    if (!resolve(library, library.printTreatmentReport, "PrintTreatmentReport")) return;
    const auto t = utf8Texts(fields);
    // Sixteen arguments, again in field order; a changed order in DisposalFormFields would put
    // texts in the wrong places without a compile error.
    library.printTreatmentReport(t[0].constData(), t[1].constData(), t[2].constData(), t[3].constData(),
                                 t[4].constData(), t[5].constData(), t[6].constData(), t[7].constData(),
                                 t[8].constData(), t[9].constData(), t[10].constData(), t[11].constData(),
                                 t[12].constData(), t[13].constData(), t[14].constData(), t[15].constData());
}

}  // namespace qarn
