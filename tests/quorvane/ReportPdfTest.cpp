#include "PdfForms.h"
#include "Quorvane.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <utility>

namespace quorvane::test {
namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

class ReportPdfTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
};

TEST_F(ReportPdfTest, CaseReportPrintsEveryFieldWithItsPageNumber) {
    const ReportTexts texts = sampleReport();
    const QString text = pdfText(writeReport(texts, folder));
    ASSERT_FALSE(text.isEmpty());
    for (std::size_t field = 0; field < 12; ++field) {
        for (const QString& line : qs(texts[field]).split(QStringLiteral("\r\n")))
            EXPECT_TRUE(text.contains(line)) << "field " << field + 1 << ": " << line.toStdString();
    }
    EXPECT_TRUE(hasPageNumber(text, 1, 1));
}

TEST_F(ReportPdfTest, DisposalFormPrintsEveryFieldAndIgnoresTheTwoReservedTexts) {
    DisposalTexts texts = sampleDisposal();
    texts[14] = "预留文字一";
    texts[15] = "预留文字二";
    const QString file = writeDisposal(texts, folder);
    const QString text = pdfText(file);
    ASSERT_FALSE(text.isEmpty());
    for (std::size_t field = 0; field < 14; ++field)
        EXPECT_TRUE(text.contains(qs(texts[field]))) << "field " << field + 1 << ": " << texts[field];
    for (const char* heading : {"主诉", "现病史", "体格检查", "诊断", "处方/处治", "就诊时间", "诊疗号", "科室"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
    EXPECT_FALSE(text.contains(QStringLiteral("预留文字")));
    EXPECT_TRUE(hasPageNumber(text, 1, 1));
    EXPECT_TRUE(pdfFonts(file).contains(QStringLiteral("WenQuanYi")));  // text stays text in an embedded font
}

// The whole program under test cannot call QuorvaneSetPdfOutput; the environment does it for every call.
TEST_F(ReportPdfTest, TheEnvironmentVariableWritesEveryCallsFormWithoutAWindow) {
    const QString file = folder.filePath(QStringLiteral("from-environment.pdf"));
    qputenv("QUORVANE_PDF_OUT", file.toUtf8());
    callPrintReport(sampleReport());
    const QString report = pdfText(file);
    callPrintTreatmentReport(sampleDisposal());
    const QString disposal = pdfText(file);
    qunsetenv("QUORVANE_PDF_OUT");
    EXPECT_TRUE(report.contains(qs(sampleReport()[1])));
    EXPECT_TRUE(disposal.contains(qs(sampleDisposal()[3])));
    // The second call wrote its own form over the first.
    EXPECT_FALSE(disposal.contains(qs(sampleReport()[1])));
}

// Every line of a long case text reaches the paper: none is lost at a page break or at the end.
TEST_F(ReportPdfTest, LongCaseTextFlowsOntoFurtherPagesDownToItsLastLine) {
    ReportTexts texts = sampleReport();
    constexpr int lineCount = 1500;
    std::string caseText;
    for (int line = 1; line <= lineCount; ++line) {
        caseText += (line % 40 == 1 ? "【段落" + std::to_string(line) + "】\r\n" : std::string());
        caseText += "行" + std::to_string(100000 + line) + " 腰部酸痛，久坐后加重，活动后稍缓解\r\n";
    }
    caseText += "病例最后一行到此为止";
    texts[10] = caseText;
    const QString file = writeReport(texts, folder);
    const QString text = pdfText(file);

    const int pages = pdfPages(file);
    ASSERT_GE(pages, 30);
    int missing = 0;
    for (int line = 1; line <= lineCount; ++line) {
        if (!text.contains(QStringLiteral("行%1 腰部酸痛").arg(100000 + line))) ++missing;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("病例最后一行到此为止")));
    for (int page : {1, pages / 2, pages})
        EXPECT_TRUE(hasPageNumber(text, page, pages)) << page;
}

// A paragraph without line breaks, in the case text or in a grid cell, goes on over the page break.
TEST_F(ReportPdfTest, ParagraphsLongerThanAPageContinueOnTheNextPage) {
    constexpr int tokenCount = 1500;
    std::string paragraph;
    for (int token = 1; token <= tokenCount; ++token) paragraph += "甲" + std::to_string(10000 + token) + "，";

    ReportTexts caseText = sampleReport();
    caseText[10] = paragraph;
    ReportTexts address = sampleReport();
    address[7] = paragraph;
    DisposalTexts diagnosis = sampleDisposal();
    diagnosis[12] = paragraph;
    const std::pair<const char*, QString> files[] = {
        {"case text", writeReport(caseText, folder)},
        {"home address", writeReport(address, folder)},
        {"disposal diagnosis", writeDisposal(diagnosis, folder)},
    };
    for (const auto& [where, file] : files) {
        EXPECT_GE(pdfPages(file), 3) << where;
        // The lines are wrapped where they are full, and the page number stands between the last
        // line of a page and the first of the next; without both the paragraph is whole again.
        QString text = pdfText(file);
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        text.remove(QRegularExpression(QStringLiteral("第\\d+页/共\\d+页")));
        int missing = 0;
        for (int token = 1; token <= tokenCount; ++token) {
            if (!text.contains(QStringLiteral("甲%1，").arg(10000 + token))) ++missing;
        }
        EXPECT_EQ(missing, 0) << where;
    }
}

TEST_F(ReportPdfTest, MarkupInTheTextsPrintsLiterally) {
    ReportTexts report = sampleReport();
    report[1] = "<b>张三</b>";
    report[10] = "<i>斜体</i> &amp; <br/>\r\n<table><tr><td>格</td></tr></table>";
    const QString reportText = pdfText(writeReport(report, folder));
    for (const char* literal : {"<b>张三</b>", "<i>斜体</i> &amp; <br/>", "<table><tr><td>格</td></tr></table>"})
        EXPECT_TRUE(reportText.contains(QString::fromUtf8(literal))) << literal;

    DisposalTexts disposal = sampleDisposal();
    disposal[12] = "<b>诊断</b>";
    EXPECT_TRUE(pdfText(writeDisposal(disposal, folder)).contains(QStringLiteral("<b>诊断</b>")));
}

// Characters beyond GBK are drawn from the fallback fonts, not dropped. Qt's PDF writer maps
// glyphs back to characters of the Basic Multilingual Plane only, so these two are found by the
// fonts that drew them; the text around them must stay whole.
TEST_F(ReportPdfTest, CharactersOutsideGbkPrintThroughFallbackFonts) {
    struct Case {
        const char* character;
        QStringList fonts;  // any one of them
    };
    const Case cases[] = {
        {"𠀀", {QStringLiteral("HanaMinB"), QStringLiteral("SimSun-ExtB")}},
        {"😀", {QStringLiteral("Symbola"), QStringLiteral("Segoe")}},
    };
    for (const Case& c : cases) {
        ReportTexts texts = sampleReport();
        texts[1] = std::string("前") + c.character + "后";
        const QString file = writeReport(texts, folder);
        const QString fonts = pdfFonts(file);
        const bool drawn = std::any_of(c.fonts.begin(), c.fonts.end(),
                                       [&](const QString& font) { return fonts.contains(font); });
        EXPECT_TRUE(drawn) << c.character << "\n" << fonts.toStdString();
        const QString text = pdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("前")) && text.contains(QStringLiteral("后")));
    }
}

// An empty first line of the case text (an empty prescription heading) keeps its space under the grid.
TEST_F(ReportPdfTest, AnEmptyFirstLineStaysUnderThePatientGrid) {
    ReportTexts texts = sampleReport();
    texts[10] = "Rx-first\r\n";
    const double flush = pdfWordTop(writeReport(texts, folder), QStringLiteral("Rx-first"));
    texts[10] = "\r\nRx-first\r\n";
    const double lowered = pdfWordTop(writeReport(texts, folder), QStringLiteral("Rx-first"));
    ASSERT_GT(flush, 0);
    EXPECT_GT(lowered - flush, 10) << "one line of 12 pt";
}

TEST_F(ReportPdfTest, PrintDateAndSignatureLineFollowTheirFields) {
    struct Case {
        const char* printDate;
        const char* signature;
        bool datePrinted;
        bool signaturePrinted;
    };
    const Case cases[] = {
        {"2024年1月2日", " ", true, true},  {"2024年1月2日", "", true, false}, {"", " ", false, true},
        {"", "", false, false},            {"", "  ", false, false},          {"", "是", false, false},
    };
    for (const Case& c : cases) {
        ReportTexts texts = sampleReport();
        texts[11] = c.printDate;
        texts[12] = c.signature;
        const QString text = pdfText(writeReport(texts, folder));
        ASSERT_FALSE(text.isEmpty());
        const std::string where = std::string("date \"") + c.printDate + "\", signature \"" + c.signature + "\"";
        EXPECT_EQ(text.contains(QStringLiteral("2024年1月2日")), c.datePrinted) << where;
        EXPECT_EQ(text.contains(QStringLiteral("医师签字")), c.signaturePrinted) << where;
    }
}

}  // namespace
}  // namespace quorvane::test
