/*
 * Keeps the designed names, places and captions of the main window's controls in one table and
 * finds an entry by its name. Both functions return references to static data, so callers may hold
 * on to them while the program runs.
 */
#include "app/MainWindowDesign.h"

namespace qarn {

// Built on the first call and constant afterwards. Rectangles are left, top, width and height
// within the client area: the list {8, 104, 1600, 504} ends at 608, 8 above 加载更多 at 616, and both
// reach 1608 on the right.
const std::vector<DesignedControl>& mainWindowDesign() {
    static const std::vector<DesignedControl> design{
        {QStringLiteral("分组框1"), QStringLiteral("QGroupBox"), {232, 32, 72, 32},
         QStringLiteral("请输入患者手机号或病历号")},
        {QStringLiteral("分组框2"), QStringLiteral("QGroupBox"), {336, 200, 64, 40}, QStringLiteral("患者")},
        {QStringLiteral("标签_热键标签"), QStringLiteral("QLabel"), {320, 256, 136, 64}, QString()},
        {QStringLiteral("透明标签1"), QStringLiteral("QLabel"), {8, 24, 152, 56}, QStringLiteral("患者手机号：")},
        {QStringLiteral("编辑框_搜索"), QStringLiteral("QLineEdit"), {160, 32, 408, 40}, QString()},
        {QStringLiteral("按钮_搜索患者"), QStringLiteral("QPushButton"), {592, 32, 136, 48},
         QStringLiteral("搜索(&s)")},
        {QStringLiteral("按钮_新建病例"), QStringLiteral("QPushButton"), {784, 24, 176, 64},
         QStringLiteral("新建病例(&q)")},
        {QStringLiteral("按钮_病例高级查询"), QStringLiteral("QPushButton"), {1000, 24, 240, 64},
         QStringLiteral("病例高级查询(&c)")},
        {QStringLiteral("列表框_患者信息"), QStringLiteral("QTableView"), {8, 104, 1600, 504}, QString()},
        {QStringLiteral("按钮_加载更多"), QStringLiteral("QPushButton"), {1384, 616, 224, 48},
         QStringLiteral("加载更多")},
        {QStringLiteral("按钮_增加病例记录"), QStringLiteral("QPushButton"), {16, 624, 248, 72},
         QStringLiteral("增加病例记录(&a)")},
        {QStringLiteral("按钮_修改患者基本信息"), QStringLiteral("QPushButton"), {336, 624, 304, 72},
         QStringLiteral("修改患者基本信息(&g)")},
        {QStringLiteral("按钮_删除患者"), QStringLiteral("QPushButton"), {680, 624, 248, 72},
         QStringLiteral("删除患者(&d)")},
        {QStringLiteral("按钮_打印处置单"), QStringLiteral("QPushButton"), {960, 624, 248, 72},
         QStringLiteral("打印处置单(&p)")},
    };
    return design;
}

// Compares names exactly and returns the first match. The fallback is static too, so the reference
// stays valid for an unknown name.
const DesignedControl& designedControl(const QString& name) {
    static const DesignedControl none;
    for (const DesignedControl& control : mainWindowDesign()) {
        if (control.name == name) return control;
    }
    return none;
}

}  // namespace qarn
