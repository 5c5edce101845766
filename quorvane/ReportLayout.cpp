#include "ReportLayout.h"

#include "ReportFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

constexpr double unitsPerMm = ReportLayout::unitsPerInch / 25.4;
constexpr double unitsPerPoint = ReportLayout::unitsPerInch / 72;

// Qt takes the lengths of text formats (margins, paddings, borders) in pixels of the screen's
// logical resolution and scales them to the layout's device; the page size it takes as it is.
// How many layout units one format length becomes is measured rather than assumed, since the
// screen's resolution varies.
double layoutUnitsPerFormatLength(QPaintDevice* device) {
    constexpr double probe = 100;
    QTextDocument document;
    document.documentLayout()->setPaintDevice(device);
    document.setPlainText(QStringLiteral("x"));
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setMargin(0);
    root.setLeftMargin(probe);
    document.rootFrame()->setFrameFormat(root);
    const double left = document.documentLayout()->blockBoundingRect(document.begin()).left();
    return left > 0 ? left / probe : 1.0;
}

// One label with its value in a grid row; the value may span several columns.
struct GridCell {
    QString label;
    QString value;
    int valueColumns = 1;
};
using GridRow = std::vector<GridCell>;

QList<QTextLength> percentages(std::initializer_list<double> values) {
    QList<QTextLength> lengths;
    for (double value : values) lengths.append(QTextLength(QTextLength::PercentageLength, value));
    return lengths;
}

bool isSectionHeading(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.size() >= 2 && trimmed.startsWith(u'【') && trimmed.endsWith(u'】');
}

// Lines are separated by "\r\n"; a lone "\n" or "\r" is taken as a line break too, so no
// control character reaches the page.
QStringList splitLines(const QString& text) {
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(u'\r', u'\n');
    return normalized.split(u'\n');
}

}  // namespace

struct ReportLayout::Paper {
    QPageSize::PageSizeId size;
    double marginLeftMm, marginTopMm, marginRightMm, marginBottomMm;  // the page number stands in the bottom one
    double footerFromBottomMm;  // the page number's middle, measured from the paper's lower edge
    double bodyPt, headingPt, titlePt, footerPt;
    QList<QTextLength> gridColumnWidths;  // label, value, label, value, …
};

// Writes a form into its layout's document, block by block, always as plain text: the texts are
// the clinic's, and nothing in them is markup.
class FormBuilder {
public:
    FormBuilder(ReportLayout& layout, const ReportLayout::Paper& paper)
        : document_(layout.document_),
          paper_(paper),
          cursor_(&document_),
          formatLengthPerMm_(unitsPerMm / layoutUnitsPerFormatLength(&layout.metricsDevice_)) {
        // The device comes first: fonts are resolved for the device the layout had when the text came in.
        document_.documentLayout()->setPaintDevice(&layout.metricsDevice_);
        document_.setUndoRedoEnabled(false);
        document_.setUseDesignMetrics(true);
        document_.setPageSize(QSizeF(QPageSize(paper.size).size(QPageSize::Millimeter)) * unitsPerMm);
        QTextFrameFormat root = document_.rootFrame()->frameFormat();
        root.setMargin(0);
        root.setLeftMargin(mm(paper.marginLeftMm));
        root.setTopMargin(mm(paper.marginTopMm));
        root.setRightMargin(mm(paper.marginRightMm));
        root.setBottomMargin(mm(paper.marginBottomMm));
        document_.rootFrame()->setFrameFormat(root);

        body_.setFontFamilies(reportFontFamilies());
        body_.setFontPointSize(paper.bodyPt);
        body_.setFontWeight(QFont::Normal);
        heading_ = body_;
        heading_.setFontPointSize(paper.headingPt);
        heading_.setFontWeight(QFont::Bold);
        // One edit block: the layout runs once at its end, not after every line.
        cursor_.beginEditBlock();
    }

    ~FormBuilder() { cursor_.endEditBlock(); }

    void title(const QString& text) {
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignHCenter);
        block.setBottomMargin(mm(4));
        QTextCharFormat format = body_;
        format.setFontPointSize(paper_.titlePt);
        format.setFontWeight(QFont::Bold);
        startBlock(block, format);
        cursor_.insertText(text, format);
    }

    void grid(const std::vector<GridRow>& rows) {
        QTextTableFormat format;
        format.setBorder(mm(0.25));
        format.setBorderBrush(QColor(0x55, 0x55, 0x55));
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(mm(1.5));
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setColumnWidthConstraints(paper_.gridColumnWidths);
        format.setBottomMargin(mm(3));
        // Columns alternate: label, value, label, value, …
        QTextTable* table =
            cursor_.insertTable(static_cast<int>(rows.size()), static_cast<int>(paper_.gridColumnWidths.size()), format);

        // With collapsed borders Qt draws the lines of the cells, not of the table.
        QTextTableCellFormat valueCell;
        valueCell.setBorder(format.border());
        valueCell.setBorderBrush(format.borderBrush());
        valueCell.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        QTextTableCellFormat labelCell = valueCell;
        labelCell.setBackground(QColor(0xEE, 0xEE, 0xEE));
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            int column = 0;
            for (const GridCell& cell : rows[static_cast<std::size_t>(row)]) {
                QTextTableCell label = table->cellAt(row, column);
                label.setFormat(labelCell);
                label.firstCursorPosition().insertText(cell.label, body_);
                if (cell.valueColumns > 1) table->mergeCells(row, column + 1, 1, cell.valueColumns);
                QTextTableCell value = table->cellAt(row, column + 1);
                value.setFormat(valueCell);
                value.firstCursorPosition().insertText(cell.value, body_);
                column += 1 + cell.valueColumns;
            }
        }
        cursor_ = table->lastCursorPosition();
        cursor_.movePosition(QTextCursor::NextBlock);
        fresh_ = true;
        afterTable_ = true;
    }

    // Lines of text; a line 【…】 is a section heading.
    void lines(const QString& text) {
        for (const QString& line : splitLines(text)) {
            if (isSectionHeading(line))
                heading(line);
            else
                bodyLine(line);
        }
    }

    void heading(const QString& text) {
        QTextBlockFormat block = bodyBlock();
        block.setTopMargin(mm(2));
        startBlock(block, heading_);
        cursor_.insertText(text, heading_);
    }

    void bodyLine(const QString& text) {
        // Qt hides an empty block right after a table: an empty line there takes a block of its own.
        if (text.isEmpty() && fresh_ && afterTable_) fresh_ = false;
        startBlock(bodyBlock(), body_);
        cursor_.insertText(text, body_);
    }

    // A line at the right edge, below the text.
    void closingLine(const QString& text, double spaceAboveMm) {
        QTextBlockFormat block = bodyBlock();
        block.setAlignment(Qt::AlignRight);
        block.setTopMargin(mm(spaceAboveMm));
        startBlock(block, body_);
        cursor_.insertText(text, body_);
    }

private:
    // A length in millimetres as a text format takes it.
    double mm(double millimetres) const { return millimetres * formatLengthPerMm_; }

    QTextBlockFormat bodyBlock() const {
        QTextBlockFormat block;
        block.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
        return block;
    }

    // The document starts with an empty block, and so does the place after a table: the first
    // line goes there instead of leaving an empty line.
    void startBlock(const QTextBlockFormat& block, const QTextCharFormat& format) {
        if (fresh_) {
            cursor_.setBlockFormat(block);
            cursor_.setBlockCharFormat(format);
            fresh_ = false;
        } else {
            cursor_.insertBlock(block, format);
        }
        afterTable_ = false;
    }

    QTextDocument& document_;
    const ReportLayout::Paper& paper_;
    QTextCursor cursor_;
    QTextCharFormat body_;
    QTextCharFormat heading_;
    const double formatLengthPerMm_;
    bool fresh_ = true;
    bool afterTable_ = false;  // the cursor is in the block right after a table
};

ReportLayout::ReportLayout(const Paper& paper, QString kindName, QString title, QString patientName)
    : metricsDevice_(1, 1, QImage::Format_RGB32),
      pageSize_(paper.size),
      kindName_(std::move(kindName)),
      title_(std::move(title)),
      patientName_(std::move(patientName)) {
    const int dotsPerMeter = qRound(unitsPerInch / 0.0254);
    metricsDevice_.setDotsPerMeterX(dotsPerMeter);
    metricsDevice_.setDotsPerMeterY(dotsPerMeter);
    const double paperHeightMm = QPageSize(paper.size).size(QPageSize::Millimeter).height();
    footerBaseline_ = (paperHeightMm - paper.footerFromBottomMm) * unitsPerMm;
    footerPixelSize_ = qRound(paper.footerPt * unitsPerPoint);
}

void ReportLayout::finishLayout() {
    pageCount_ = document_.pageCount();
}

std::unique_ptr<ReportLayout> ReportLayout::caseReport(const CaseReportForm& form) {
    static const Paper a4{.size = QPageSize::A4,
                          .marginLeftMm = 20,
                          .marginTopMm = 18,
                          .marginRightMm = 20,
                          .marginBottomMm = 22,
                          .footerFromBottomMm = 11,
                          .bodyPt = 12,
                          .headingPt = 13,
                          .titlePt = 20,
                          .footerPt = 9,
                          .gridColumnWidths = percentages({12, 21.33, 12, 21.33, 12, 21.34})};
    std::unique_ptr<ReportLayout> layout(
        new ReportLayout(a4, QStringLiteral("病例报告单"), form.title, form.name));
    {
        FormBuilder builder(*layout, a4);
        builder.title(form.title);
        builder.grid({
            {{QStringLiteral("姓名"), form.name}, {QStringLiteral("性别"), form.gender}, {QStringLiteral("年龄"), form.age}},
            {{QStringLiteral("电话"), form.phone},
             {QStringLiteral("民族"), form.ethnicGroup},
             {QStringLiteral("婚姻状况"), form.maritalStatus}},
            {{QStringLiteral("职业"), form.occupation}, {QStringLiteral("身份证号"), form.idCardNumber, 3}},
            {{QStringLiteral("家庭住址"), form.homeAddress, 5}},
        });
        builder.lines(form.caseText);
        if (form.doctorSignature == QLatin1String(" "))
            builder.closingLine(QStringLiteral("医师签字：________________"), 10);
        if (!form.printDate.isEmpty()) builder.closingLine(form.printDate, 4);
    }
    layout->finishLayout();
    return layout;
}

std::unique_ptr<ReportLayout> ReportLayout::disposalForm(const DisposalForm& form) {
    static const Paper a5{.size = QPageSize::A5,
                          .marginLeftMm = 13,
                          .marginTopMm = 13,
                          .marginRightMm = 13,
                          .marginBottomMm = 17,
                          .footerFromBottomMm = 8.5,
                          .bodyPt = 11,
                          .headingPt = 12,
                          .titlePt = 17,
                          .footerPt = 8,
                          .gridColumnWidths = percentages({16, 34, 16, 34})};
    std::unique_ptr<ReportLayout> layout(new ReportLayout(a5, QStringLiteral("处置单"), form.title, form.name));
    {
        FormBuilder builder(*layout, a5);
        builder.title(form.title);
        builder.grid({
            {{QStringLiteral("就诊时间"), form.visitTime}, {QStringLiteral("诊疗号"), form.treatmentNumber}},
            {{QStringLiteral("科室"), form.department}, {QStringLiteral("姓名"), form.name}},
            {{QStringLiteral("性别"), form.gender}, {QStringLiteral("年龄"), form.age}},
            {{QStringLiteral("电话"), form.phone, 3}},
            {{QStringLiteral("家庭住址"), form.homeAddress, 3}},
        });
        const std::pair<const char16_t*, const QString*> sections[] = {
            {u"【主诉】", &form.chiefComplaint},      {u"【现病史】", &form.presentIllness},
            {u"【体格检查】", &form.physicalExamination}, {u"【诊断】", &form.diagnosis},
            {u"【处方/处治】", &form.prescription},
        };
        for (const auto& [heading, text] : sections) {
            builder.heading(QString::fromUtf16(heading));
            // Each field is the clinic's own text: a line of it in 【】 is not one of our headings.
            for (const QString& line : splitLines(*text)) builder.bodyLine(line);
        }
    }
    layout->finishLayout();
    return layout;
}

void ReportLayout::paintPage(QPainter& painter, int page) const {
    const QSizeF size = document_.pageSize();
    painter.save();
    const QRectF view(0, page * size.height(), size.width(), size.height());
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    document_.documentLayout()->draw(&painter, context);
    painter.restore();

    QFont font;
    font.setFamilies(reportFontFamilies());
    font.setPixelSize(footerPixelSize_);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF footer(0, footerBaseline_ - footerPixelSize_, size.width(), 2.0 * footerPixelSize_);
    painter.drawText(footer, Qt::AlignCenter, QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pageCount_));
    painter.restore();
}

}  // namespace quorvane
