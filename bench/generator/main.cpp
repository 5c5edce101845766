// qarn_generate --patients N --cases M --out <database file> [--seed S]
#include "DataGenerator.h"

#include <sqlite3.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

// Returns 0 on success, 1 when generation fails and 2 when no output file was given. The SQLite
// settings come first because they are accepted only before the library is initialised, which
// opening a database does.
int main(int argc, char** argv) {
    // Only the main thread uses SQLite here: no locking on every call, no memory statistics.
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    QCoreApplication application(argc, argv);
    qarn::bench::GeneratorOptions options;
    const QStringList arguments = QCoreApplication::arguments();
    // Reads the arguments as key and value pairs in any order, and the last of a repeated key
    // wins. An unknown key is skipped together with its value, and a final key without a value is
    // ignored. Text that is not a number converts to 0, not to the default.
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& key = arguments[i];
        const QString& value = arguments[i + 1];
        if (key == QLatin1String("--patients"))
            options.patients = value.toLongLong();
        else if (key == QLatin1String("--cases"))
            options.cases = value.toLongLong();
        else if (key == QLatin1String("--seed"))
            options.seed = value.toULongLong();
        else if (key == QLatin1String("--out"))
            options.databaseFile = value;
    }
    if (options.databaseFile.isEmpty()) {
        std::fprintf(stderr, "usage: qarn_generate --patients N --cases M --out <file.db> [--seed S]\n");
        return 2;
    }
    // Started after the arguments are read, so the reported seconds cover generateDatabase alone.
    QElapsedTimer timer;
    timer.start();
    const QString failure = qarn::bench::generateDatabase(options);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "qarn_generate: %s\n", failure.toUtf8().constData());
        return 1;
    }
    std::printf("qarn_generate: %lld patients, %lld cases in %.1f s -> %s\n", static_cast<long long>(options.patients),
                static_cast<long long>(options.cases), static_cast<double>(timer.elapsed()) / 1000.0,
                options.databaseFile.toUtf8().constData());
    return 0;
}
