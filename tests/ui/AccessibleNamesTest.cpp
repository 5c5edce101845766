/*
 * Runs a table of label texts through nameFromLabel and compares the names. For " 姓名(&N)： " the
 * outer spaces, the bracketed key and the full-width colon all go, leaving 姓名, while the doubled
 * ampersand in "A && B" stands for one real ampersand.
 */
#include "ui/AccessibleNames.h"

#include <gtest/gtest.h>

#include <QString>

namespace qarn::test {
namespace {

TEST(AccessibleNames, NameFromLabelDropsAccessKeysAndTheColon) {
    // The emoji key takes two UTF-16 units in a QString, so a key in brackets is one character but
    // not necessarily one QChar.
    const struct {
        QString label;
        QString name;
    } cases[] = {
        {QStringLiteral("搜索(&S)"), QStringLiteral("搜索")},
        {QStringLiteral("&新建病历"), QStringLiteral("新建病历")},
        {QStringLiteral("手机号："), QStringLiteral("手机号")},
        {QStringLiteral(" 姓名(&N)： "), QStringLiteral("姓名")},
        {QStringLiteral("保存(&S)并打印(&P)"), QStringLiteral("保存并打印")},
        {QStringLiteral("A && B"), QStringLiteral("A & B")},
        {QStringLiteral("图标(&\U0001F600)"), QStringLiteral("图标")},
        // Not an access key in brackets: the brackets stay.
        {QStringLiteral("(&)"), QStringLiteral("()")},
        {QStringLiteral("(&AB)"), QStringLiteral("(AB)")},
        {QStringLiteral("(&\n)"), QStringLiteral("(\n)")},
    };
    for (const auto& c : cases) EXPECT_EQ(nameFromLabel(c.label), c.name) << c.label.toStdString();
}

}  // namespace
}  // namespace qarn::test
