/*
 * Shows one table at three widths in turn and measures its header after each resize. At 1200
 * pixels the five designed widths must hold exactly; at 700 they must all give way so that the
 * sixth column still ends inside the viewport.
 */
#include "ui/ColumnFit.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>

namespace qarn {
namespace {

// A list wide enough keeps the designed widths; a narrower one keeps its last column in view, and
// widening it again brings the designed widths back.
TEST(ColumnFit, TheLastColumnStaysInViewOfANarrowList) {
    QTableWidget list(1, 6);
    list.setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("手机号"),
                                    QStringLiteral("工号"), QStringLiteral("身份证号"), QStringLiteral("特长")});
    // Five widths for six columns: the last has no designed width and is held to its size hint
    // instead. The five add up to 840, so they cannot fit a 700 pixel list.
    const std::vector<int> designed{160, 80, 200, 140, 260};
    keepColumnsInView(list, designed);
    list.show();
    struct Case {
        int width;
        bool designedWidths;
    };
    // The repeated 1200 shows that narrowing did not overwrite the designed widths.
    for (const Case c : {Case{1200, true}, Case{700, false}, Case{1200, true}}) {
        list.resize(c.width, 300);
        QCoreApplication::processEvents();
        QHeaderView* header = list.horizontalHeader();
        // Position plus size is one past the last pixel, so it may equal the viewport width.
        const int lastRight = header->sectionViewportPosition(5) + header->sectionSize(5);
        EXPECT_LE(lastRight, list.viewport()->width()) << c.width;
        EXPECT_GE(header->sectionSize(5), header->sectionSizeHint(5)) << c.width;
        for (int column = 0; column < 5; ++column) {
            const int width = list.columnWidth(column);
            if (c.designedWidths) {
                EXPECT_EQ(width, designed[std::size_t(column)]) << c.width << " column " << column;
            } else {
                EXPECT_LT(width, designed[std::size_t(column)]) << c.width << " column " << column;
            }
        }
    }
}

}  // namespace
}  // namespace qarn
