/*
 * Shows a report in a modal preview window from which it can be printed, saved as a PDF or zoomed.
 * The constructor prepares one printer object and gives it to the preview widget, which asks for
 * its pages through paintRequested; paintReport then draws the layout. Printing goes through the
 * same widget and printer, so settings chosen for one print stay unless they are reset. The PDF is
 * written straight from the layout and does not depend on them. The tool bar is fitted last, when
 * the buttons, the page label and the window's size are known.
 */
#include "PreviewDialog.h"

#include "ReportLayout.h"
#include "ReportOutput.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvane {

namespace {

constexpr int buttonPointSize = 18;
// Zooming in multiplies by this and zooming out divides by it, so one step each way returns to the
// same size; two steps in give 1.5625.
constexpr double zoomStep = 1.25;

// Enter or Return with no Shift, Ctrl or Alt held clicks the focused button, as on every button of
// the program; a tool button would only take Space.
class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning false lets the event go on to the button as usual, while true ends it here, so a
    // handled Enter does not reach the dialog as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // The keypad modifier is deliberately not among these, since the Enter key of the number
        // pad carries it.
        if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled()) return false;
        // A held key clicks once: its repeats are swallowed without a click, so they cannot open
        // the print or file dialog again.
        if (!key->isAutoRepeat()) button->click();
        return true;
    }
};

}  // namespace

PreviewDialog::PreviewDialog(const ReportLayout& layout, QWidget* parent)
    : QDialog(parent), layout_(layout), printer_(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("PrintPreviewWindow"));
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(layout.kindName()));
    setAccessibleName(windowTitle());
    setWindowModality(Qt::ApplicationModal);

    // The margins are zero and the full page is used, so painting starts at the corner of the
    // paper and not at the printable area. This has to be set before the preview widget lays out
    // its pages.
    printer_.setPageLayout(QPageLayout(layout.pageSize(), QPageLayout::Portrait, QMarginsF()));
    printer_.setFullPage(true);
    printer_.setDocName(layout.title());

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("工具栏_打印预览"));
    toolBar->setAccessibleName(QStringLiteral("打印预览工具栏"));
    toolBar->setMovable(false);
    QFont large = font();
    large.setPointSize(buttonPointSize);
    // Set before the buttons are added, because addButton copies the tool bar's font.
    toolBar->setFont(large);
    addButton(toolBar, QStringLiteral("按钮_打印"), QStringLiteral("打印"), QKeySequence::Print, &PreviewDialog::print);
    addButton(toolBar, QStringLiteral("按钮_导出PDF"), QStringLiteral("导出PDF"), QKeySequence::Save,
              &PreviewDialog::exportPdf);
    toolBar->addSeparator();
    addButton(toolBar, QStringLiteral("按钮_放大"), QStringLiteral("放大"), QKeySequence::ZoomIn,
              &PreviewDialog::zoomIn);
    addButton(toolBar, QStringLiteral("按钮_缩小"), QStringLiteral("缩小"), QKeySequence::ZoomOut,
              &PreviewDialog::zoomOut);
    addButton(toolBar, QStringLiteral("按钮_适合宽度"), QStringLiteral("适合宽度"), QKeySequence(),
              &PreviewDialog::fitToWidth);
    toolBar->addSeparator();
    pageNumber_ = new QLabel(toolBar);
    pageNumber_->setObjectName(QStringLiteral("标签_页码"));
    pageNumber_->setAccessibleName(QStringLiteral("页码"));
    pageNumber_->setFont(large);
    pageNumber_->setContentsMargins(16, 0, 16, 0);
    toolBar->addWidget(pageNumber_);
    // An expanding blank that takes up the spare width and so pushes the close button to the far
    // end.
    auto* spacer = new QWidget(toolBar);
    spacer->setObjectName(QStringLiteral("空白_工具栏"));
    spacer->setAccessibleName(QStringLiteral("空白"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    addButton(toolBar, QStringLiteral("按钮_关闭"), QStringLiteral("关闭"), QKeySequence(), &PreviewDialog::reject);

    preview_ = new QPrintPreviewWidget(&printer_, this);
    preview_->setObjectName(QStringLiteral("预览框_打印预览"));
    preview_->setAccessibleName(QStringLiteral("%1预览").arg(layout.kindName()));
    preview_->setViewMode(QPrintPreviewWidget::SinglePageView);
    preview_->setZoomMode(QPrintPreviewWidget::FitToWidth);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { paintReport(layout_, *printer); });
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &PreviewDialog::showPageNumber);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolBar);
    column->addWidget(preview_, 1);

    // Large, but never larger than the screen it opens on.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1000);
    // Nine tenths of the free area: 1920 × 1080 gives 1728 × 972. The size is set before the move,
    // as centring uses it, and before keepButtonsInView, which compares the bar with it.
    resize(available.width() * 9 / 10, available.height() * 9 / 10);
    move(available.center() - rect().center());
    keepButtonsInView(*toolBar, available);
}

// Needs the window's size and all of the bar's contents in place. The page label gets its text
// first, because an empty label would make the bar measure too narrow.
void PreviewDialog::keepButtonsInView(QToolBar& toolBar, const QRect& available) {
    // A small screen (or a high dpi) gives the tool bar less room than its buttons' designed width:
    // they narrow down to what their text needs, and the window widens as far as the screen lets it,
    // so that no button is hidden behind the overflow arrow.
    showPageNumber();
    if (toolBar.sizeHint().width() <= width()) return;
    for (QToolButton* button : toolBar.findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The minimum can only shrink: a button whose text needs 90 pixels goes from 120 to 90,
        // while one that needs 150 keeps its minimum of 120.
        button->setMinimumWidth(std::min(button->minimumWidth(), button->sizeHint().width()));
    }
    // Discards the layout's cached size, so that the width asked for below reflects the narrower
    // buttons.
    toolBar.layout()->invalidate();
    constexpr int frameBorders = 8;  // the window manager's border on either side
    // On a screen 1024 pixels wide the result is at most 1016, even if the bar would like 1100.
    const int needed = std::min(toolBar.sizeHint().width(), available.width() - frameBorders);
    if (needed > width()) {
        resize(needed, height());
        move(available.center() - rect().center());
    }
}

void PreviewDialog::addButton(QToolBar* toolBar, const QString& objectName, const QString& text,
                              const QKeySequence& shortcut, void (PreviewDialog::*slot)()) {
    auto* button = new QToolButton(toolBar);
    button->setObjectName(objectName);
    button->setText(text);
    button->setAccessibleName(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(false);  // a visible frame: a flat word is hard to tell for a button
    button->setMinimumSize(120, 64);
    button->setFont(toolBar->font());
    if (!shortcut.isEmpty()) {
        // This must come after setText, which replaces a button's shortcut with the one its text
        // defines, or with none.
        button->setShortcut(shortcut);
        button->setToolTip(QStringLiteral("%1 (%2)").arg(text, shortcut.toString(QKeySequence::NativeText)));
    }
    // The button is the filter's parent and deletes it along with itself.
    button->installEventFilter(new EnterClicks(button));
    connect(button, &QToolButton::clicked, this, slot);
    toolBar->addWidget(button);
}

// The dialog edits printer_ itself, the printer that the preview uses, so what is chosen there
// applies to the print that follows. Cancelling leaves before anything is printed.
void PreviewDialog::print() {
    QPrintDialog dialog(&printer_, this);
    dialog.setObjectName(QStringLiteral("通用对话框_打印"));
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) return;
    preview_->print();
    // The range chosen for this print must not hide pages of the preview or of the next print.
    printer_.setPageRanges(QPageRanges());
}

// Joins name, kind and date with underscores. A patient entered as " A/B " contributes AB, and if
// nothing is left of the name, the file name starts with the kind and not with a stray underscore.
QString PreviewDialog::suggestedPdfName(const QString& patientName, const QString& kindName, const QDate& date) {
    QString name;
    for (const QChar c : patientName.trimmed()) {
        // Characters refused by Windows or Linux file names, and control characters.
        if (c.category() == QChar::Other_Control || QStringView(u"\\/:*?\"<>|").contains(c)) continue;
        name.append(c);
    }
    QStringList parts;
    if (!name.isEmpty()) parts.append(name);
    parts.append(kindName);
    parts.append(date.toString(QStringLiteral("yyyy-MM-dd")));
    return parts.join(u'_') + QStringLiteral(".pdf");
}

void PreviewDialog::exportPdf() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder if there is no documents location or it does not exist as a
    // folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    const QString proposed =
        QDir(folder).filePath(suggestedPdfName(layout_.patientName(), layout_.kindName(), QDate::currentDate()));

    QFileDialog dialog(this, QStringLiteral("导出PDF"), proposed, QStringLiteral("PDF 文件 (*.pdf)"));
    dialog.setObjectName(QStringLiteral("通用对话框_导出PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the user types a name without an extension, so "report" is saved as "report.pdf".
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(proposed);
    // Qt's own dialog (where the desktop offers none) opens small; the doctors need it large.
    dialog.resize(std::min(1200, width() * 4 / 5), std::min(800, height() * 4 / 5));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    // On failure the user sees the full path in the system's own notation, and the preview stays
    // open for another try.
    if (!writeReportPdf(layout_, path)) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("导出PDF"),
                        QStringLiteral("无法写入文件：\n%1").arg(QDir::toNativeSeparators(path)), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("信息框_导出失败"));
        box.exec();
    }
}

void PreviewDialog::zoomIn() {
    preview_->zoomIn(zoomStep);
}

void PreviewDialog::zoomOut() {
    preview_->zoomOut(zoomStep);
}

// Goes back to the zoom mode in which the preview opened.
void PreviewDialog::fitToWidth() {
    preview_->fitToWidth();
}

// Runs on each previewChanged signal, and once from keepButtonsInView so that the label has text
// to measure.
void PreviewDialog::showPageNumber() {
    pageNumber_->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(preview_->currentPage()).arg(preview_->pageCount()));
}

}  // namespace quorvane
