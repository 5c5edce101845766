#pragma once

#include <QString>

namespace qarn {

// Creates a directory together with every missing parent level; errors (an existing directory
// included) are ignored. Returns whether the path is an existing directory afterwards. A path of
// fewer than three characters is left alone.
bool ensureDirectory(const QString& path);

}  // namespace qarn
