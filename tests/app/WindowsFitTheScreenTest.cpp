#include "app/MainWindow.h"
#include "app/ProgramValues.h"
#include "app/Startup.h"
#include "backup/BackupWindow.h"
#include "datastore/SettingsKeys.h"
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
#include "storage/StorageSettingsWindow.h"
#include "support/Seams.h"
#include "support/Seeding.h"
#include "templates/AddTemplateWindow.h"
#include "templates/TemplatePickerWindow.h"
#include "templates/TemplateWindow.h"
#include "ui/EditFormat.h"
#include "ui/Fonts.h"
#include "ui/ScaleWindow.h"
#include "ui/ScreenFit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <functional>
#include <memory>

namespace qarn::test {
namespace {

const QString patientId = QStringLiteral("2024-3-5-9-7-3123456");
// The widest date a date box shows.
const QString widestDate = QStringLiteral("2024年12月28日");

// The controls a user works with carry these prefixes; the frames and splitters around them do not.
bool isControl(const QWidget& widget) {
    static const QStringList prefixes = {QStringLiteral("按钮_"),   QStringLiteral("编辑框_"), QStringLiteral("列表框_"),
                                         QStringLiteral("组合框_"), QStringLiteral("选择框_"), QStringLiteral("树型框_"),
                                         QStringLiteral("标签_")};
    for (const QString& prefix : prefixes) {
        if (widget.objectName().startsWith(prefix)) return true;
    }
    return false;
}

QString text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The room a date or time box leaves its text.
int textRoom(QWidget& box) {
    if (auto* line = qobject_cast<QLineEdit*>(&box)) {
        QStyleOptionFrame option;
        option.initFrom(line);
        option.lineWidth = line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line);
        const QMargins margins = line->textMargins();
        return line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line).width() - 4 - margins.left() -
               margins.right();
    }
    auto& list = static_cast<QComboBox&>(box);
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.editable = list.isEditable();
    option.frame = list.hasFrame();
    option.subControls = QStyle::SC_All;
    return list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list).width();
}

bool isDateOrTimeBox(const QWidget& widget) {
    const QString name = widget.objectName();
    return (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget)) &&
           (name.contains(QStringLiteral("日期")) || name.endsWith(QStringLiteral("小时")) ||
            name.endsWith(QStringLiteral("分钟")));
}

// The scroll area the control lies in, inside the window; none when it lies in none.
QScrollArea* scrolledArea(const QWidget& control, QWidget& window) {
    for (QWidget* parent = control.parentWidget(); parent && parent != &window; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent)) return area;
    }
    return nullptr;
}

// What hides part of the control: each parent up to the window clips it, so a control scrolled or
// pushed out of any of them is cut. Empty when the control shows whole.
QString cutOff(QWidget& control, QWidget& window) {
    const QRect rect(control.mapTo(&window, QPoint(0, 0)), control.size());
    QRect visible = window.rect();
    for (QWidget* parent = control.parentWidget(); parent != &window; parent = parent->parentWidget()) {
        visible &= QRect(parent->mapTo(&window, QPoint(0, 0)), parent->size());
    }
    return visible.contains(rect) ? QString() : QStringLiteral("%1 at %2 cut").arg(control.objectName(), text(rect));
}

// Everything that keeps a user from seeing or reaching a control of the window.
QStringList faultsOf(QWidget& window, const QRect& available) {
    QStringList faults;
    if (!available.contains(window.frameGeometry())) {
        faults << QStringLiteral("window at %1 outside %2").arg(text(window.frameGeometry()), text(available));
    }
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!isControl(*control) || !control->isVisibleTo(&window)) continue;
        QString cut = cutOff(*control, window);
        // Inside a scroll area a control is reached by scrolling: the focus brings it into view, and
        // one that takes no focus lies whole inside what the area scrolls over.
        if (QScrollArea* area = scrolledArea(*control, window); !cut.isEmpty() && area) {
            if (control->focusPolicy() != Qt::NoFocus && control->isEnabled()) {
                control->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                cut = cutOff(*control, window);
                if (!cut.isEmpty()) cut += QStringLiteral(" with the focus");
            } else {
                cut = cutOff(*control, *area->widget());
            }
        }
        if (!cut.isEmpty()) faults << cut;
        if (isDateOrTimeBox(*control)) {
            const QString shown = qobject_cast<QLineEdit*>(control) ? static_cast<QLineEdit*>(control)->text()
                                                                     : static_cast<QComboBox*>(control)->currentText();
            const int needed = control->fontMetrics().horizontalAdvance(shown);
            if (needed > textRoom(*control)) {
                faults << QStringLiteral("%1 cuts \"%2\" (%3 of %4)")
                              .arg(control->objectName(), shown)
                              .arg(textRoom(*control))
                              .arg(needed);
            }
        }
    }
    // A window that scrolls sideways shows every line of its form cut at one side.
    for (QScrollArea* area : window.findChildren<QScrollArea*>()) {
        if (area->widget() && area->widget()->width() > area->viewport()->width())
            faults << QStringLiteral("scrolls sideways (%1 of %2)").arg(area->viewport()->width()).arg(area->widget()->width());
    }
    // A button slid under another one cannot be seen or clicked whole either.
    const QList<QPushButton*> buttons = window.findChildren<QPushButton*>();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        for (qsizetype j = i + 1; j < buttons.size(); ++j) {
            QPushButton* a = buttons[i];
            QPushButton* b = buttons[j];
            if (a->parentWidget() != b->parentWidget() || !a->isVisibleTo(&window) || !b->isVisibleTo(&window))
                continue;
            if (a->geometry().intersects(b->geometry()))
                faults << QStringLiteral("%1 overlaps %2").arg(a->objectName(), b->objectName());
        }
    }
    return faults;
}

// Date boxes show the widest date (with the time where they hold one), time lists their last entry,
// as a user may make them.
void fillWidestTimes(QWidget& window) {
    for (auto* box : window.findChildren<QLineEdit*>()) {
        if (!isDateOrTimeBox(*box)) continue;
        const bool withTime = box->text().contains(QStringLiteral("时"));
        box->setText(withTime ? widestDate + QStringLiteral("23时59分") : widestDate);
    }
    for (auto* list : window.findChildren<QComboBox*>()) {
        if (!isDateOrTimeBox(*list)) continue;
        if (list->count() == 0) {
            list->addItem(list->objectName().contains(QStringLiteral("日期")) ? widestDate + QStringLiteral("23时59分")
                                                                               : QStringLiteral("23"));
        }
        list->setCurrentIndex(list->count() - 1);
    }
}

struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> open;
};

template <typename Window, typename... Args>
std::function<std::unique_ptr<QWidget>()> opener(Args... args) {
    return [=] { return std::unique_ptr<QWidget>(std::make_unique<Window>(program(), args...)); };
}

const std::vector<WindowCase>& windowCases() {
    static const std::vector<WindowCase> cases = {
        {"MainWindow",
         [] {
             auto window = std::make_unique<MainWindow>(program());
             anchorMainWindowControls(*window);
             scaleWindow(*window, 100);
             return std::unique_ptr<QWidget>(std::move(window));
         }},
        {"NewCaseWindow", opener<NewCaseWindow>()},
        {"EditPatientWindow", opener<EditPatientWindow>(patientId)},
        {"AddCaseWindow", opener<AddCaseWindow>(patientId)},
        {"EditCaseWindow", opener<EditCaseWindow>(patientId, 1)},
        {"CaseViewWindow", opener<CaseViewWindow>(patientId)},
        {"CaseQueryWindow", opener<CaseQueryWindow>()},
        {"CaseInfoWindow", opener<CaseInfoWindow>(patientId, 1)},
        {"OverviewWindow", opener<OverviewWindow>()},
        {"DoctorWindow", opener<DoctorWindow>()},
        {"PrintSettingsWindow", opener<PrintSettingsWindow>()},
        {"ClinicInfoWindow",
         [] {
             // The window reads and writes through the settings it is given, which outlive it.
             static std::unique_ptr<Settings> settings;
             settings = std::make_unique<Settings>(program().settings());
             return std::unique_ptr<QWidget>(std::make_unique<ClinicInfoWindow>(*settings));
         }},
        {"DisposalFormWindow", opener<DisposalFormWindow>(patientId)},
        {"PhrasePickerWindow", opener<PhrasePickerWindow>(0)},
        {"PhraseSettingsWindow", opener<PhraseSettingsWindow>()},
        {"AddTemplateWindow", opener<AddTemplateWindow>(0)},
        {"TemplateWindow", opener<TemplateWindow>()},
        {"TemplatePickerWindow", opener<TemplatePickerWindow>()},
        {"BackupWindow", opener<BackupWindow>()},
        {"StorageSettingsWindow",
         [] {
             static std::unique_ptr<Settings> settings;
             settings = std::make_unique<Settings>(program().settings());
             return std::unique_ptr<QWidget>(
                 std::make_unique<StorageSettingsWindow>(*settings, LocalRecordsCopier(), QString()));
         }},
    };
    return cases;
}

class WindowsFitTheScreen : public ::testing::Test {
protected:
    void SetUp() override {
        Patient patient;
        patient.name = QStringLiteral("欧阳晓明");
        patient.medicalRecordId = patientId;
        seedPatient(program().database, patient);
        CaseRecord record;
        record.medicalRecordId = patientId;
        record.doctor = QStringLiteral("张医师");
        record.visitDate = QStringLiteral("2024-12-28 23:59:00");
        seedCase(program().database, record);
        seedDoctor(program().database, QStringLiteral("张医师"));
        // As the program runs: its large font, text boxes in their larger one, the case windows with
        // their print buttons.
        savedFont = QApplication::font();
        setProgramFont(*qApp);
        savedFormat = sharedEditFormat();
        sharedEditFormat().pointSize = 21;
        sharedEditFormat().color = Qt::black;
        program().settings().write(settingkeys::printSection, settingkeys::showPrintButtons, QStringLiteral("1"));
    }
    void TearDown() override {
        setAvailableScreenAreaForTesting(QRect());
        setScreenDpi(96);
        sharedEditFormat() = savedFormat;
        QApplication::setFont(savedFont);
    }

    QFont savedFont;
    EditFormat savedFormat;

    TestProgram testProgram;
};

// Every window, on the small screens of common laptops (less a 40 pixel task bar) at 96 and 144 dpi,
// lies inside the screen with every control whole or within a scroll area's reach, and its date and
// time boxes show their text whole. At 144 dpi the windows are seen twice: scaled by the program itself,
// and as Qt's own high-dpi scaling lays them out, on a screen of logical pixels two thirds as large,
// with every font as large as at 96 dpi on it.
TEST_F(WindowsFitTheScreen, EveryControlIsVisibleOnSmallScreens) {
    struct Screen {
        QSize pixels;
        int dpi;
        bool qtScales;
    };
    const Screen screens[] = {{{1366, 768}, 96, false}, {{1366, 768}, 144, false}, {{1366, 768}, 144, true},
                              {{1280, 720}, 96, false}, {{1280, 720}, 144, false}, {{1280, 720}, 144, true}};
    for (const Screen& screen : screens) {
        const QSize room(screen.pixels.width(), screen.pixels.height() - 40);
        const QRect available(QPoint(0, 0), screen.qtScales ? room * 96 / screen.dpi : room);
        setAvailableScreenAreaForTesting(available);
        setScreenDpi(screen.qtScales ? 96 : screen.dpi);
        for (const WindowCase& c : windowCases()) {
            std::unique_ptr<QWidget> window = c.open();
            fillWidestTimes(*window);
            window->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(faultsOf(*window, available).join(QStringLiteral("; ")).toStdString(), "")
                << c.name << " on " << screen.pixels.width() << "x" << screen.pixels.height() << " at " << screen.dpi
                << " dpi" << (screen.qtScales ? " scaled by Qt" : "");
        }
    }
}

}  // namespace
}  // namespace qarn::test
