#pragma once

#include "datastore/Connection.h"

#include <QString>
#include <map>
#include <memory>

namespace qarn {

// A statement of a StatementCache, lent for one scope. Leaving the scope resets it and clears
// its bindings, so that no read transaction stays open and no value is carried to the next use.
class CachedStatement {
public:
    CachedStatement() = default;
    ~CachedStatement();
    CachedStatement(CachedStatement&& other) noexcept;
    CachedStatement& operator=(CachedStatement&& other) noexcept;
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    Statement* operator->() const { return statement_; }
    Statement& operator*() const { return *statement_; }

private:
    friend class StatementCache;
    void release();

    Statement* statement_ = nullptr;
    // Set when the cached statement was already lent out further up: this use has its own.
    std::unique_ptr<Statement> own_;
};

// Prepared statements kept for reuse on one connection, by their SQL.
class StatementCache {
public:
    // Empty when the SQL does not prepare.
    CachedStatement take(Connection& connection, const QString& sql);
    // Every statement lent out must have been given back before.
    void clear() { statements_.clear(); }

private:
    std::map<QString, std::unique_ptr<Statement>> statements_;
};

}  // namespace qarn
