#pragma once

class QWidget;

namespace qarn {

// The viewer's "打印/导出": prints the case report of the visit chosen in the viewer's date list,
// or of all visits, with the viewer's print date.
void printFromCaseView(QWidget& caseViewWindow);

}  // namespace qarn
