#pragma once

class QWidget;

namespace qarn {

// The viewer's "添加为模板": turns the case named by selectedCaseRecordNo into a case template.
// True when the template was stored; the viewer then closes.
bool addCaseAsTemplate(QWidget& caseViewWindow);

}  // namespace qarn
