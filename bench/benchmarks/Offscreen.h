#pragma once

#include <QString>

namespace qarn::bench {

// Before the application object exists: unless a platform is chosen already, windows are made
// offscreen on a 1920 × 1080 screen (the offscreen platform else has 800 × 600), described in a
// file in the given folder; and the offscreen platform's note about size hints is kept quiet.
void useOffscreenClinicScreen(const QString& folder);

}  // namespace qarn::bench
