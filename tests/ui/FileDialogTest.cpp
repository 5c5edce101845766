/*
 * Opens the program's file dialog on a pretended screen area, reads its geometry from inside the
 * modal loop and cancels it, then checks the size against the area.
 */
#include "ui/FileDialog.h"
#include "ui/ScreenFit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

namespace qarn {
namespace {

// The geometry the dialog opened with on a screen of that area; the dialog is cancelled at once.
QRect openedGeometry(const QRect& area) {
    setAvailableScreenAreaForTesting(area);
    QRect opened;
    // Queued before askForFile because that call returns only after the dialog closes; the timer
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&opened] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        opened = dialog->geometry();
        dialog->reject();
    });
    const std::optional<QString> chosen = askForFile({.title = QStringLiteral("请选择备份文件")});
    setAvailableScreenAreaForTesting({});
    EXPECT_FALSE(chosen.has_value());
    return opened;
}

TEST(FileDialog, OpensLargeWithinTheScreen) {
    const QRect large = openedGeometry(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(large.size(), QSize(1200, 700));
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(large));

    // The width of 1200 fits into 1280 and is checked exactly. The height is left open, since 700
    // nearly fills the 720 available, and only has to stay inside.
    const QRect small(0, 0, 1280, 720);
    const QRect fitted = openedGeometry(small);
    EXPECT_EQ(fitted.width(), 1200);
    EXPECT_TRUE(small.contains(fitted)) << fitted.y() << " " << fitted.height();
}

}  // namespace
}  // namespace qarn
