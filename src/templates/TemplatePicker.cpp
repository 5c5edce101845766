#include "templates/TemplatePicker.h"

#include "ui/ProgramValues.h"

#include <QLineEdit>
#include <QTextEdit>
#include <array>

namespace qarn {

void importTemplateInto(QWidget& caseWindow) {
    if (!openTemplatePickerWindow()) return;
    static const std::array<const char16_t*, 9> fieldNames = {
        u"编辑框_主诉", u"编辑框_现病史", u"编辑框_体格检查", u"编辑框_既往史", u"编辑框_诊断",
        u"编辑框_治疗原则", u"编辑框_处方", u"编辑框_医生批注", u"编辑框_备注"};
    for (std::size_t slot = 0; slot < fieldNames.size(); ++slot) {
        const QString name = QString::fromUtf16(fieldNames[slot]);
        const QString& text = program().templateHandover[slot];
        if (auto* edit = caseWindow.findChild<QTextEdit*>(name)) {
            edit->setPlainText(text);
        } else if (auto* line = caseWindow.findChild<QLineEdit*>(name)) {
            line->setText(text);
        }
    }
    if (auto* first = caseWindow.findChild<QWidget*>(QStringLiteral("编辑框_主诉"))) first->setFocus();
}

}  // namespace qarn
