/*
 * Builds the print date's label and box and lays out the window that shows them. The label is made
 * the box's buddy, and that link keeps the two on one line when the bottom row is wrapped. The box
 * must therefore be made before the window is laid out.
 */
#include "ui/PrintDateRow.h"

#include "records/ClinicSettings.h"
#include "platform/Clock.h"
#include "text/DateTexts.h"
#include "ui/DateEditCheck.h"
#include "ui/EditFormat.h"
#include "ui/NarrowArrangements.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qarn {

PrintDateBox makePrintDateBox(QWidget& parent, const Settings& settings, int minimumWidth) {
    auto* box = new QLineEdit(&parent);
    box->setObjectName(QStringLiteral("编辑框_打印日期"));
    box->setAccessibleName(QStringLiteral("打印日期"));
    box->setMinimumSize(minimumWidth, 40);
    auto* label = new QLabel(QStringLiteral("打印日期："), &parent);
    label->setBuddy(box);
    installDateEditCheck(*box, DateBoxKind::PrintDate);
    box->setText(chineseDateMinuteText(currentDateTime()));
    // Only a stored "0" locks the box; any other value leaves it editable.
    box->setReadOnly(settings.read(settingkeys::printSection, settingkeys::customPrintDate) == QStringLiteral("0"));
    applySharedEditFormat(*box);
    return {label, box};
}

void layOutWithPrintDateRow(QWidget& window, QLayout* top, QWidget* body, const QList<QWidget*>& buttons,
                            const PrintDateBox& printDate) {
    auto* bottom = new QHBoxLayout;
    for (QWidget* button : buttons) bottom->addWidget(button);
    bottom->addStretch(1);
    bottom->addWidget(printDate.label);
    bottom->addWidget(printDate.box);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(top);
    layout->addWidget(body, 1);
    layout->addLayout(bottom);
    // Only a box layout can be wrapped. Its offers come first, so the top row breaks into two and
    // then three lines before the bottom row is touched.
    if (auto* topRow = qobject_cast<QBoxLayout*>(top)) offerWrapping(window, *topRow);
    offerWrapping(window, *bottom);
}

}  // namespace qarn
