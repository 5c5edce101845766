#pragma once

#include "ReportForms.h"

#include <QImage>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QTextDocument>
#include <memory>

class QPainter;

namespace quorvane {

// A form flowed over its pages. Everything is measured in layout units of 1/96 inch, so a
// page's geometry does not depend on the screen or on the printer it is painted on. The unit is
// coarse on purpose: the preview draws text scaled up from these sizes, and Qt draws synthetic
// bold (the CJK fonts have no bold face) only for fonts of less than 64 pixels.
class ReportLayout {
public:
    static constexpr double unitsPerInch = 96;

    static std::unique_ptr<ReportLayout> caseReport(const CaseReportForm& form);
    static std::unique_ptr<ReportLayout> disposalForm(const DisposalForm& form);

    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    // 病例报告单 or 处置单, as the export's file name and the window title call it.
    const QString& kindName() const { return kindName_; }
    const QString& title() const { return title_; }
    const QString& patientName() const { return patientName_; }
    const QPageSize& pageSize() const { return pageSize_; }
    QSizeF pageSizeInUnits() const { return document_.pageSize(); }
    int pageCount() const { return pageCount_; }

    // Paints one page (0-based) with its page number; the painter is in layout units with the
    // page's top left corner at the origin.
    void paintPage(QPainter& painter, int page) const;

private:
    struct Paper;
    ReportLayout(const Paper& paper, QString kindName, QString title, QString patientName);
    void finishLayout();

    // The fonts' metrics are taken at the layout's resolution from this image.
    QImage metricsDevice_;
    QTextDocument document_;
    QPageSize pageSize_;
    QString kindName_;
    QString title_;
    QString patientName_;
    double footerBaseline_ = 0;
    int footerPixelSize_ = 0;
    int pageCount_ = 0;

    friend class FormBuilder;
};

}  // namespace quorvane
