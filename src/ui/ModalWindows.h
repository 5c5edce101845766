#pragma once

#include <functional>

class QDialog;

namespace qarn {

// Opens a window modally and returns its result (QDialog::Accepted or Rejected).
int openModal(QDialog& window);

// Tests install a handler that receives the window, acts on it and lets it close.
void setModalHandlerForTesting(std::function<int(QDialog& window)> handler);

}  // namespace qarn
