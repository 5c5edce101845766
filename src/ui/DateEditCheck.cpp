#include "ui/DateEditCheck.h"

#include "platform/Clock.h"
#include "text/DateTexts.h"
#include "ui/Messages.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <utility>

namespace qarn {
namespace {

bool hasFourDigitYear(const QString& text) {
    if (text.size() < 5 || text.at(4) != QChar(u'年')) return false;
    for (int i = 0; i < 4; ++i) {
        if (!text.at(i).isDigit()) return false;
    }
    return true;
}

// Any existing date written with year, month and day, however many digits the year has and
// whether with 年月日 or with "-" or "/": what a print-date box still counts as a date.
bool readsAsSomeDate(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,9})\s*(?:年\s*(\d{1,2})\s*月\s*(\d{1,2})\s*日|[-/](\d{1,2})[-/](\d{1,2})))"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return false;
    const bool chinese = !match.captured(2).isEmpty();
    const int year = match.captured(1).toInt();
    const int month = match.captured(chinese ? 2 : 4).toInt();
    const int day = match.captured(chinese ? 3 : 5).toInt();
    return QDate(year, month, day).isValid();
}

class DateEditFocusCheck : public QObject {
public:
    DateEditFocusCheck(QLineEdit& box, DateBoxKind kind) : QObject(&box), box_(box), kind_(kind) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &box_ && event->type() == QEvent::FocusOut) validateDateEdit(box_, kind_);
        return false;
    }

private:
    QLineEdit& box_;
    DateBoxKind kind_;
};

// Keeps a date box at least as wide as the widest text of its kind in its own font, so that a long
// date is never shown with its year cut off.
class DateTextWidth : public QObject {
public:
    DateTextWidth(QLineEdit& box, QString widest) : QObject(&box), box_(box), widest_(std::move(widest)) { update(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &box_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) update();
        return false;
    }

private:
    void update() {
        QStyleOptionFrame option;
        option.initFrom(&box_);
        option.lineWidth = box_.hasFrame() ? box_.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box_) : 0;
        const QMargins margins = box_.textMargins();
        // The box keeps 2 pixels inside its frame on either side of the text.
        const int textWidth = QFontMetrics(box_.font()).horizontalAdvance(widest_) + 4 + margins.left() + margins.right();
        const QSize contents(textWidth, box_.minimumSizeHint().height());
        box_.setMinimumWidth(box_.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &box_).width());
    }

    QLineEdit& box_;
    QString widest_;
};

}  // namespace

QString dateBoxReplacement(const QString& text, DateBoxKind kind, const QDateTime& now) {
    if (hasFourDigitYear(text) && isStorableDateText(text)) return {};
    const QString dateForm = chineseDateText(now.date());
    switch (kind) {
        case DateBoxKind::Date:
            return dateForm;
        case DateBoxKind::DateTime:
            return chineseDateMinuteText(now);
        case DateBoxKind::PrintDate:
            return readsAsSomeDate(text) ? dateForm : chineseDateMinuteText(now);
    }
    return dateForm;
}

bool validateDateEdit(QLineEdit& box, DateBoxKind kind) {
    const QString replacement = dateBoxReplacement(box.text(), kind, currentDateTime());
    if (replacement.isEmpty()) return true;
    box.setText(replacement);
    showMessage({QStringLiteral("您的日期输入有误，日期编辑框已回到当日。"), QStringLiteral("提示"),
                 MessageIcon::Information, MessageButtons::Ok, true});
    box.setFocus(Qt::OtherFocusReason);
    return false;
}

void installDateEditCheck(QLineEdit& box, DateBoxKind kind) {
    box.installEventFilter(new DateEditFocusCheck(box, kind));
    const QString widestDate = QStringLiteral("2024年12月28日");
    box.installEventFilter(
        new DateTextWidth(box, kind == DateBoxKind::Date ? widestDate : widestDate + QStringLiteral("23时59分")));
}

}  // namespace qarn
