#pragma once

class QLineEdit;

namespace qarn {

// Keeps the box's text within maxBytes GBK bytes while typing: what was just typed or pasted is cut
// back, never the text that was already there.
void limitToGbkBytes(QLineEdit& box, int maxBytes);

}  // namespace qarn
