#pragma once

#include "datastore/Database.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qarn {

// A record set over one table: records numbered 1..count in rowid order, columns by
// 1-based ordinal, a current record, and pending values written by update().
class TableCursor {
public:
    enum class Mode { Closed, Browse, Edit, Add };

    bool open(const QString& tableName, Database& database);
    bool close();

    bool gotoRecord(int number);
    bool first();
    bool next();
    int currentNumber() const;
    int count() const;

    // Condition: SQL boolean expression with "?" placeholders bound in order to values.
    bool find(const QString& condition, const SqlValues& values = {});

    QString readText(int ordinal);
    int readInt(int ordinal);

    bool edit();
    bool addNew();
    bool write(int ordinal, const SqlValue& value);
    bool update();
    bool deleteCurrent();

    Mode mode() const { return mode_; }
    QString tableName() const { return tableName_; }
    QStringList columnNames() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    // Rowid of the current record, 0 when there is none.
    std::int64_t currentRowid() const;
    // Record number of a rowid in the snapshot, 0 when it is not there.
    int numberOfRowid(std::int64_t rowid) const;

private:
    enum class RowChange { Edited, Inserted, Deleted };

    bool takeSnapshot();
    bool snapshotIsCurrent(std::int64_t stamp);
    // Brings the snapshot up to date after a statement of this cursor on one row: patched when
    // nothing else changed, read again otherwise.
    void refreshSnapshot(RowChange change, std::int64_t rowid, bool wasCurrent, std::int64_t stampBefore);
    bool hasCurrent() const { return current_ >= 1 && current_ <= count(); }
    bool connected() const;
    CachedStatement readStatement(int ordinal);

    Database* database_ = nullptr;
    QString tableName_;
    QStringList columns_;
    // Shared with the database's kept snapshot and other cursors; replaced, never changed, while shared.
    std::shared_ptr<TableSnapshot> snapshot_;
    std::int64_t snapshotStamp_ = -1;
    int current_ = 0;
    Mode mode_ = Mode::Closed;
    // One slot per column; an empty slot is not written, a monostate value writes NULL.
    std::vector<std::optional<SqlValue>> pending_;
};

// TableId 1..13 names the tables in the order below; 0 closes.
enum TableId {
    CloseTable = 0,
    PatientInfoTable = 1,
    CasesTable,
    DoctorsTable,
    ChiefComplaintPhrasesTable,
    PresentIllnessPhrasesTable,
    PhysicalExamPhrasesTable,
    PastMedicalHistoryPhrasesTable,
    DiagnosisPhrasesTable,
    TreatmentPrinciplePhrasesTable,
    PrescriptionPhrasesTable,
    RemarkPhrasesTable,
    AddressPhrasesTable,
    CaseTemplatesTable,
};

// The columns of a table in declaration order, read from the schema alone (no row is read); empty
// when the table cannot be read.
QStringList tableColumnNames(Database& database, const QString& tableName);

// The table name of a TableId 1..13, empty for any other value.
QString tableNameOf(int tableId);

// 0 closes the cursor (true); 1..13 re-open it on that table; anything else is false.
bool selectTable(TableCursor& cursor, Database& database, int tableId);

}  // namespace qarn
