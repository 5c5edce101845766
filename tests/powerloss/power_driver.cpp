// Runs one save path of the program through its own records, settings and archive code, without
// any window, so that run_powerloss.sh can cut the power under it and check what survived.
//
//   power_driver prepare <path> <root>            the state before the saves, in <root>
//   power_driver run <path> <root> <report> [<states>]
//                                                 the saves, one after the other; after each one
//                                                 that reports done, its number goes to <report>
//                                                 (and, with <states>, the state it left)
//   power_driver state <path> <root>              starts as the program would (a restore left half
//                                                 done is put right, a hot journal rolled back), checks
//                                                 the database, and prints the state: its records, the
//                                                 bytes of the files the user keeps, their names
//
// <root> is a run directory: sqlite/qarn_Case_data.db, 资源数据/qarn_setting.ini and a backup folder.
// Exit codes: 0 every save done, 1 a save reported failure (its result is printed), 2 misuse or a
// broken state.

#include "archive/BackupFiles.h"
#include "archive/DataArchive.h"
#include "archive/DataRestore.h"
#include "datastore/Schema.h"
#include "datastore/SettingsKeys.h"
#include "records/CaseStore.h"
#include "records/ClinicRecords.h"
#include "records/PatientStore.h"
#include "records/TemplateExchange.h"


#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

using namespace qarn;

namespace {

// Rows written to the exchange file; an import counts as done only when it stores exactly this
// many.
constexpr int templateRows = 20;

QString dataFolder(const QString& root) {
    return root + QStringLiteral("/sqlite");
}
QString databaseFile(const QString& root) {
    return dataFolder(root) + QStringLiteral("/qarn_Case_data.db");
}
QString backupFolder(const QString& root) {
    return root + QStringLiteral("/backup");
}
// Lies in the backup folder and ends in .zip, so archivesRestore tests this archive as well.
QString restoreArchivePath(const QString& root) {
    return backupFolder(root) + QStringLiteral("/qarn病例管理数据恢复用.zip");
}
QString exchangeFile(const QString& root) {
    return root + QStringLiteral("/exchange.db");
}

// Everything derives from n, so separate processes build the same patient without sharing
// anything: patient 7 has the phone number 13800000007 and gender 1. Deleting relies on this when
// it finds a patient by the record id.
Patient patient(int n) {
    Patient p;
    p.name = QStringLiteral("患者%1").arg(n);
    p.gender = n % 2;
    p.age = 30 + n;
    p.nation = QStringLiteral("汉族");
    p.phone = QStringLiteral("1380000%1").arg(n, 4, 10, QLatin1Char('0'));
    p.idCardNo = QStringLiteral("11010119800101%1").arg(n, 4, 10, QLatin1Char('0'));
    p.address = QStringLiteral("北京市东城区%1号").arg(n);
    p.occupation = QStringLiteral("教师");
    p.medicalRecordId = QStringLiteral("2026-1-1-10-0-%1").arg(n);
    return p;
}

// Version v of a case of patient n: every text says which, so a row mixed from two is seen.
CaseRecord visit(int n, int v) {
    CaseRecord c;
    c.treatmentId = QStringLiteral("T%1-%2").arg(n).arg(v);
    // Each text names the patient, the version and its own position, followed by forty filler
    // characters.
    for (std::size_t i = 0; i < c.texts.size(); ++i)
        c.texts[i] = QStringLiteral("病例%1第%2版第%3段：").arg(n).arg(v).arg(i) + QString(40, QChar(u'症'));
    c.doctor = QStringLiteral("李医生");
    // The remainder keeps the day to one digit after the fixed zero. Version 1 gives 2026-01-02
    // 09:11:00.
    c.visitDate = QStringLiteral("2026-01-0%1 09:%2:00").arg(1 + v % 9).arg(10 + v);
    // Ties the case to its patient, so it has to be the same id that patient(n) carries.
    c.medicalRecordId = patient(n).medicalRecordId;
    c.age = 30 + n;
    return c;
}

std::vector<SettingsEntry> settingsBatch(int v) {
    namespace k = settingkeys;
    // Flips between 1 and 0 from one batch to the next, and the texts carry v itself, so batch 2
    // changes every value that batch 1 wrote.
    const QString value = QString::number(v % 2);
    return {{k::printSection, k::chiefComplaint, value},
            {k::printSection, k::diagnosis, value},
            {k::printSection, k::prescriptionHeading, QStringLiteral("【处方%1】").arg(v)},
            {k::printSection, k::department, QStringLiteral("内科%1").arg(v)},
            {k::otherSection, k::fuzzySearch, value}};
}

bool openProgramDatabase(ClinicRecords& records) {
    // createMissingTables returns a list that must be empty for the opening to count as a success.
    return openDatabaseFile(records.database, databaseFile(records.runDirectory)) &&
           createMissingTables(records.database).isEmpty();
}

bool addPatients(ClinicRecords& records, int from, int to, int casesEach) {
    // A range that ends before it starts adds nothing and still succeeds, which is how a patient
    // count of 0 works.
    for (int n = from; n <= to; ++n) {
        // The first case is version 0 and the loop below adds the rest: with casesEach at 2, a
        // patient has versions 0 and 1.
        if (!addPatientWithFirstCase(records.cursor, records.database, patient(n), visit(n, 0)).ok()) return false;
        for (int v = 1; v < casesEach; ++v)
            if (!addCaseToExistingPatient(records.cursor, records.database, visit(n, v), true).ok()) return false;
    }
    return true;
}

bool makeExchangeFile(const QString& path) {
    Database file;
    // Takes the column list from the program's own schema, so the exchange file follows it when
    // the table changes. The table's number less one is its index in the list.
    if (!file.open(path, true) ||
        !file.createTable(QStringLiteral("case_templates"), programTables()[CaseTemplatesTable - 1].fields))
        return false;
    for (int n = 1; n <= templateRows; ++n) {
        CachedStatement insert = file.cachedStatement(
            QStringLiteral("INSERT INTO case_templates (chief_complaint, diagnosis, backup1) VALUES (?, ?, ?)"));
        if (!insert || !insert->bindAll({QStringLiteral("模板主诉%1").arg(n), QStringLiteral("模板诊断%1").arg(n),
                              QStringLiteral("模板%1").arg(n)}) ||
            !insert->run())
            return false;
    }
    return true;
}

// A data folder as an interrupted two-rename restore swap leaves it: the old data renamed aside and
// the fresh folder, fully written, still under its temporary name.
bool leaveInterruptedSwap(const QString& root) {
    ClinicRecords fresh(root + QStringLiteral("/fresh"));
    if (!QDir().mkpath(dataFolder(fresh.runDirectory)) || !openProgramDatabase(fresh) || !addPatients(fresh, 10, 11, 1))
        return false;
    // Closed before the renames, so no open connection holds files in a folder that is about to
    // move.
    fresh.close();
    // Afterwards no folder is called sqlite: only the .replaced- and .restore- ones remain, and
    // the recovery has to choose between them. The rmdir works on an empty folder only, so
    // anything else left in fresh makes the preparation fail.
    return QDir().rename(dataFolder(root), dataFolder(root) + QStringLiteral(".replaced-20260101-100000")) &&
           QDir().rename(dataFolder(fresh.runDirectory), dataFolder(root) + QStringLiteral(".restore-1a2b3c")) &&
           QDir().rmdir(fresh.runDirectory);
}

// An archive of other data (patients 10 and 11), for the restore paths.
bool makeRestoreArchive(const QString& root) {
    // Patients 10 and 11 do not occur in the data being replaced, which holds 1 and 2, so the
    // records show which side won.
    ClinicRecords other(root + QStringLiteral("/other"));
    if (!QDir().mkpath(dataFolder(other.runDirectory)) || !openProgramDatabase(other) || !addPatients(other, 10, 11, 2))
        return false;
    // Closed first, so that the archive is made from a database nobody has open.
    other.close();
    const bool made = QDir().mkpath(backupFolder(root)) &&
                      archive::archiveDataFolder(dataFolder(other.runDirectory), restoreArchivePath(root)).ok();
    // The removal comes first in the condition so that the source folder goes even when archiving
    // failed.
    return QDir(other.runDirectory).removeRecursively() && made;
}

archive::RestoreOptions restoreOptions(bool twoRenames) {
    archive::RestoreOptions options;
    // The replaced data stays beside the data folder, on the same disk, where the check finds it.
    options.moveToTrash = [](const QString&) { return false; };
    options.twoRenameSwap = twoRenames;
    return options;
}

// What went wrong, as the program's result names it.
using Outcome = std::optional<QString>;  // empty: done
// Leaves the result empty on success, and otherwise names the failure by its number, as in
// "SaveFailure 3", with a note when the rollback failed too.
Outcome saveFailure(const SaveResult& r) {
    if (r.ok()) return std::nullopt;
    return QStringLiteral("SaveFailure %1%2")
        .arg(int(r.failure))
        .arg(r.rollbackFailed ? QStringLiteral(" (rollback failed)") : QString());
}

// Expects the database to be closed, since its whole folder is replaced. Both restore paths set
// usesDatabase to false for that reason.
Outcome restoreData(ClinicRecords& r, bool twoRenames) {
    const archive::RestoreResult result = archive::restoreArchive(
        restoreArchivePath(r.runDirectory), dataFolder(r.runDirectory), restoreOptions(twoRenames));
    if (result.ok()) return std::nullopt;
    return QStringLiteral("RestoreError %1: %2")
        .arg(QString::fromLatin1(archive::errorName(result.error)), result.detail);
}

// prepare and save run in different processes, so they can share only the files under root and
// what patient(n) and visit(n, v) rebuild.
struct SavePath {
    // save is called with n from 1 up to this number, and prepare has to supply enough data for
    // all of them.
    int saves;
    std::function<bool(const QString& root)> prepare;
    std::function<Outcome(ClinicRecords&, int n)> save;
    // When false, run leaves the database closed before the saves.
    bool usesDatabase = true;
    bool restores = false;  // the next start puts a half-done restore right
};

// With a count of 0 the tables and the default settings are still written, so each path starts
// from a complete run directory.
bool preparePatients(const QString& root, int count, int casesEach) {
    ClinicRecords records(root);
    Settings settings = records.settings();
    return openProgramDatabase(records) && addPatients(records, 1, count, casesEach) && writeDefaultSettings(settings);
}

// Keys are the path names given on the command line. The map is static and const, so the reference
// that main keeps to an entry stays valid until the program ends.
const std::map<QString, SavePath>& savePaths() {
    static const std::map<QString, SavePath> paths{
        {QStringLiteral("new_patient"),
         {2, [](const QString& root) { return preparePatients(root, 0, 0); },
          [](ClinicRecords& r, int n) {
              // Starts from a database without patients, so save 1 adds patient 1 and save 2 adds
              // patient 2.
              return saveFailure(addPatientWithFirstCase(r.cursor, r.database, patient(n), visit(n, 0)));
          }}},
        {QStringLiteral("add_case"),
         {2, [](const QString& root) { return preparePatients(root, 1, 1); },
          [](ClinicRecords& r, int n) {
              // Patient 1 already has version 0; the saves add versions 1 and 2.
              return saveFailure(addCaseToExistingPatient(r.cursor, r.database, visit(1, n), true));
          }}},
        {QStringLiteral("edit_case"),
         {2, [](const QString& root) { return preparePatients(root, 1, 1); },
          [](ClinicRecords& r, int n) -> Outcome {
              // Both saves edit the case that prepare left, so its texts go from version 0 to 1
              // and then to 2.
              if (storeEditedCase(r.cursor, r.database, 1, visit(1, n))) return std::nullopt;
              return QStringLiteral("storeEditedCase false");
          }}},
        {QStringLiteral("delete_patient"),
         {2, [](const QString& root) { return preparePatients(root, 2, 2); },
          [](ClinicRecords& r, int n) -> Outcome {
              // Two patients with two cases each were prepared, one patient for each save.
              const DeletionFailure f = deletePatientWithCases(r.cursor, r.database, patient(n).medicalRecordId);
              if (f == DeletionFailure::None) return std::nullopt;
              return QStringLiteral("DeletionFailure %1").arg(int(f));
          }}},
        {QStringLiteral("settings"),
         {2, [](const QString& root) { return preparePatients(root, 0, 0); },
          [](ClinicRecords& r, int n) -> Outcome {
              if (r.settings().writeAll(settingsBatch(n))) return std::nullopt;
              return QStringLiteral("Settings::writeAll false");
          },
          false}},
        {QStringLiteral("template_import"),
         {2, [](const QString& root) { return preparePatients(root, 0, 0) && makeExchangeFile(exchangeFile(root)); },
          [](ClinicRecords& r, int) -> Outcome {
              TemplateImportFile file;
              // Each save opens the file afresh and imports the same rows, so the second import
              // has to store all twenty again although they are already there.
              if (file.open(exchangeFile(r.runDirectory)) != TemplateImportFile::Opening::Opened)
                  return QStringLiteral("TemplateImportFile::open failed");
              const CopyResult copied = file.appendTo(r.database);
              if (!copied.failed && copied.stored == templateRows) return std::nullopt;
              return QStringLiteral("CopyResult failed, %1 stored").arg(copied.stored);
          }}},
        {QStringLiteral("backup"),
         {1, [](const QString& root) { return preparePatients(root, 2, 2) && QDir().mkpath(backupFolder(root)); },
          [](ClinicRecords& r, int) -> Outcome {
              archive::ArchiveOptions options;
              // power_cut.c picks the call to cut at by its number, so the calls must come in the
              // same order on each run; several threads could mix them.
              options.threads = 1;
              // A fixed time in the name keeps the file names, and so their hash, equal between
              // runs.
              const QString archivePath =
                  archive::archiveFilePath(backupFolder(r.runDirectory), QStringLiteral("2026年1月1日10时0分0秒"));
              const archive::ArchiveResult result =
                  archive::archiveDataFolder(dataFolder(r.runDirectory), archivePath, options);
              if (result.ok()) return std::nullopt;
              return QStringLiteral("ArchiveError %1: %2")
                  .arg(QString::fromLatin1(archive::errorName(result.error)), result.detail);
          }}},
        {QStringLiteral("restore"),
         {1, [](const QString& root) { return preparePatients(root, 2, 2) && makeRestoreArchive(root); },
          [](ClinicRecords& r, int) { return restoreData(r, false); }, false, true}},
        {QStringLiteral("restore_two_renames"),
         {1, [](const QString& root) { return preparePatients(root, 2, 2) && makeRestoreArchive(root); },
          [](ClinicRecords& r, int) { return restoreData(r, true); }, false, true}},
        {QStringLiteral("restore_recovery"),
         {1, [](const QString& root) { return preparePatients(root, 2, 2) && leaveInterruptedSwap(root); },
          [](ClinicRecords& r, int) -> Outcome {
              // stateOf calls the same function at the next start, so a cut during this save must
              // leave folders that a second call can still put right.
              if (archive::recoverInterruptedRestore(dataFolder(r.runDirectory))) return std::nullopt;
              return QStringLiteral("recoverInterruptedRestore false");
          },
          false, true}},
    };
    return paths;
}

QByteArray sha256(const QByteArray& bytes) {
    // Hexadecimal keeps the hash printable and free of spaces, which separate the three fields of
    // a state line.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // The marker makes a missing file hash differently from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Every row of every table, in order, as text: equal for equal records, whatever the file's pages.
std::optional<QByteArray> databaseRecords(const QString& path, QString* problem) {
    // Tested before opening, so that a lost database gets a message of its own.
    if (!QFile::exists(path)) {
        *problem = QStringLiteral("no database");
        return std::nullopt;
    }
    Connection db;
    // Read-write, as the program opens it: a hot journal left by the cut is rolled back here.
    if (!db.open(path, OpenMode::ReadWrite)) {
        *problem = db.errorText();
        return std::nullopt;
    }
    QByteArray out;
    {
        Statement check(db, QStringLiteral("PRAGMA integrity_check"));
        // SQLite answers with the single row "ok" when it finds nothing wrong; otherwise the first
        // row describes a problem and is passed on.
        if (!check.step() || check.text(0) != QLatin1String("ok")) {
            *problem = QStringLiteral("integrity_check: ") + check.text(0);
            return std::nullopt;
        }
        // SQLite's own tables, such as sqlite_sequence, are listed here too where they exist, so
        // their contents count as records.
        Statement tables(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"));
        QStringList names;
        while (tables.step()) names.append(tables.text(0));
        for (const QString& table : names) {
            out += table.toUtf8() + '\n';
            // Without an order SQLite may return rows in any sequence, and the hashes could not be
            // compared. A table declared WITHOUT ROWID cannot be read this way and would be
            // reported as unreadable.
            Statement rows(db, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(sqlIdentifier(table)));
            while (rows.step()) {
                // The separator after each column keeps "ab", "c" apart from "a", "bc".
                for (int c = 0; c < rows.columnCount(); ++c) out += rows.text(c).toUtf8() + '\x1f';
                out += '\n';
            }
            // step gives false at the end and on an error alike. Without this test, a table that
            // broke off halfway would pass as a shorter one.
            if (!rows.done()) {
                *problem = QStringLiteral("unreadable table ") + table;
                return std::nullopt;
            }
        }
    }
    return out;
}

// The names under root, with the time a restore stamps on the replaced folder left out.
QByteArray fileNames(const QString& root) {
    // Turns sqlite.replaced-20260101-100000 into sqlite.replaced-*, with or without a trailing
    // counter, so runs at different times compare equal.
    static const QRegularExpression stamp(QStringLiteral("\\.replaced-\\d{8}-\\d{6}(-\\d+)?"));
    QStringList names;
    // Hidden and system entries are included, so a leftover temporary file changes the result.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString name = QDir(root).relativeFilePath(it.next());
        name.replace(stamp, QStringLiteral(".replaced-*"));
        // The file system makes this folder itself at the top of a mount, so it says nothing about
        // the program.
        if (name != QLatin1String("lost+found")) names.append(name);
    }
    // The iterator promises no order, so the names are sorted before they are hashed.
    names.sort();
    return names.join(QLatin1Char('\n')).toUtf8();
}

// A backup archive under its final name must restore: the program's own reading of it, every
// entry's CRC and the database's integrity, into a folder off the disk under test.
std::optional<QByteArray> archivesRestore(const QString& root, QString* problem) {
    QByteArray out;
    // Only finished names match; a leftover under another ending shows up in fileNames instead.
    // Without a backup folder the list is empty, which is no failure.
    const QStringList archives = QDir(backupFolder(root)).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    for (const QString& name : archives) {
        // A new folder for each archive, so no files of the previous one can fill a gap.
        QTemporaryDir scratch;
        const archive::RestoreResult result =
            archive::restoreArchive(backupFolder(root) + QLatin1Char('/') + name,
                                    scratch.filePath(QStringLiteral("data")), restoreOptions(false));
        if (!result.ok()) {
            *problem =
                name + QStringLiteral(" does not restore: ") + QString::fromLatin1(archive::errorName(result.error));
            return std::nullopt;
        }
        const auto records = databaseRecords(scratch.filePath(QStringLiteral("data/qarn_Case_data.db")), problem);
        if (!records) return std::nullopt;
        out += name.toUtf8() + ' ' + sha256(*records) + '\n';
    }
    return out;
}

// "<records> <bytes> <names>": what the user would find at the next start, as three hashes.
std::optional<QByteArray> stateOf(const SavePath& path, const QString& root, QString* problem) {
    // Has to come first: after an interrupted swap there may be no data folder until the recovery
    // puts one back, and the database would seem lost.
    if (path.restores && !archive::recoverInterruptedRestore(dataFolder(root))) {
        *problem = QStringLiteral("recoverInterruptedRestore failed");
        return std::nullopt;
    }
    const auto records = databaseRecords(databaseFile(root), problem);
    if (!records) return std::nullopt;
    const QString settingsFile = root + QStringLiteral("/资源数据/qarn_setting.ini");
    QByteArray kept = *records + fileBytes(settingsFile);
    const auto archives = archivesRestore(root, problem);
    if (!archives) return std::nullopt;
    kept += *archives;
    // Read after databaseRecords has opened the file, because rolling back a hot journal changes
    // its bytes. The names below are also taken after that, when the journal has been dealt with.
    const QByteArray bytes = fileBytes(databaseFile(root)) + fileBytes(settingsFile);
    return sha256(kept) + ' ' + sha256(bytes) + ' ' + sha256(fileNames(root));
}

// Gets a line onto the disk before returning. The file belongs outside the mount under test, since
// power_cut.c counts writes and syncs there and the extra calls would shift its numbers.
void appendLine(const QString& file, const QByteArray& line) {
    QFile out(file);
    if (!out.open(QIODevice::Append)) return;
    out.write(line + '\n');
    // Hands Qt's buffer to the system first; fsync alone would not see a line still held in the
    // process.
    out.flush();
    ::fsync(out.handle());
}

int usage() {
    std::fprintf(stderr, "usage: power_driver prepare|run|state <path> <root> [<report> [<states>]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const QString command = QString::fromLocal8Bit(argv[1]);
    const auto found = savePaths().find(QString::fromLocal8Bit(argv[2]));
    if (found == savePaths().end()) return usage();
    const SavePath& path = found->second;
    // Made absolute so that the paths built from it do not depend on the current directory.
    const QString root = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();

    if (command == QLatin1String("prepare")) {
        // Both folders must exist before the path's own preparation writes into them. The sync
        // that follows puts the start state on the disk, so a later cut can only hit what run
        // does.
        if (!QDir().mkpath(dataFolder(root)) || !QDir().mkpath(root + QStringLiteral("/资源数据")) ||
            !path.prepare(root)) {
            std::fprintf(stderr, "prepare failed\n");
            return 2;
        }
        ::sync();
        return 0;
    }
    if (command == QLatin1String("state")) {
        QString problem;
        const auto state = stateOf(path, root, &problem);
        if (!state) {
            std::printf("broken: %s\n", qPrintable(problem));
            return 2;
        }
        std::printf("%s\n", state->constData());
        return 0;
    }
    // The report is required here: with the program's name counted, run needs at least five
    // arguments.
    if (command != QLatin1String("run") || argc < 5) return usage();
    const QString report = QString::fromLocal8Bit(argv[4]);
    const QString states = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    ClinicRecords records(root);
    if (path.usesDatabase && !openProgramDatabase(records)) {
        std::printf("failed: the database did not open\n");
        return 1;
    }
    for (int n = 1; n <= path.saves; ++n) {
        // The first failure ends the run, so the report then holds just the numbers of the saves
        // before it.
        const Outcome failure = path.save(records, n);
        if (failure) {
            std::printf("failed: save %d: %s\n", n, qPrintable(*failure));
            return 1;
        }
        // Written only once the save has reported done. A number in the report therefore means
        // that this save has to survive a cut at any later call.
        appendLine(report, QByteArray::number(n));
        if (!states.isEmpty()) {
            QString problem;
            // The object of a member call is evaluated before its arguments, so problem is already
            // filled in when the fallback text is put together.
            appendLine(states, stateOf(path, root, &problem).value_or("broken: " + problem.toUtf8()));
        }
    }
    return 0;
}
