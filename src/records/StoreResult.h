#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace qarn {

// A record's stable id: it names the same record for as long as the record lives, whatever is
// added or deleted around it (SQLite's rowid; a key column on a server).
using RecordKey = std::int64_t;

// Why an operation failed: the record it names is not there, or the store could not do it. A
// store shared by several workstations adds: another workstation changed or deleted the record
// since it was read (nothing was written), the connection broke before the change was stored
// (nothing was written), or broke while it was being committed and could not be asked again;
// and a read that found the server unreachable (what the windows show is not fresh).
enum class StoreFailure {
    Failed,
    NotFound,
    ChangedElsewhere,
    DeletedElsewhere,
    NotStored,
    OutcomeUnknown,
    Unreachable
};

// What a store operation gives back: its value, or on failure the store's own text of what went
// wrong (for the log; the windows show their own messages).
template <typename T>
class StoreResult {
public:
    StoreResult(T value) : value_(std::move(value)) {}
    static StoreResult failed(QString error, StoreFailure kind = StoreFailure::Failed) {
        StoreResult result;
        result.error_ = std::move(error);
        result.kind_ = kind;
        return result;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    // The value, or `fallback` after a failure.
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    // The value, or nothing after a failure.
    const std::optional<T>& asOptional() const { return value_; }
    const QString& error() const { return error_; }
    bool notFound() const { return !ok() && kind_ == StoreFailure::NotFound; }
    StoreFailure failureKind() const { return kind_; }

private:
    StoreResult() = default;
    std::optional<T> value_;
    QString error_;
    StoreFailure kind_ = StoreFailure::Failed;
};

// The result of an operation that gives back nothing but success.
class StoreStatus {
public:
    static StoreStatus done() { return StoreStatus(); }
    static StoreStatus failed(QString error, StoreFailure kind = StoreFailure::Failed) {
        StoreStatus status;
        status.ok_ = false;
        status.error_ = std::move(error);
        status.kind_ = kind;
        return status;
    }
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const QString& error() const { return error_; }
    bool notFound() const { return !ok_ && kind_ == StoreFailure::NotFound; }
    StoreFailure failureKind() const { return kind_; }

private:
    bool ok_ = true;
    QString error_;
    StoreFailure kind_ = StoreFailure::Failed;
};

// Which step of saving a case failed, and whether the rollback after it failed too.
enum class SaveFailure { None, Begin, PatientWrite, CaseWrite, Commit };
struct SaveResult {
    SaveFailure failure = SaveFailure::None;
    bool rollbackFailed = false;
    QString error;
    StoreFailure kind = StoreFailure::Failed;
    bool ok() const { return failure == SaveFailure::None; }
};

// Editing a patient: NotFound when no patient has the number.
enum class PatientUpdate { Done, NotFound, Failed };
struct PatientUpdateResult {
    PatientUpdate outcome = PatientUpdate::Done;
    QString error;
    StoreFailure kind = StoreFailure::Failed;
};

// Deleting a patient with every case: which part failed; everything is kept then.
enum class DeletionFailure { None, Patient, Cases, Commit };
struct DeletionResult {
    DeletionFailure failure = DeletionFailure::None;
    QString error;
    StoreFailure kind = StoreFailure::Failed;
    bool ok() const { return failure == DeletionFailure::None; }
};

// Emptying the nine phrase categories: the category that could not be emptied, if any.
struct PhraseClearing {
    std::optional<int> failedCategory;
    QString error;
    bool ok() const { return !failedCategory; }
};

// One visit of a patient: its case, the case's number in record order and its stored visit time.
struct PatientVisit {
    RecordKey key = 0;
    int recordNo = 0;
    QString visitDate;
};

}  // namespace qarn
