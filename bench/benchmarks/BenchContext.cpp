/*
 * Sets up the state the benchmarks share and turns messages that the program tried to show into
 * benchmark errors. prepareContext installs the test hooks before it opens the database, then
 * selects and counts both tables, samples patient keys and shows the main window; a failing step
 * returns its reason at once. The hooks add to the messages in context(), which messagesShown
 * later reads and clears.
 */
#include "BenchContext.h"

#include "app/MainWindow.h"
#include "datastore/Schema.h"
#include "platform/ProgramEnd.h"
#include "platform/Sound.h"
#include "ui/Messages.h"
#include "app/ProgramValues.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

namespace qarn::bench {

BenchContext& context() {
    static BenchContext bench;
    return bench;
}

bool messagesShown(benchmark::State& state) {
    if (context().messages.isEmpty()) return false;
    state.SkipWithError(
        ("the program showed: " + context().messages.join(QStringLiteral(" | ")).toStdString()).c_str());
    // Emptied so that the next benchmark is not blamed for these messages.
    context().messages.clear();
    return true;
}

QString prepareContext(BenchContext& bench) {
    bench.databaseFile = bench.dataRunDirectory + QStringLiteral("/sqlite/qarn_Case_data.db");
    resetProgramValues(bench.dataRunDirectory);
    // Answers at once in place of a dialog that would wait for a user; a yes-or-no question gets
    // No.
    setMessageHandlerForTesting([](const MessageRequest& request) {
        context().messages << request.text;
        return request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    });
    setSoundForTesting([](const QString&, bool) {});
    setProgramEndForTesting([](int code) { context().messages << QStringLiteral("program end %1").arg(code); });

    QElapsedTimer timer;
    timer.start();
    if (!openDatabaseFile(program().database, bench.databaseFile)) {
        return QStringLiteral("the program cannot open ") + bench.databaseFile;
    }
    bench.openMilliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const QString failure = createMissingTables(program().database);
    if (!failure.isEmpty()) return failure;

    bench.reference = openReferenceConnection(bench.databaseFile.toStdString());
    if (!bench.reference) return QStringLiteral("no reference connection");

    TableCursor& cursor = program().cursor;
    if (!program().selectTable(CasesTable)) return QStringLiteral("cases cannot be selected");
    bench.cases = cursor.count();
    if (!program().selectTable(PatientInfoTable)) return QStringLiteral("patient_info cannot be selected");
    bench.patients = cursor.count();
    if (bench.patients < 40) return QStringLiteral("too few patients for the benchmarks");

    constexpr int samples = 1000;
    for (int k = 0; k < samples; ++k) {
        // Spreads the samples from the first record to the last: with 5000 patients, k = 0 gives
        // 1, k = 500 gives 2503 and k = 999 gives 5000. The 64-bit product cannot overflow for
        // large tables.
        const int number = static_cast<int>(1 + static_cast<std::int64_t>(k) * (bench.patients - 1) / (samples - 1));
        cursor.gotoRecord(number);
        bench.sampleRecordNumbers.push_back(number);
        bench.samplePhones.push_back(cursor.readText(6).toStdString());
        bench.sampleRecordIds.push_back(cursor.readText(10).toStdString());
    }

    bench.mainWindow = new MainWindow(program());
    bench.mainWindow->fuzzyNameItem()->setChecked(false);
    bench.mainWindow->fuzzyNumberItem()->setChecked(false);
    bench.mainWindow->show();
    // Handles the pending show and paint events now, outside the timings.
    QApplication::processEvents();
    return {};
}

}  // namespace qarn::bench
