/*
 * Drives the print preview that the library's exports open, and checks its buttons, page display,
 * PDF export, print dialog and the output without a window. An export call blocks while its
 * preview is open, so the tests act from timers that fire inside the window's event loop.
 * callWithPreview starts such a timer, makes the call and runs the test's actions on the preview;
 * answerNext does the same for a dialog opened from within it. An answer therefore has to be set
 * up before the click that opens its dialog.
 */
#include "PdfForms.h"
#include "Quorvane.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace quorvane::test {
namespace {

// Visibility is checked as well as the name, so a preview that is closed but not yet deleted does
// not count.
QDialog* visiblePreview() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("PrintPreviewWindow") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

// Makes the call; if it opens the preview, `act` runs on it while the call waits, and the preview
// is closed afterwards should `act` have left it open. Returns whether the preview was shown.
bool callWithPreview(const std::function<void()>& call, const std::function<void(QDialog&)>& act) {
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    // Capturing by reference is enough here, because the timer is destroyed before callWithPreview
    // returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QDialog* preview = visiblePreview();
        if (!preview) return;
        // Stopped before act runs: act may open further dialogs, whose event loops would otherwise
        // fire this timer again and start act a second time.
        poll.stop();
        shown = true;
        act(*preview);
        // Closing the preview lets the waiting call return, even when act has left early or never
        // closed it.
        if (preview->isVisible()) preview->reject();
    });
    // Started before the call, since nothing after the call runs until the preview is closed. If
    // no preview opens, the call returns by itself and shown stays false.
    poll.start();
    call();
    return shown;
}

// Answers the next modal dialog of type T named `name` once it is shown.
template <typename T>
void answerNext(const QString& name, std::function<void(T&)> answer) {
    // Created on the heap because answerNext returns before the dialog exists; the timer goes on
    // polling and disposes of itself once it has answered.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // Captures name and answer by value, since both parameters are gone by the time the timer
    // fires.
    QObject::connect(poll, &QTimer::timeout, [poll, name, answer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            T* dialog = qobject_cast<T*>(widget);
            // Type, visibility and name must all match; otherwise the next tick, 10 ms later,
            // looks again.
            if (!dialog || !dialog->isVisible() || dialog->objectName() != name) continue;
            poll->stop();
            // Deletion is deferred because this code runs inside the timer's own signal.
            poll->deleteLater();
            answer(*dialog);
            return;
        }
    });
    poll->start();
}

QToolButton* button(QDialog& preview, const char* name) {
    return preview.findChild<QToolButton*>(QString::fromUtf8(name));
}

// Writes the same texts to a PDF first, and takes that file's page count as the one the preview
// must show. The 150 added lines make the report run over more than one page.
TEST(PreviewDialogTest, ShowsThePagesWithLargeButtonsAndClosingEndsTheCall) {
    ReportTexts texts = sampleReport();
    for (int line = 0; line < 150; ++line) texts[10] += "\r\n腰部酸痛，久坐后加重，活动后稍缓解";
    QTemporaryDir folder;
    const int pages = pdfPages(writeReport(texts, folder));
    // Also stops the test when the count could not be read, as pdfPages then gives -1.
    ASSERT_GE(pages, 2);

    const bool shown = callWithPreview([&] { callPrintReport(texts); }, [&](QDialog& preview) {
        for (const char* name : {"按钮_打印", "按钮_导出PDF", "按钮_放大", "按钮_缩小", "按钮_适合宽度", "按钮_关闭"}) {
            QToolButton* control = button(preview, name);
            // A failed ASSERT leaves only this lambda; callWithPreview then closes the preview and
            // the test goes on after the call.
            ASSERT_NE(control, nullptr) << name;
            // The accessible name is the part after the underscore: "按钮_放大" must be announced as
            // "放大".
            EXPECT_EQ(control->accessibleName(), QString::fromUtf8(name).section(u'_', 1)) << name;
            EXPECT_GE(control->font().pointSize(), 16) << name;
            // Shown on the tool bar itself, not behind its overflow arrow, on the small test screen too.
            EXPECT_TRUE(control->isVisible()) << name;
        }
        auto* pagesView = preview.findChild<QPrintPreviewWidget*>(QStringLiteral("预览框_打印预览"));
        ASSERT_NE(pagesView, nullptr);
        EXPECT_EQ(pagesView->pageCount(), pages);
        EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("标签_页码"))->text(),
                  QStringLiteral("第 1 页 / 共 %1 页").arg(pages));

        // The factor on opening is the reference for the zoom steps below.
        const qreal fitted = pagesView->zoomFactor();
        button(preview, "按钮_放大")->click();
        EXPECT_GT(pagesView->zoomFactor(), fitted);
        // Two steps out follow one step in: the first takes back the enlargement, the second must
        // go below the factor on opening.
        button(preview, "按钮_缩小")->click();
        button(preview, "按钮_缩小")->click();
        EXPECT_LT(pagesView->zoomFactor(), fitted);
        button(preview, "按钮_适合宽度")->click();
        // The mode is compared rather than the factor, which depends on the width of the window.
        EXPECT_EQ(pagesView->zoomMode(), QPrintPreviewWidget::FitToWidth);

        button(preview, "按钮_关闭")->click();
        EXPECT_FALSE(preview.isVisible());
    });
    EXPECT_TRUE(shown);
    // No preview may remain visible once the call has returned.
    EXPECT_EQ(visiblePreview(), nullptr);
}

TEST(PreviewDialogTest, EnterOnAFocusedButtonPressesIt) {
    // The handlers of all six buttons are cut off, the close button's too, so it is
    // callWithPreview that closes the window at the end.
    const bool shown = callWithPreview([] { callPrintReport(sampleReport()); }, [&](QDialog& preview) {
        for (const char* name : {"按钮_打印", "按钮_导出PDF", "按钮_放大", "按钮_缩小", "按钮_适合宽度", "按钮_关闭"}) {
            QToolButton* control = button(preview, name);
            // Only the press matters here, not the dialogs it would open.
            QObject::disconnect(control, &QToolButton::clicked, nullptr, nullptr);
            // Created after the disconnect, which removes every connection of the signal and would
            // cut off the spy as well.
            QSignalSpy clicks(control, &QToolButton::clicked);
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClick(control, Qt::Key_Return);
            // Return and the keypad's Enter are different keys in Qt, so both are sent and two
            // clicks are expected.
            QTest::keyClick(control, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(clicks.count(), 2) << name;
        }
    });
    EXPECT_TRUE(shown);
}

TEST(PreviewDialogTest, ExportProposesNameKindAndDateInTheDocumentsFolderAndWritesThePdf) {
    ReportTexts texts = sampleReport();
    texts[1] = "张/三";  // a slash cannot stand in a file name
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("导出.pdf"));
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a usable documents folder, the proposal is expected in the home folder.
    if (documents.isEmpty() || !QFileInfo(documents).isDir()) documents = QDir::homePath();
    QString proposed;

    callWithPreview([&] { callPrintReport(texts); }, [&](QDialog& preview) {
        answerNext<QFileDialog>(QStringLiteral("通用对话框_导出PDF"), [&](QFileDialog& dialog) {
            // Read before the target is selected, as that replaces the proposal; value(0) gives an
            // empty string if nothing is selected.
            proposed = dialog.selectedFiles().value(0);
            dialog.selectFile(target);
            // Called by name because accept is protected in QFileDialog.
            QMetaObject::invokeMethod(&dialog, "accept");  // as the Save button does
        });
        button(preview, "按钮_导出PDF")->click();
    });

    // The slash is dropped, not replaced: on 5 March 2024 the name would be
    // 张三_病例报告单_2024-03-05.pdf.
    const QString expectedName =
        QStringLiteral("张三_病例报告单_%1.pdf").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(QDir::cleanPath(proposed), QDir::cleanPath(QDir(documents).filePath(expectedName)));
    // Only the file name loses the slash; the text inside the PDF keeps it.
    EXPECT_TRUE(pdfText(target).contains(QStringLiteral("张/三")));
}

TEST(PreviewDialogTest, PrintOpensThePrintDialogAndCancellingPrintsNothing) {
    bool asked = false;
    const bool shown = callWithPreview([] { callPrintTreatmentReport(sampleDisposal()); }, [&](QDialog& preview) {
        // Set up before the click, so the dialog is rejected from its own event loop; asked
        // records that it really appeared.
        answerNext<QPrintDialog>(QStringLiteral("通用对话框_打印"), [&](QPrintDialog& dialog) {
            asked = true;
            dialog.reject();
        });
        button(preview, "按钮_打印")->click();
        // Cancelling the print dialog must return to the preview and not close it.
        EXPECT_TRUE(preview.isVisible());
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(asked);
}

// The window-free output serves the next call only; an empty path cancels it.
TEST(PreviewDialogTest, PdfOutputServesOneCallOnly) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("报告.pdf"));
    QuorvaneSetPdfOutput(file.toUtf8().constData());
    // With a path set, the call writes the file and opens no window.
    EXPECT_FALSE(callWithPreview([] { callPrintReport(sampleReport()); }, [](QDialog&) {}));
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    // No new path was set, so the same call opens the preview again.
    EXPECT_TRUE(callWithPreview([] { callPrintReport(sampleReport()); }, [](QDialog&) {}));

    const QString cancelled = folder.filePath(QStringLiteral("取消.pdf"));
    QuorvaneSetPdfOutput(cancelled.toUtf8().constData());
    // Withdraws the path before any call has used it, so the next call shows its preview and the
    // file is never created.
    QuorvaneSetPdfOutput("");
    EXPECT_TRUE(callWithPreview([] { callPrintTreatmentReport(sampleDisposal()); }, [](QDialog&) {}));
    EXPECT_FALSE(QFileInfo::exists(cancelled));

    // A file that cannot be written: no file, and no window in its place.
    const QString unwritable = folder.filePath(QStringLiteral("没有的文件夹/报告.pdf"));
    QuorvaneSetPdfOutput(unwritable.toUtf8().constData());
    // The folder in the path does not exist, so writing fails, yet the call still opens no
    // preview.
    EXPECT_FALSE(callWithPreview([] { callPrintReport(sampleReport()); }, [](QDialog&) {}));
    EXPECT_FALSE(QFileInfo::exists(unwritable));
}

}  // namespace
}  // namespace quorvane::test
