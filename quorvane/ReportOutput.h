#pragma once

#include <QString>

class QPagedPaintDevice;

namespace quorvane {

class ReportLayout;

// Paints the layout's pages onto a printer, a PDF writer or the print preview, one page each,
// scaled to the device's resolution (and down, should the paper chosen be smaller than the
// form's). Only the pages in the device's page ranges are painted when it has any.
bool paintReport(const ReportLayout& layout, QPagedPaintDevice& device);

// Writes the layout as a PDF file with its text kept as text.
bool writeReportPdf(const ReportLayout& layout, const QString& path);

}  // namespace quorvane
