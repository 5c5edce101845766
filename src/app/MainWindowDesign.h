#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace qarn {

// One control of MainWindow as designed: its name, kind, place in the client area and text.
struct DesignedControl {
    QString name;
    QString kind;  // the Qt class
    QRect rect;
    QString text;  // caption, label text or group title; empty for boxes and lists
};

inline constexpr QSize mainWindowClientSize{1622, 795};

// Every control of MainWindow's client area, in the order it is created (the group boxes first, so
// that the controls over them stay on top).
const std::vector<DesignedControl>& mainWindowDesign();

// The designed control with that name; the empty design when there is none.
const DesignedControl& designedControl(const QString& name);

}  // namespace qarn
