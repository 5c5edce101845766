#include "app/MainWindow.h"
#include "app/ProgramValues.h"
#include "backup/BackupWindow.h"
#include "cases/AddCaseWindow.h"
#include "cases/CaseInfoWindow.h"
#include "cases/CaseQueryWindow.h"
#include "cases/CaseViewWindow.h"
#include "cases/EditCaseWindow.h"
#include "cases/OverviewWindow.h"
#include "doctors/DoctorWindow.h"
#include "patients/EditPatientWindow.h"
#include "patients/NewCaseWindow.h"
#include "phrases/PhrasePickerWindow.h"
#include "phrases/PhraseSettingsWindow.h"
#include "printing/ClinicInfoWindow.h"
#include "printing/DisposalFormWindow.h"
#include "printing/PrintSettingsWindow.h"
#include "support/Seams.h"
#include "support/Seeding.h"
#include "templates/AddTemplateWindow.h"
#include "templates/TemplatePickerWindow.h"
#include "templates/TemplateWindow.h"
#include "ui/KeyboardAndReader.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <memory>

namespace qarn {
namespace {

struct ProgramWindow {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> open;
};

// Every window of the program, opened on a patient with two cases, a doctor and a template.
std::vector<ProgramWindow> programWindows() {
    const QString patient = QStringLiteral("P1");
    return {
        {"MainWindow", [] { return std::make_unique<MainWindow>(program()); }},
        {"NewCaseWindow",
         [] {
             auto window = std::make_unique<NewCaseWindow>(program());
             // Its lists and visit time are filled shortly after it opens.
             QTest::qWait(350);
             return window;
         }},
        {"AddCaseWindow", [=] { return std::make_unique<AddCaseWindow>(program(), patient); }},
        {"EditCaseWindow", [=] { return std::make_unique<EditCaseWindow>(program(), patient, 1); }},
        {"EditPatientWindow", [=] { return std::make_unique<EditPatientWindow>(program(), patient); }},
        {"CaseViewWindow", [=] { return std::make_unique<CaseViewWindow>(program(), patient); }},
        {"CaseQueryWindow", [] { return std::make_unique<CaseQueryWindow>(program()); }},
        {"CaseInfoWindow", [=] { return std::make_unique<CaseInfoWindow>(program(), patient, 1); }},
        {"OverviewWindow", [] { return std::make_unique<OverviewWindow>(program()); }},
        {"DoctorWindow", [] { return std::make_unique<DoctorWindow>(program()); }},
        {"ClinicInfoWindow", [] { return std::make_unique<ClinicInfoWindow>(program().settings()); }},
        {"PrintSettingsWindow", [] { return std::make_unique<PrintSettingsWindow>(program()); }},
        {"DisposalFormWindow", [=] { return std::make_unique<DisposalFormWindow>(program(), patient); }},
        {"PhrasePickerWindow", [] { return std::make_unique<PhrasePickerWindow>(program(), 3); }},
        {"PhraseSettingsWindow", [] { return std::make_unique<PhraseSettingsWindow>(program()); }},
        {"AddTemplateWindow", [] { return std::make_unique<AddTemplateWindow>(program(), 0); }},
        {"TemplateWindow", [] { return std::make_unique<TemplateWindow>(program()); }},
        {"TemplatePickerWindow", [] { return std::make_unique<TemplatePickerWindow>(program()); }},
        {"BackupWindow", [] { return std::make_unique<BackupWindow>(program()); }},
    };
}

class KeyboardAndReader : public ::testing::Test {
protected:
    void SetUp() override {
        installKeyboardAndReaderAids();
        test::seedPatientWithTwoVisits(program().database, QStringLiteral("王医生"));
        program().currentMedicalRecordId = QStringLiteral("P1");
    }

    std::unique_ptr<QWidget> show(const ProgramWindow& entry) {
        std::unique_ptr<QWidget> window = entry.open();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get())) << entry.name;
        return window;
    }

    test::TestProgram run;
};

// One line per entry, readable in a failure.
std::string lines(const QStringList& list) {
    return list.join(QLatin1Char('\n')).toStdString();
}

bool takesInput(const QWidget& widget) {
    // The line inside a drop-down list or a spin box is part of it.
    if (qobject_cast<const QLineEdit*>(&widget)) {
        return !qobject_cast<QComboBox*>(widget.parentWidget()) && !qobject_cast<QAbstractSpinBox*>(widget.parentWidget());
    }
    return qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget) ||
           qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QCheckBox*>(&widget) || qobject_cast<const QRadioButton*>(&widget) ||
           qobject_cast<const QAbstractItemView*>(&widget);
}

QString withoutColonAndMarker(QString text) {
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QStringLiteral("：")) || text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text;
}

// "object: said 'name', label 'text'" for each control a screen reader would name wrongly.
QStringList wronglyNamedControls(QWidget& window) {
    QHash<QWidget*, QString> labelled;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy()) labelled.insert(label->buddy(), withoutColonAndMarker(label->text()));
    }
    QStringList wrong;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->window() != &window || !takesInput(*control) || control->focusPolicy() == Qt::NoFocus) continue;
        QString expected = labelled.value(control);
        if (auto* button = qobject_cast<QAbstractButton*>(control)) expected = withoutColonAndMarker(button->text());
        const QString said = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
        if (said.isEmpty() || (!expected.isEmpty() && said != expected)) {
            wrong.append(control->objectName() + QStringLiteral(": said '") + said + QStringLiteral("', label '") +
                         expected + QStringLiteral("'"));
        }
    }
    return wrong;
}

TEST_F(KeyboardAndReader, EveryControlThatTakesInputIsNamedAfterItsLabel) {
    for (const ProgramWindow& entry : programWindows()) {
        std::unique_ptr<QWidget> window = show(entry);
        const QStringList wrong = wronglyNamedControls(*window);
        EXPECT_TRUE(wrong.isEmpty()) << entry.name << "\n" << lines(wrong);
    }
}

QRect placeIn(QWidget& window, const QWidget& control) {
    return QRect(control.mapTo(&window, QPoint(0, 0)), control.size());
}

// The controls Tab visits, from the first stop of the chain round to it again.
QList<QWidget*> tabStops(QWidget& window) {
    QWidget* first = window.nextInFocusChain();
    while (first != &window && !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus))) {
        first = first->nextInFocusChain();
    }
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops;
    for (int press = 0; press < 200; ++press) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || stops.contains(focused)) break;
        stops.append(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return stops;
}

// Tab never goes back up within a column or back to the left within a row.
QStringList stepsAgainstReading(QWidget& window, const QList<QWidget*>& stops) {
    QStringList wrong;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        for (qsizetype j = i + 1; j < stops.size(); ++j) {
            const QRect earlier = placeIn(window, *stops[i]);
            const QRect later = placeIn(window, *stops[j]);
            const bool sameColumn = later.left() < earlier.right() && earlier.left() < later.right();
            const bool sameRow = later.top() < earlier.bottom() && earlier.top() < later.bottom();
            if ((sameColumn && later.bottom() < earlier.top()) || (sameRow && later.right() < earlier.left())) {
                wrong.append(stops[i]->objectName() + QStringLiteral(" before ") + stops[j]->objectName());
            }
        }
    }
    return wrong;
}

TEST_F(KeyboardAndReader, TabVisitsEveryButtonInTheOrderTheControlsAreSeen) {
    for (const ProgramWindow& entry : programWindows()) {
        std::unique_ptr<QWidget> window = show(entry);
        const QList<QWidget*> stops = tabStops(*window);
        QStringList missed;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->window() == window.get() && button->isVisible() && button->isEnabled() &&
                !stops.contains(button)) {
                missed.append(button->objectName() + QLatin1Char(' ') + button->text());
            }
        }
        EXPECT_TRUE(missed.isEmpty()) << entry.name << "\n" << lines(missed);
        const QStringList againstReading = stepsAgainstReading(*window, stops);
        EXPECT_TRUE(againstReading.isEmpty()) << entry.name << "\n" << lines(againstReading);
    }
}

TEST_F(KeyboardAndReader, EscapeDoesWhatTheCancelOrCloseButtonDoes) {
    for (const ProgramWindow& entry : programWindows()) {
        std::unique_ptr<QWidget> window = show(entry);
        auto* dialog = qobject_cast<QDialog*>(window.get());
        QAbstractButton* cancel = cancelButtonOf(*window);
        if (!dialog || !cancel) continue;
        program().currentMedicalRecordId = QStringLiteral("P1");
        QSignalSpy clicks(cancel, &QAbstractButton::clicked);
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window.get(), Qt::Key_Escape);
        EXPECT_EQ(clicks.count(), 1) << entry.name;
        EXPECT_FALSE(window->isVisible()) << entry.name;
        // The added case's cancel also forgets the patient it was opened on.
        if (QLatin1String(entry.name) == QLatin1String("AddCaseWindow")) {
            EXPECT_TRUE(program().currentMedicalRecordId.isEmpty());
        }
    }
}

}  // namespace
}  // namespace qarn
