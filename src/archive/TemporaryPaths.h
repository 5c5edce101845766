#pragma once

#include <QString>

namespace qarn::archive {

// A random lowercase hex text for names no other run picks.
QString randomSuffix();

// A path that is removed (file or folder tree) when it goes out of scope, unless released.
class RemovedOnExit {
public:
    explicit RemovedOnExit(QString path) : path_(std::move(path)) {}
    ~RemovedOnExit();
    RemovedOnExit(const RemovedOnExit&) = delete;
    RemovedOnExit& operator=(const RemovedOnExit&) = delete;

    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};

}  // namespace qarn::archive
