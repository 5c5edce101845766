#include "datastore/StatementCache.h"

#include <utility>

namespace qarn {

CachedStatement::~CachedStatement() {
    release();
}

CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), own_(std::move(other.own_)) {}

CachedStatement& CachedStatement::operator=(CachedStatement&& other) noexcept {
    if (this != &other) {
        release();
        statement_ = std::exchange(other.statement_, nullptr);
        own_ = std::move(other.own_);
    }
    return *this;
}

void CachedStatement::release() {
    if (!statement_) return;
    if (own_) {
        own_.reset();
    } else {
        statement_->reset();
        statement_->inUse_ = false;
    }
    statement_ = nullptr;
}

CachedStatement StatementCache::take(Connection& connection, const QString& sql) {
    CachedStatement lent;
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        auto made = std::make_unique<Statement>(connection, sql);
        if (!made->isValid()) return lent;
        found = statements_.emplace(sql, std::move(made)).first;
    }
    Statement* cached = found->second.get();
    if (cached->inUse_) {
        // The same SQL again while its first use is still stepping: resetting that one would
        // lose its place, so this use gets a statement of its own.
        lent.own_ = std::make_unique<Statement>(connection, sql);
        if (!lent.own_->isValid()) return {};
        lent.statement_ = lent.own_.get();
        return lent;
    }
    cached->inUse_ = true;
    lent.statement_ = cached;
    return lent;
}

}  // namespace qarn
