/*
 * Makes random name parts and deletes an owned path on destruction, where an empty path means
 * nothing is owned.
 */
#include "archive/TemporaryPaths.h"

#include "archive/FileSystem.h"

#include <QRandomGenerator>

namespace qarn::archive {

QString randomSuffix() {
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

RemovedOnExit::~RemovedOnExit() {
    if (!path_.isEmpty()) fs::removeTree(path_);
}

}  // namespace qarn::archive
