#pragma once

#include <QStringList>

namespace quorvane {

// The fonts a report is set in, in the order they are tried for each character: a CJK font for
// the text, then fonts that hold the rarer ideographs (CJK Extension B) and emoji, so that no
// character a clinic typed is left out. Linux names first, then Windows names. WenQuanYi Micro
// Hei leads because it has no glyphs shared with the radicals' code points, which would make a
// PDF reader take 心 for ⼼.
const QStringList& reportFontFamilies();

}  // namespace quorvane
