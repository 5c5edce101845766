#include "records/TemplateExchange.h"

#include "datastore/Schema.h"
#include "datastore/TableCursor.h"
#include "platform/UserAccount.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace qarn {
namespace {

const QString templateTable = QStringLiteral("case_templates");

// Ordinals (from 0) of the columns an exchange copies: the nine case texts and the title.
constexpr std::array<int, 10> copiedColumns{0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
constexpr int templateColumnCount = 16;

using TemplateValues = std::vector<SqlValues>;

// What a connection to a file from outside may do: no writes to the schema by SQL tricks, no
// functions of the file's schema with side effects, no extensions, no triggers or views run.
bool harden(Connection& db) {
    return db.setFlag(ConnectionFlag::Defensive, true) && db.setFlag(ConnectionFlag::TrustedSchema, false) &&
           db.setFlag(ConnectionFlag::LoadExtension, false) && db.setFlag(ConnectionFlag::Triggers, false) &&
           db.setFlag(ConnectionFlag::Views, false) &&
           db.exec(QStringLiteral("PRAGMA trusted_schema=OFF; PRAGMA cell_size_check=ON; PRAGMA mmap_size=0;"));
}

// Reads every page: a damaged file is refused before any row of it is believed.
bool passesQuickCheck(Connection& db) {
    Statement check(db, QStringLiteral("PRAGMA quick_check"));
    if (!check.step()) return false;
    const bool ok = check.text(0) == QLatin1String("ok") && !check.step() && check.done();
    if (!ok) qWarning().noquote() << "Quick check of" << db.fileName() << "-" << check.text(0);
    return ok;
}

// True when case_templates is an ordinary rowid table of sixteen columns: no view, virtual table
// or table without rowid, whose rows could be anything.
bool isOrdinaryTemplateTable(Connection& db) {
    Statement table(db, QStringLiteral("SELECT type, ncol, wr FROM pragma_table_list "
                                       "WHERE schema = 'main' AND name = 'case_templates' COLLATE NOCASE"));
    return table.step() && table.text(0) == QLatin1String("table") && table.intValue(1) == templateColumnCount &&
           table.intValue(2) == 0 && !table.step() && table.done();
}

// The table's column names by ordinal, quoted for SQL; empty when they cannot be read.
QStringList columnNames(Connection& db) {
    Statement info(db, QStringLiteral("SELECT name FROM pragma_table_info('case_templates') ORDER BY cid"));
    QStringList names;
    while (info.step()) names.append(info.text(0));
    if (!info.done() || names.size() != templateColumnCount) return {};
    return names;
}

QString copiedColumnList(const QStringList& names) {
    QStringList copied;
    for (const int column : copiedColumns) copied.append(sqlIdentifier(names.at(column)));
    return copied.join(QStringLiteral(", "));
}

QString insertSql(const QStringList& names) {
    QStringList marks;
    for (std::size_t i = 0; i < copiedColumns.size(); ++i) marks.append(QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(sqlIdentifier(templateTable), copiedColumnList(names), marks.join(QStringLiteral(", ")));
}

// The export writes every column: the ones it does not copy get the empty text, not NULL. The copied
// columns stand in ascending order, so the values bind in the order of copiedColumns.
QString exportInsertSql(const QStringList& names) {
    QStringList columns;
    QStringList values;
    for (int column = 0; column < templateColumnCount; ++column) {
        columns.append(sqlIdentifier(names.at(column)));
        const bool copied = std::find(copiedColumns.begin(), copiedColumns.end(), column) != copiedColumns.end();
        values.append(copied ? QStringLiteral("?") : QStringLiteral("''"));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(sqlIdentifier(templateTable), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// A name for the row's rowid that no column of the file hides; empty when every alias is taken.
QString rowidName(const QStringList& names) {
    for (const QString& alias : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")}) {
        if (!names.contains(alias, Qt::CaseInsensitive)) return alias;
    }
    return {};
}

// Texts, as the program's cursor reads them: NULL and numbers become texts.
SqlValues rowValues(const Statement& row, int firstColumn) {
    SqlValues values;
    values.reserve(copiedColumns.size());
    for (std::size_t column = 0; column < copiedColumns.size(); ++column)
        values.emplace_back(row.text(firstColumn + static_cast<int>(column)));
    return values;
}

// Stores one batch in one transaction. After a failing row the rows before it are still
// committed, unless SQLite has rolled the whole transaction back itself.
CopyResult storeBatch(Database& target, const QString& sql, const TemplateValues& batch) {
    if (!target.begin()) return {0, true};
    CopyResult result;
    for (const SqlValues& values : batch) {
        CachedStatement insert = target.cachedStatement(sql);
        const bool stored = insert && insert->bindAll(values) && insert->run();
        if (!stored) {
            result.failed = true;
            break;
        }
        ++result.stored;
    }
    if (!target.inTransaction()) return {0, true};
    if (!target.commit()) {
        target.rollback();
        return {0, true};
    }
    return result;
}

bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    QFile source(from);
    if (source.copy(to)) return true;
    qWarning().noquote() << "Not copied:" << from << "to" << to << "-" << source.errorString();
    return false;
}

// Bytes 18 and 19 of the header are 2 in a database in WAL mode.
bool isWalDatabase(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && (header.at(18) == 2 || header.at(19) == 2);
}

}  // namespace

QString exchangeAccountName() {
    return accountName().left(50);
}

QString exchangeFolder() {
    return desktopOrHomeFolder();
}

QString exportFilePath(const QString& folder, const QString& accountName) {
    return QDir(folder).filePath(accountName + QStringLiteral("_qarn病例管理系统(病例模板).db"));
}

// Export

TemplateExportFile::TemplateExportFile() = default;

TemplateExportFile::~TemplateExportFile() {
    close();
}

TemplateExportFile::Opening TemplateExportFile::open(const QString& fileName) {
    close();
    fileName_ = fileName;
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || info.isDir()) return Opening::FileFailed;
    created_ = !info.exists();
    // An existing file may be anyone's: it is checked before a row is written to it.
    if (!file_.open(fileName, true) || !harden(file_.connection()) ||
        (!created_ && info.size() > 0 && !passesQuickCheck(file_.connection()))) {
        giveUp();
        return Opening::FileFailed;
    }
    if (!file_.tableExists(templateTable) &&
        !file_.createTable(templateTable, programTables()[CaseTemplatesTable - 1].fields)) {
        giveUp();
        return Opening::TableFailed;
    }
    if (!isOrdinaryTemplateTable(file_.connection()) || columnNames(file_.connection()).isEmpty()) {
        qWarning().noquote() << "case_templates of" << fileName << "is no ordinary table of sixteen columns";
        giveUp();
        return Opening::TableUnusable;
    }
    return Opening::Opened;
}

void TemplateExportFile::giveUp() {
    file_.close();
    // Only a file this export made is removed; a file that was there is kept as it was found.
    if (created_) {
        QFile::remove(fileName_);
        QFile::remove(fileName_ + QStringLiteral("-journal"));
    }
}

int TemplateExportFile::templateCount(Database& program) {
    CachedStatement count = program.cachedStatement(QStringLiteral("SELECT count(*) FROM case_templates"));
    const int rows = count && count->step() ? count->intValue(0) : 0;
    return rows;
}

CopyResult TemplateExportFile::appendTemplatesOf(Database& program, const CopyProgress& progress) {
    CopyResult result;
    const QStringList names = columnNames(file_.connection());
    if (!file_.isOpen() || names.isEmpty()) return {0, true};
    const QString insert = exportInsertSql(names);
    const int total = templateCount(program);
    // Read a batch at a time, so that no read of the program's database stays open meanwhile.
    const QString columns = QStringLiteral(
        "chief_complaint, present_illness, physical_exam, past_history, diagnosis, treatment_principle, "
        "prescription_treatment, doctor_note, remarks, backup1");
    const QString readSql =
        QStringLiteral("SELECT rowid, %1 FROM case_templates WHERE rowid >= ? ORDER BY rowid LIMIT ?").arg(columns);
    std::int64_t from = std::numeric_limits<std::int64_t>::min();
    for (;;) {
        TemplateValues batch;
        batch.reserve(exchangeBatchRows);
        CachedStatement read = program.cachedStatement(readSql);
        if (!read || !read->bindAll({from, exchangeBatchRows})) {
            result.failed = true;
            break;
        }
        std::int64_t last = from;
        while (read->step()) {
            last = read->int64Value(0);
            batch.push_back(rowValues(*read, 1));
        }
        const bool readAll = read->done();
        if (!batch.empty()) {
            const CopyResult stored = storeBatch(file_, insert, batch);
            result.stored += stored.stored;
            if (stored.failed) {
                result.failed = true;
                break;
            }
            if (progress) progress(result.stored, total);
        }
        if (!readAll) {
            result.failed = true;
            break;
        }
        if (static_cast<int>(batch.size()) < exchangeBatchRows || last == std::numeric_limits<std::int64_t>::max())
            break;
        from = last + 1;
    }
    return result;
}

void TemplateExportFile::close() {
    file_.close();
    created_ = false;
}

// Import

TemplateImportFile::TemplateImportFile() = default;

TemplateImportFile::~TemplateImportFile() {
    close();
}

TemplateImportFile::Opening TemplateImportFile::open(const QString& chosenFile) {
    close();
    const QFileInfo info(chosenFile);
    // A regular file only: a device or a pipe could be read forever.
    if (chosenFile.isEmpty() || !info.isFile() || !info.isReadable()) {
        qWarning().noquote() << "Not a readable file:" << chosenFile;
        return Opening::FileFailed;
    }
    copyFolder_ = std::make_unique<QTemporaryDir>();
    if (!copyFolder_->isValid()) {
        qWarning().noquote() << "No temporary folder for the import -" << copyFolder_->errorString();
        return Opening::FileFailed;
    }
    const QString copy = copyFolder_->filePath(QStringLiteral("import.db"));
    if (!copyFile(chosenFile, copy)) return Opening::FileFailed;
    // A file in WAL mode may hold its last commits in its companion; one closed cleanly has none.
    const QString wal = chosenFile + QStringLiteral("-wal");
    if (isWalDatabase(copy) && QFileInfo(wal).isFile() && !copyFile(wal, copy + QStringLiteral("-wal")))
        return Opening::FileFailed;

    if (!connection_.open(copy, OpenMode::ReadOnly)) return Opening::TableFailed;
    Connection& db = connection_;
    db.setLimit(ConnectionLimit::ValueLength, longestImportedValue);
    db.setLimit(ConnectionLimit::SqlLength, 100000);
    db.setLimit(ConnectionLimit::Attached, 0);
    db.setLimit(ConnectionLimit::ExpressionDepth, 100);
    db.setLimit(ConnectionLimit::TriggerDepth, 1);
    if (!harden(db) || !passesQuickCheck(db)) return Opening::TableFailed;
    const QStringList names = isOrdinaryTemplateTable(db) ? columnNames(db) : QStringList();
    const QString rowid = rowidName(names);
    if (names.isEmpty() || rowid.isEmpty()) {
        qWarning().noquote() << "case_templates of" << chosenFile << "is no ordinary table of sixteen columns";
        return Opening::TableFailed;
    }
    selectSql_ = QStringLiteral("SELECT %1 FROM case_templates ORDER BY %2").arg(copiedColumnList(names), rowid);
    // Every row is read once before the import is offered, so that a value beyond the length limit
    // refuses the file as a whole, naming its row, instead of ending the copy half way.
    Statement read(db, selectSql_);
    if (!read.isValid()) return Opening::TableFailed;
    int rows = 0;
    while (read.step()) ++rows;
    if (!read.done()) {
        if (read.failure() != StepFailure::TooBig) return Opening::TableFailed;
        qWarning().noquote() << "Row" << rows + 1 << "of" << chosenFile << "is longer than" << longestImportedValue
                             << "bytes";
        close();
        tooLongRow_ = rows + 1;
        return Opening::ValueTooLong;
    }
    rows_ = rows;
    return Opening::Opened;
}

CopyResult TemplateImportFile::appendTo(Database& program, const CopyProgress& progress) {
    CopyResult result;
    if (!connection_.isOpen()) return {0, true};
    Statement read(connection_, selectSql_);
    if (!read.isValid()) return {0, true};
    const QStringList names = columnNames(program.connection());
    if (names.isEmpty()) return {0, true};
    const QString insert = insertSql(names);
    bool readAll = false;
    while (!readAll) {
        TemplateValues batch;
        batch.reserve(exchangeBatchRows);
        while (static_cast<int>(batch.size()) < exchangeBatchRows && read.step()) batch.push_back(rowValues(read, 0));
        readAll = static_cast<int>(batch.size()) < exchangeBatchRows;
        // A value beyond the length limit or a damaged page ends the copy like a failed row.
        const bool readFailed = readAll && !read.done();
        if (!batch.empty()) {
            const CopyResult stored = storeBatch(program, insert, batch);
            result.stored += stored.stored;
            if (stored.failed) {
                result.failed = true;
                break;
            }
            if (progress) progress(result.stored, rows_);
        }
        if (readFailed) {
            result.failed = true;
            break;
        }
    }
    return result;
}

void TemplateImportFile::close() {
    connection_.close();
    copyFolder_.reset();
    selectSql_.clear();
    rows_ = 0;
    tooLongRow_ = 0;
}

}  // namespace qarn
