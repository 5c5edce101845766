#pragma once

#include <QString>
#include <QTemporaryDir>
#include <array>
#include <string>

namespace quorvane::test {

// The texts of the two exports, in their order, as the program hands them over.
using ReportTexts = std::array<std::string, 13>;
using DisposalTexts = std::array<std::string, 16>;

// Forms whose every field holds a text found nowhere else on the page.
ReportTexts sampleReport();
DisposalTexts sampleDisposal();

void callPrintReport(const ReportTexts& texts);
void callPrintTreatmentReport(const DisposalTexts& texts);

// Writes the form through the library's window-free output into the folder; returns the file.
QString writeReport(const ReportTexts& texts, const QTemporaryDir& folder);
QString writeDisposal(const DisposalTexts& texts, const QTemporaryDir& folder);

// What poppler reads back from a PDF file: its text, its font list, its number of pages.
QString pdfText(const QString& file);
QString pdfFonts(const QString& file);
// The top of the word's first occurrence on the first page, in points from the page's top; -1 when absent.
double pdfWordTop(const QString& file, const QString& word);
int pdfPages(const QString& file);

// Whether the PDF's text has "第 n 页 / 共 m 页"; pdftotext keeps or drops its blanks depending on
// the spacing it measures, so they are not compared.
bool hasPageNumber(const QString& pdfText, int page, int pages);

}  // namespace quorvane::test
