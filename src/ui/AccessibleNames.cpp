#include "ui/AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>

namespace qarn {

namespace {

// The text without its access keys written in brackets, "(&S)": every window names its controls
// from their labels as it is built, so this is a plain scan rather than a regular expression.
QString withoutBracketedAccessKeys(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) == QLatin1Char('(') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&') &&
            i + 2 < text.size() && text.at(i + 2) != QLatin1Char('\n')) {
            // The key is one character, which may take two UTF-16 units.
            const qsizetype keyLength =
                text.at(i + 2).isHighSurrogate() && i + 3 < text.size() && text.at(i + 3).isLowSurrogate() ? 2 : 1;
            const qsizetype close = i + 2 + keyLength;
            if (close < text.size() && text.at(close) == QLatin1Char(')')) {
                i = close + 1;
                continue;
            }
        }
        kept.append(text.at(i));
        ++i;
    }
    return kept;
}

}  // namespace

QString nameFromLabel(const QString& labelText) {
    QString name = withoutBracketedAccessKeys(labelText);
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove(QLatin1Char('&'));
    name.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    name = name.trimmed();
    while (name.endsWith(QStringLiteral("：")) || name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name.trimmed();
}

void nameControlsFromLabels(QWidget& window) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        QWidget* control = label->buddy();
        if (!control) continue;
        const QString name = nameFromLabel(label->text());
        if (!name.isEmpty()) control->setAccessibleName(name);
    }
}

void nameEditParts(QWidget& window) {
    for (QComboBox* list : window.findChildren<QComboBox*>()) {
        if (QLineEdit* line = list->lineEdit(); line && !list->accessibleName().isEmpty()) {
            line->setAccessibleName(list->accessibleName());
        }
    }
}

#if defined(Q_OS_UNIX)
namespace {

// Qt's own interface on Unix answers the current entry as the name and leaves the label to a
// relation, so a reader says "王医生" and not what the list is for.
class NamedDropDown : public QAccessibleWidget {
public:
    explicit NamedDropDown(QWidget* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return dropDown()->currentText();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::showMenuAction();
    }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::showMenuAction()) {
            dropDown()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* dropDown() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* dropDownFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QComboBox") || !object || !object->isWidgetType()) return nullptr;
    return new NamedDropDown(static_cast<QWidget*>(object));
}

}  // namespace
#endif

void installDropDownNames() {
#if defined(Q_OS_UNIX)
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&dropDownFactory);
#endif
}

}  // namespace qarn
