/*
 * Replays a finished layout page by page onto a paged device; the PDF export only prepares a
 * writer and then runs that same loop.
 */
#include "ReportOutput.h"

#include "ReportLayout.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace quorvane {

bool paintReport(const ReportLayout& layout, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const QSizeF page = layout.pageSizeInUnits();
    // The smallest ratio wins: at 300 dpi that is 300 / 96 = 3.125, unless a smaller page needs
    // less to fit.
    const double scale = std::min({device.logicalDpiX() / ReportLayout::unitsPerInch, device.width() / page.width(),
                                   device.height() / page.height()});
    painter.scale(scale, scale);
    const QPageRanges ranges = device.pageRanges();
    bool first = true;
    for (int index = 0; index < layout.pageCount(); ++index) {
        if (!ranges.isEmpty() && !ranges.contains(index + 1)) continue;
        // Painting begins on a page already open, so indexes skipped by the ranges leave no blank
        // sheet.
        if (!first && !device.newPage()) return false;
        first = false;
        layout.paintPage(painter, index);
    }
    return painter.end();
}

bool writeReportPdf(const ReportLayout& layout, const QString& path) {
    QPdfWriter writer(path);
    // One dot per layout unit, which brings the scale close to 1.
    writer.setResolution(static_cast<int>(ReportLayout::unitsPerInch));
    writer.setPageLayout(QPageLayout(layout.pageSize(), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(layout.title());
    writer.setCreator(QStringLiteral("qarn病例管理系统"));
    return paintReport(layout, writer);
}

}  // namespace quorvane
