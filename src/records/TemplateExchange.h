#pragma once

#include "datastore/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace qarn {

// Template exchange files: SQLite files with a table case_templates of the same sixteen columns as
// the program's own, through which clinics share their templates. Both directions copy the title
// and the nine case texts, commit in batches, and keep every row stored before a failure.

// The logged-on account's name, at most 50 characters; empty when it cannot be read.
QString exchangeAccountName();
// The desktop folder, or the home folder when there is none.
QString exchangeFolder();
// The export file: <folder>/<account>_qarn病例管理系统(病例模板).db.
QString exportFilePath(const QString& folder, const QString& accountName);

// A row of a chosen file longer than this (its values together) is refused.
inline constexpr int longestImportedValue = 1 << 20;

// Rows per transaction: one commit per row would take minutes with synchronous writes, and with
// 1,000 rows the commits' disk flushes still took most of an import of 100,000 templates.
inline constexpr int exchangeBatchRows = 5000;

// Told after every committed batch: rows stored so far and rows to copy.
using CopyProgress = std::function<void(int stored, int total)>;

struct CopyResult {
    int stored = 0;       // rows actually committed
    bool failed = false;  // a row could not be read or stored; the copy stopped there
};

// The export side: an exchange file opened (created when absent) to receive the templates.
class TemplateExportFile {
public:
    enum class Opening {
        Opened,
        FileFailed,    // the file could not be opened or made, or is not a sound database
        TableFailed,   // case_templates could not be created
        TableUnusable  // case_templates is there but is no ordinary table of sixteen columns
    };

    TemplateExportFile();
    ~TemplateExportFile();
    TemplateExportFile(const TemplateExportFile&) = delete;
    TemplateExportFile& operator=(const TemplateExportFile&) = delete;

    // A failure closes the file again and removes it only when this opening created it.
    Opening open(const QString& fileName);
    // Appends every template of the program's database, in record order.
    CopyResult appendTemplatesOf(Database& program, const CopyProgress& progress = {});
    // The number of templates the program's database holds.
    static int templateCount(Database& program);
    void close();

private:
    void giveUp();

    Database file_;
    QString fileName_;
    bool created_ = false;
};

// The import side: a file chosen by the user, treated as hostile. It is copied into a private
// temporary folder and the copy is opened read-only on a connection of its own, defensively
// configured and checked; the chosen file itself is never opened by SQLite.
class TemplateImportFile {
public:
    enum class Opening {
        Opened,
        FileFailed,  // the file cannot be read or copied
        TableFailed,  // not a sound database, or no ordinary table case_templates of sixteen columns
        ValueTooLong  // the row tooLongRow() is longer than longestImportedValue
    };

    TemplateImportFile();
    ~TemplateImportFile();
    TemplateImportFile(const TemplateImportFile&) = delete;
    TemplateImportFile& operator=(const TemplateImportFile&) = delete;

    Opening open(const QString& chosenFile);
    int rowCount() const { return rows_; }
    // The row, counted from 1 in the file's record order, that is too long to import.
    int tooLongRow() const { return tooLongRow_; }
    // Appends the file's rows, in its record order, to the program's case_templates.
    CopyResult appendTo(Database& program, const CopyProgress& progress = {});
    void close();

private:
    Connection connection_;
    std::unique_ptr<QTemporaryDir> copyFolder_;
    QString selectSql_;
    int rows_ = 0;
    int tooLongRow_ = 0;
};

}  // namespace qarn
