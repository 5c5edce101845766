/*
 * Puts today's date into a date box whose text does not pass as a date when the focus leaves it.
 * The focus filter calls validateDateEdit, which asks dateBoxReplacement for a verdict: an empty
 * answer keeps the text, anything else is written into the box before the user is told. The clock
 * is read once in validateDateEdit and handed on, so the decision itself depends only on its
 * arguments.
 */
#include "ui/DateEditCheck.h"

#include "platform/Clock.h"
#include "text/DateTexts.h"
#include "ui/Messages.h"
#include "ui/WholeTextWidth.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>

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
    // Groups 2 and 3 are filled by the 年月日 form, 4 and 5 by the separator form. The end is not
    // anchored, so a time may follow, and nine digits at most keep the year within int.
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
        // Returning false below lets the box handle the focus loss as usual.
        if (watched == &box_ && event->type() == QEvent::FocusOut) validateDateEdit(box_, kind_);
        return false;
    }

private:
    QLineEdit& box_;
    DateBoxKind kind_;
};

}  // namespace

QString dateBoxReplacement(const QString& text, DateBoxKind kind, const QDateTime& now) {
    // "2024-3-5" has "-" where 年 must stand, so it is replaced although it names a real day.
    if (hasFourDigitYear(text) && isStorableDateText(text)) return {};
    const QString dateForm = chineseDateText(now.date());
    switch (kind) {
        case DateBoxKind::Date:
            return dateForm;
        case DateBoxKind::DateTime:
            return chineseDateMinuteText(now);
        case DateBoxKind::PrintDate:
            // "24-3-5" reads as a date in year 24 and gives today's date alone; "abc" gives date
            // and time.
            return readsAsSomeDate(text) ? dateForm : chineseDateMinuteText(now);
    }
    return dateForm;
}

bool validateDateEdit(QLineEdit& box, DateBoxKind kind) {
    const QString replacement = dateBoxReplacement(box.text(), kind, currentDateTime());
    if (replacement.isEmpty()) return true;
    // The new text goes in before the message opens, so a focus loss caused by the message checks
    // this text, not the wrong one.
    box.setText(replacement);
    showMessage({QStringLiteral("您的日期输入有误，日期编辑框已回到当日。"), QStringLiteral("提示"),
                 MessageIcon::Information, MessageButtons::Ok, true});
    box.setFocus(Qt::OtherFocusReason);
    return false;
}

void installDateEditCheck(QLineEdit& box, DateBoxKind kind) {
    box.installEventFilter(new DateEditFocusCheck(box, kind));
    const QString widestDate = QStringLiteral("2024年12月28日");
    // PrintDate needs the room for the time as well, because it can fall back to the longer form.
    keepWideEnoughFor(box, kind == DateBoxKind::Date ? widestDate : widestDate + QStringLiteral("23时59分"));
}

}  // namespace qarn
