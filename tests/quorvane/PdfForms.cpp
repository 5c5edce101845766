/*
 * Supplies sample texts for the two printed forms, passes them to the library's exports, and reads
 * the resulting PDF files back through the poppler command line tools. The write functions set the
 * PDF output path first and then make the print call, which uses that path. The reading functions
 * go through run, which turns a failed tool into an empty string, so a failure reaches the tests
 * as empty text or -1.
 */
#include "PdfForms.h"

#include "Quorvane.h"

#include <QProcess>
#include <QRegularExpression>

namespace quorvane::test {

namespace {

// Waits up to 60 seconds and returns the standard output. The wait also fails when the program
// could not be started, so a tool that is not installed gives an empty string, just like a timeout
// or a non-zero exit code.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// Tests change single fields by position: 1 is the patient's name and 10 the body, whose lines are
// parted by CRLF. Leaving out a text here would still compile and give an empty last field.
ReportTexts sampleReport() {
    return {"仁心诊所患者病例报告单", "欧阳晓雯", "女", "13912345678", "47", "110101197705061234", "满族",
            "杭州市西湖区文三路88号", "会计师", "离异", "【主诉】\r\n右肩疼痛两周\r\n【诊断】\r\n肩周炎",
            "2024年3月5日9时7分", " "};
}

// The last two of the sixteen texts are empty, so the form is also printed with fields left blank.
DisposalTexts sampleDisposal() {
    return {"仁心诊所患者处置单", "2024年3月5日9时7分", "ZL-20240305", "司马青云", "男", "63", "13800138000",
            "医疗按摩科", "苏州市姑苏区平江路12号", "颈部僵硬三日", "晨起落枕后加重", "颈肌压痛明显", "颈型颈椎病",
            "推拿松解每日一次", "", ""};
}

// The indexes follow the parameter order of the export. The pointers belong to the strings in t,
// so t must stay unchanged until the call returns, which with a preview is when that window
// closes.
void callPrintReport(const ReportTexts& t) {
    PrintReport(t[0].c_str(), t[1].c_str(), t[2].c_str(), t[3].c_str(), t[4].c_str(), t[5].c_str(), t[6].c_str(),
                t[7].c_str(), t[8].c_str(), t[9].c_str(), t[10].c_str(), t[11].c_str(), t[12].c_str());
}

void callPrintTreatmentReport(const DisposalTexts& t) {
    PrintTreatmentReport(t[0].c_str(), t[1].c_str(), t[2].c_str(), t[3].c_str(), t[4].c_str(), t[5].c_str(),
                         t[6].c_str(), t[7].c_str(), t[8].c_str(), t[9].c_str(), t[10].c_str(), t[11].c_str(),
                         t[12].c_str(), t[13].c_str(), t[14].c_str(), t[15].c_str());
}

// The path must be set before the call, because it applies to the next print call. The file name
// is fixed, so a second report in the same folder has the same path.
QString writeReport(const ReportTexts& texts, const QTemporaryDir& folder) {
    const QString file = folder.filePath(QStringLiteral("病例报告单.pdf"));
    QuorvaneSetPdfOutput(file.toUtf8().constData());
    callPrintReport(texts);
    return file;
}

// Uses a file name other than the report's, so both forms can be written into one folder.
QString writeDisposal(const DisposalTexts& texts, const QTemporaryDir& folder) {
    const QString file = folder.filePath(QStringLiteral("处置单.pdf"));
    QuorvaneSetPdfOutput(file.toUtf8().constData());
    callPrintTreatmentReport(texts);
    return file;
}

// The final "-" sends the text to standard output, where run collects it.
QString pdfText(const QString& file) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
}

double pdfWordTop(const QString& file, const QString& word) {
    const QString boxes = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-bbox"), file,
                               QStringLiteral("-")});
    // Captures yMin of the first word box whose whole content is the word. Escaping makes
    // characters such as "(" or "." in the word match literally.
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>%1</word>")
                               .arg(QRegularExpression::escape(word)))
            .match(boxes);
    // The pattern accepts no minus sign, so -1 cannot be mistaken for a real position.
    return found.hasMatch() ? found.captured(1).toDouble() : -1;
}

QString pdfFonts(const QString& file) {
    return run(QStringLiteral("pdffonts"), {file});
}

// The multiline option lets ^ match at the start of any line, since the page count is not on the
// first line of the output. "Pages:  3" gives 3; no such line, or a failed tool, gives -1.
int pdfPages(const QString& file) {
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(run(QStringLiteral("pdfinfo"), {file}));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// Blanks are removed from the text, and the pattern has none: page 2 of 3 is sought as "第2页/共3页".
bool hasPageNumber(const QString& pdfText, int page, int pages) {
    QString text = pdfText;
    text.remove(u' ');
    return text.contains(QStringLiteral("第%1页/共%2页").arg(page).arg(pages));
}

}  // namespace quorvane::test
