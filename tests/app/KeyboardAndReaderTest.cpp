/*
 * Opens the program's windows one after another and checks them as a keyboard user, a screen
 * reader user and a reader with poor eyesight would meet them. The fixture seeds the database
 * before programWindows' openers run, and show() waits until the window is active, because focus
 * and key presses depend on that. The helpers mostly collect their findings as lines of text
 * instead of failing at once, so one failure names the window and lists what is wrong in it.
 */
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
#include "support/WaitFor.h"
#include "templates/AddTemplateWindow.h"
#include "templates/TemplatePickerWindow.h"
#include "templates/TemplateWindow.h"
#include "ui/EditFormat.h"
#include "ui/Fonts.h"
#include "ui/KeyboardAndReader.h"
#include "ui/ScaleWindow.h"
#include "ui/ScreenFit.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <memory>

namespace qarn {
namespace {

// The window is built only when open is called, so a test holds one at a time and the seeded data
// is already there. The name labels failures and also picks out windows in some tests.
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
             auto* doctors = window->findChild<QComboBox*>(QStringLiteral("组合框_诊疗医师"));
             // Without this wait the checks could meet a list that is still empty.
             EXPECT_TRUE(test::waitFor([doctors] { return doctors->count() > 0; }));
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
        // The aids are installed before the test opens its first window.
        installKeyboardAndReaderAids();
        test::seedPatientWithTwoVisits(program().database, QStringLiteral("王医生"));
        program().currentMedicalRecordId = QStringLiteral("P1");
    }

    std::unique_ptr<QWidget> show(const ProgramWindow& entry) {
        std::unique_ptr<QWidget> window = entry.open();
        window->show();
        window->activateWindow();
        // QApplication::focusWidget() gives null while no window of the program is active, and
        // tabStops would then find no stops.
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
        // For such an inner line the parent is the list or spin box itself, which is counted in
        // its own right, so counting the line too would report one control twice.
        return !qobject_cast<QComboBox*>(widget.parentWidget()) && !qobject_cast<QAbstractSpinBox*>(widget.parentWidget());
    }
    return qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget) ||
           qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QCheckBox*>(&widget) || qobject_cast<const QRadioButton*>(&widget) ||
           qobject_cast<const QAbstractItemView*>(&widget);
}

// What a reader says for a caption: without its access letter ("搜索(&s)" is 搜索) and colon.
QString withoutColonAndMarker(QString text) {
    // The bracketed letter has to go first: removing the bare & before it would turn "(&s)" into
    // "(s)", which this pattern no longer matches.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QStringLiteral("：")) || text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text;
}

// Gives an empty text when the widget has no accessible interface, which the callers treat like a
// control without a name.
QString said(QWidget& widget, QAccessible::Text kind = QAccessible::Name) {
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&widget);
    return reader ? reader->text(kind) : QString();
}

// "object: said 'name', label 'text'" for each control a screen reader would name wrongly.
QStringList wronglyNamedControls(QWidget& window) {
    // Maps a control to the caption of the label that has it as buddy. Should two labels share a
    // buddy, the one found later counts.
    QHash<QWidget*, QString> labelled;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy()) labelled.insert(label->buddy(), withoutColonAndMarker(label->text()));
    }
    QStringList wrong;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // findChildren also returns the contents of child windows such as menus and dialogs; these
        // have another window() and are not part of this one.
        if (control->window() != &window || control->focusPolicy() == Qt::NoFocus) continue;
        auto* button = qobject_cast<QAbstractButton*>(control);
        auto* list = qobject_cast<QComboBox*>(control);
        if (!takesInput(*control) && !button) continue;
        QString expected = labelled.value(control);
        // A button carries its own caption, which takes precedence over a label pointing at it.
        if (button) expected = withoutColonAndMarker(button->text());
        const QString name = said(*control);
        // An empty name is wrong in any case. A control with neither label nor button text has
        // nothing to compare with, so it only needs some name.
        if (name.isEmpty() || (!expected.isEmpty() && name != expected)) {
            wrong.append(control->objectName() + QStringLiteral(": said '") + name + QStringLiteral("', label '") +
                         expected + QStringLiteral("'"));
        }
        // A reader meets the line of an editable drop-down list as a control of its own.
        if (list && list->lineEdit() && said(*list->lineEdit()) != name) {
            wrong.append(control->objectName() + QStringLiteral(": its line said '") + said(*list->lineEdit()) +
                         QStringLiteral("'"));
        }
    }
    // The window is named by its title, or named at all when it has none.
    const QString title = window.windowTitle().trimmed();
    if (said(window).isEmpty() || (!title.isEmpty() && said(window) != title)) {
        wrong.append(QStringLiteral("the window: said '") + said(window) + QStringLiteral("', title '") + title +
                     QStringLiteral("'"));
    }
    return wrong;
}

// Controls a reader reports as shown although the controls over them cover them whole.
QStringList coveredButShown(QWidget& window) {
    QStringList wrong;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        QWidget* parent = widget->parentWidget();
        if (widget->window() != &window || !widget->isVisible() || !parent) continue;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        if (!reader || reader->state().invisible) continue;
        // Starts as the whole widget, and the siblings above it are cut away one by one. Two
        // siblings that each cover one half leave nothing, although neither covers it alone.
        // Widget and siblings share a parent, so their geometries are in the same coordinates.
        QRegion uncovered(widget->geometry());
        const QObjectList siblings = parent->children();
        // Qt keeps child widgets in stacking order, the topmost last, so only the siblings after
        // this one can lie over it.
        for (qsizetype above = siblings.indexOf(widget) + 1; above < siblings.size(); ++above) {
            auto* sibling = qobject_cast<QWidget*>(siblings[above]);
            if (sibling && !sibling->isWindow() && sibling->isVisible()) uncovered -= sibling->geometry();
        }
        if (uncovered.isEmpty()) wrong.append(widget->objectName() + QStringLiteral(" '") + said(*widget) + "'");
    }
    return wrong;
}

TEST_F(KeyboardAndReader, AReaderSaysWhatTheScreenShows) {
    for (const ProgramWindow& entry : programWindows()) {
        std::unique_ptr<QWidget> window = show(entry);
        const QStringList wrong = wronglyNamedControls(*window);
        EXPECT_TRUE(wrong.isEmpty()) << entry.name << "\n" << lines(wrong);
        const QStringList covered = coveredButShown(*window);
        EXPECT_TRUE(covered.isEmpty()) << entry.name << " covered but shown:\n" << lines(covered);
    }
}

// Controls in different group boxes have different parents, so their positions can be compared
// only in the coordinates of the window.
QRect placeIn(QWidget& window, const QWidget& control) {
    return QRect(control.mapTo(&window, QPoint(0, 0)), control.size());
}

// The controls Tab visits, from the first stop of the chain round to it again.
QList<QWidget*> tabStops(QWidget& window) {
    QWidget* first = window.nextInFocusChain();
    // The focus chain is a ring that includes the window, so coming back to the window means that
    // no control takes Tab and ends the search.
    while (first != &window && !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus))) {
        first = first->nextInFocusChain();
    }
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops;
    for (int press = 0; press < 200; ++press) {
        QWidget* focused = QApplication::focusWidget();
        // The round is complete when a control comes up again. The limit of 200 presses ends the
        // loop in any case.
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
        // Each stop is compared with all later ones, not just the next, so a step back is found
        // even when stops in other columns lie between.
        for (qsizetype j = i + 1; j < stops.size(); ++j) {
            const QRect earlier = placeIn(window, *stops[i]);
            const QRect later = placeIn(window, *stops[j]);
            // Two controls share a column when their horizontal spans overlap. Spans 0 to 99 and
            // 50 to 149 do; 0 to 99 and 120 to 219 do not, and then their heights are not compared
            // as a column.
            const bool sameColumn = later.left() < earlier.right() && earlier.left() < later.right();
            const bool sameRow = later.top() < earlier.bottom() && earlier.top() < later.bottom();
            // Only a control that lies wholly above or wholly to the left counts as a step back.
            // If the earlier one spans heights 40 to 60 in the same column, a later one ending at
            // 20 is wrong, while one ending at 45 overlaps it and passes.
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
            // Disabled and hidden buttons cannot be reached with Tab and are left out.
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

TEST_F(KeyboardAndReader, TabIntoAListWithRowsSelectsItsCurrentRow) {
    for (const ProgramWindow& entry : programWindows()) {
        std::unique_ptr<QWidget> window = show(entry);
        QList<QAbstractItemView*> lists;
        for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) {
            if (list->window() != window.get() || !list->isVisible() || !list->selectionModel() ||
                list->model()->rowCount(list->rootIndex()) == 0) {
                continue;
            }
            // Clears the current row as well as the selection, so whatever is found after the
            // round of Tab was set by the focus arriving. The lists are prepared before tabStops
            // for the same reason.
            list->selectionModel()->clear();
            lists.append(list);
        }
        const QList<QWidget*> stops = tabStops(*window);
        for (QAbstractItemView* list : lists) {
            // A list that Tab does not visit never receives the focus this way, so nothing is
            // expected of it.
            if (!stops.contains(list)) continue;
            const QModelIndex current = list->currentIndex();
            EXPECT_TRUE(current.isValid() && current.row() == 0 && list->selectionModel()->isSelected(current))
                << entry.name << " " << list->objectName().toStdString();
        }
    }
}

// The forms are filled field by field with Enter; a typed entry stays what was typed.
TEST_F(KeyboardAndReader, EnterInTheDropDownListsOfAFormMovesOn) {
    const QStringList forms{"NewCaseWindow", "AddCaseWindow", "EditCaseWindow", "DisposalFormWindow"};
    for (const ProgramWindow& entry : programWindows()) {
        if (!forms.contains(QLatin1String(entry.name))) continue;
        std::unique_ptr<QWidget> window = show(entry);
        const QList<QWidget*> stops = tabStops(*window);
        for (qsizetype i = 0; i < stops.size(); ++i) {
            auto* list = qobject_cast<QComboBox*>(stops[i]);
            if (!list) continue;
            list->setFocus(Qt::TabFocusReason);
            // By default, an editable QComboBox adds the typed text to its entries on Enter, so
            // the count is taken beforehand and must be the same afterwards.
            const int entries = list->count();
            if (list->isEditable()) list->setEditText(QStringLiteral("新写的"));
            const QString text = list->currentText();
            QTest::keyClick(list, Qt::Key_Return);
            // The remainder leads from the last stop back to the first: with 5 stops, the one at
            // index 4 is followed by (4 + 1) % 5 = 0.
            EXPECT_EQ(QApplication::focusWidget(), stops[(i + 1) % stops.size()])
                << entry.name << " " << list->objectName().toStdString();
            EXPECT_EQ(list->count(), entries) << entry.name << " " << list->objectName().toStdString();
            EXPECT_EQ(list->currentText(), text) << entry.name << " " << list->objectName().toStdString();
        }
    }
}

// Alt and the underlined letter press the button, even where a menu underlines the same letter.
TEST_F(KeyboardAndReader, AltAndTheUnderlinedLetterPressTheButton) {
    for (const ProgramWindow& entry : programWindows()) {
        std::unique_ptr<QWidget> window = show(entry);
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            // Empty for a text without an & letter, so buttons that have none are skipped;
            // otherwise it is Alt with that letter.
            const QKeySequence letter = QKeySequence::mnemonic(button->text());
            if (letter.isEmpty() || button->window() != window.get() || !button->isVisible()) continue;
            // Only the press matters here, not what the button then does.
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            QSignalSpy clicks(button, &QAbstractButton::clicked);
            // The key goes to the window and not to the button, so it has to find the button as a
            // shortcut.
            QTest::keyClick(window.get(), letter[0].key(), letter[0].keyboardModifiers());
            // A button pressed through its shortcut may send clicked only after keyClick has
            // returned, so the count is waited for.
            EXPECT_TRUE(test::waitFor([&clicks] { return clicks.count() == 1; }, 2000))
                << entry.name << " " << button->text().toStdString();
        }
    }
}

// With Alt and a letter taken by the buttons, F10 still reaches the menus.
TEST_F(KeyboardAndReader, F10OpensTheFirstMenu) {
    // Relies on the main window being the first entry of programWindows.
    std::unique_ptr<QWidget> window = show(programWindows().front());
    auto* view = window->findChild<QMenu*>(QStringLiteral("查看"));
    ASSERT_NE(view, nullptr);
    QTest::keyClick(window.get(), Qt::Key_F10);
    EXPECT_TRUE(test::waitFor([view] { return view->isVisible(); }));
    // An open menu is a popup that takes the keyboard and mouse, so it is closed before the window
    // goes away.
    view->hide();
}

// The size a text is drawn at, in points at the screen's resolution.
qreal pointsOf(const QFont& font, const QWidget& widget) {
    // A font whose size was set in pixels has a point size of -1 and is converted: at 96 dots per
    // inch, 20 pixels are 20 * 72 / 96 = 15 points, and 18 pixels are 13.5, which smallTexts
    // reports.
    if (font.pointSizeF() > 0) return font.pointSizeF();
    return font.pixelSize() * 72.0 / widget.logicalDpiY();
}

// "object: 12.0 pt" for every text of the window drawn under 14 points: its labels, buttons and boxes,
// its lists' cells and headers, and the drop-down part of its lists.
QStringList smallTexts(QWidget& window) {
    constexpr qreal least = 14;
    QStringList small;
    const auto check = [&small](const QWidget& widget, const QFont& font, const QString& part) {
        const qreal points = pointsOf(font, widget);
        if (points < least) small.append(widget.objectName() + part + QStringLiteral(": %1 pt").arg(points));
    };
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window || !widget->isVisible()) continue;
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
            qobject_cast<QLineEdit*>(widget) || qobject_cast<QHeaderView*>(widget)) {
            check(*widget, widget->font(), QString());
        } else if (auto* text = qobject_cast<QTextEdit*>(widget)) {
            // Text in a QTextEdit can have a format that differs from the widget's own font, so
            // the font at the cursor is measured.
            check(*text, text->currentFont(), QString());
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            check(*list, list->font(), QString());
            // The drop-down is a view with its own font, which can differ from that of the closed
            // list.
            check(*list, list->view()->font(), QStringLiteral(" (drop-down)"));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            check(*view, view->font(), QString());
            // A row may carry a font of its own.
            const QModelIndex first = view->model() ? view->model()->index(0, 0, view->rootIndex()) : QModelIndex();
            // Only the first cell is asked. An empty list gives an invalid index, whose data is an
            // invalid QVariant, so nothing is checked then.
            const QVariant rowFont = first.data(Qt::FontRole);
            if (rowFont.isValid()) check(*view, rowFont.value<QFont>(), QStringLiteral(" (row)"));
        }
    }
    // Menus are windows of their own, which the loop above leaves out, and they are checked even
    // while closed.
    for (QMenu* menu : window.findChildren<QMenu*>()) check(*menu, menu->font(), QStringLiteral(" (menu)"));
    return small;
}

// The room a one-line box leaves its text.
int textRoom(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
    const QMargins margins = box.textMargins();
    // From the style's contents width come off a fixed 4 and the text margins: a width of 200 with
    // margins of 3 on both sides leaves 200 - 4 - 6 = 190.
    return box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box).width() - 4 - margins.left() -
           margins.right();
}

// Doctors with poor eyesight read every window, on a common laptop's screen, in the program's own fonts:
// no text under 14 points, and an identity number of 18 digits whole in its box.
TEST_F(KeyboardAndReader, EveryTextIsLargeEnoughToRead) {
    // The font and the edit format are shared by the whole program, so both are kept here and put
    // back at the end; otherwise later tests would run with the large sizes.
    const QFont savedFont = QApplication::font();
    const EditFormat savedFormat = sharedEditFormat();
    // Fonts, screen area and resolution are set before the first window opens, so that the windows
    // are built with them.
    setProgramFont(*qApp);
    sharedEditFormat().pointSize = 21;
    setAvailableScreenAreaForTesting(QRect(0, 0, 1366, 728));
    setScreenDpi(96);
    for (const ProgramWindow& entry : programWindows()) {
        std::unique_ptr<QWidget> window = show(entry);
        const QStringList small = smallTexts(*window);
        EXPECT_TRUE(small.isEmpty()) << entry.name << "\n" << lines(small);
        for (QLineEdit* idBox : window->findChildren<QLineEdit*>(QStringLiteral("编辑框_身份证号"))) {
            idBox->setText(QStringLiteral("110101199003071234"));
            // Measured with the box's own font, since the same 18 digits grow wider as the font
            // grows.
            EXPECT_LE(idBox->fontMetrics().horizontalAdvance(idBox->text()), textRoom(*idBox)) << entry.name;
        }
    }
    setAvailableScreenAreaForTesting(QRect());
    sharedEditFormat() = savedFormat;
    QApplication::setFont(savedFont);
}

TEST_F(KeyboardAndReader, EscapeDoesWhatTheCancelOrCloseButtonDoes) {
    for (const ProgramWindow& entry : programWindows()) {
        std::unique_ptr<QWidget> window = show(entry);
        auto* dialog = qobject_cast<QDialog*>(window.get());
        QAbstractButton* cancel = cancelButtonOf(*window);
        // Windows that are not dialogs, or that have no button to cancel or close, are not covered
        // by this rule.
        if (!dialog || !cancel) continue;
        // Set again for each window, because cancelling AddCaseWindow empties it and the windows
        // after it would otherwise open their round without a patient.
        program().currentMedicalRecordId = QStringLiteral("P1");
        QSignalSpy clicks(cancel, &QAbstractButton::clicked);
        QWidget* focused = QApplication::focusWidget();
        // Escape goes to the control that has the focus, as a real key press would, so a control
        // that swallowed it would make the test fail.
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
