#pragma once

#include <QDialog>
#include <QDate>
#include <QPrinter>
#include <QRect>
#include <QString>

class QLabel;
class QPrintPreviewWidget;
class QToolBar;

namespace quorvane {

class ReportLayout;

// The print preview of one form: the pages at a large size, and large buttons to print them,
// export them as PDF, zoom and close.
class PreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit PreviewDialog(const ReportLayout& layout, QWidget* parent = nullptr);

    // The name the PDF export proposes: patient, kind of form and date, without characters that
    // file systems refuse.
    static QString suggestedPdfName(const QString& patientName, const QString& kindName, const QDate& date);

private:
    void addButton(QToolBar* toolBar, const QString& objectName, const QString& text, const QKeySequence& shortcut,
                   void (PreviewDialog::*slot)());
    void print();
    void exportPdf();
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void showPageNumber();
    void keepButtonsInView(QToolBar& toolBar, const QRect& available);

    const ReportLayout& layout_;
    QPrinter printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    QLabel* pageNumber_ = nullptr;
};

}  // namespace quorvane
