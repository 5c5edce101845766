#include "app/MainWindow.h"
#include "app/WindowSet.h"
#include "app/ProgramValues.h"
#include "support/Seams.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <memory>
#include <vector>

namespace qarn {
namespace {

// Writes down, in order, which watched windows were hidden and shown.
class VisibilityLog : public QObject {
public:
    void watch(QWidget* window) { window->installEventFilter(this); }
    QStringList hidden;
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Minimizing and restoring bring the platform's own hide and show events: not ours.
        if (event->spontaneous()) return false;
        if (event->type() == QEvent::Hide) hidden << watched->objectName();
        if (event->type() == QEvent::Show) shown << watched->objectName();
        return false;
    }
};

class TrayWindowSetTest : public ::testing::Test {
protected:
    void SetUp() override { window.show(); }

    QDialog* openWindow(const char* name, Qt::WindowModality modality = Qt::NonModal) {
        auto& dialog = dialogs.emplace_back(std::make_unique<QDialog>());
        dialog->setObjectName(QString::fromUtf8(name));
        dialog->setWindowModality(modality);
        dialog->show();
        return dialog.get();
    }

    test::TestProgram testProgram;
    MainWindow window{program()};
    std::vector<std::unique_ptr<QDialog>> dialogs;
};

TEST_F(TrayWindowSetTest, HidesAndShowsTheOpenWindowsOfTheSetInItsOrder) {
    // Opened in another order than the set's, so that the set's order has to come from the set.
    for (const char* name : {"ClinicInfoWindow", "CaseViewWindow", "BackupWindow", "EditCaseWindow"}) openWindow(name);
    VisibilityLog log;
    log.watch(&window);
    for (const auto& dialog : dialogs) log.watch(dialog.get());

    hidePrograms();
    const QString setOrder = QStringLiteral("MainWindow EditCaseWindow CaseViewWindow BackupWindow ClinicInfoWindow");
    EXPECT_EQ(log.hidden.join(' ').toStdString(), setOrder.toStdString());
    EXPECT_FALSE(window.isMinimized());
    for (const auto& dialog : dialogs) EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();

    showPrograms();
    EXPECT_EQ(log.shown.join(' ').toStdString(), setOrder.toStdString());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(window.isMaximized());
    for (const auto& dialog : dialogs) EXPECT_TRUE(dialog->isVisible()) << dialog->objectName().toStdString();
}

TEST_F(TrayWindowSetTest, WindowsOutsideTheSetKeepTheirState) {
    QDialog* disposal = openWindow("DisposalFormWindow");
    QDialog* phraseSettings = openWindow("PhraseSettingsWindow");
    phraseSettings->hide();

    hidePrograms();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(disposal->isVisible());

    showPrograms();
    EXPECT_TRUE(disposal->isVisible());
    EXPECT_FALSE(phraseSettings->isVisible());
}

TEST_F(TrayWindowSetTest, AWindowOfTheSetThatIsNotOpenStaysClosed) {
    // Closed, but its object not yet gone: it must not come back.
    QDialog* closed = openWindow("DoctorWindow");
    closed->reject();
    QDialog* open = openWindow("OverviewWindow");

    hidePrograms();
    showPrograms();
    EXPECT_FALSE(closed->isVisible());
    EXPECT_TRUE(open->isVisible());
}

TEST_F(TrayWindowSetTest, AModalWindowStaysOpenWhileHiddenAndComesBack) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("NewCaseWindow"));
    bool hiddenDuringRun = false;
    bool shownAgain = false;
    QTimer::singleShot(0, &dialog, [&] { hidePrograms(); });
    // Later turns of the event loop: the window must still be running, only hidden.
    QTimer::singleShot(50, &dialog, [&] {
        hiddenDuringRun = !dialog.isVisible() && !window.isVisible();
        showPrograms();
    });
    QTimer::singleShot(100, &dialog, [&] {
        shownAgain = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
        dialog.accept();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(hiddenDuringRun);
    EXPECT_TRUE(shownAgain);
}

TEST_F(TrayWindowSetTest, NestedModalWindowsComeBackWithTheInnerOneOnTop) {
    // The picker comes before the new-case window in the set; opened from it, it must keep the input.
    openWindow("NewCaseWindow", Qt::ApplicationModal);
    QDialog* picker = openWindow("PhrasePickerWindow", Qt::ApplicationModal);
    ASSERT_EQ(QApplication::activeModalWidget(), picker);

    hidePrograms();
    showPrograms();
    EXPECT_EQ(QApplication::activeModalWidget(), picker);
    for (const auto& dialog : dialogs) EXPECT_TRUE(dialog->isVisible()) << dialog->objectName().toStdString();
}

}  // namespace
}  // namespace qarn
