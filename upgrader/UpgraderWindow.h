#pragma once

#include "update/UpdateInfo.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace qarn {

// Tells the user that a newer version exists, with its notes, and offers its download page.
// It only shows and asks: opening the page is the caller's, on openDownloadPageRequested.
class UpgraderWindow : public QDialog {
    Q_OBJECT

public:
    UpgraderWindow(const UpdateInfo& offer, int installedVersion, QWidget* parent = nullptr);

    // Keeps the window open and tells the user to open the address by hand.
    void showOpenFailed();

Q_SIGNALS:
    void openDownloadPageRequested();

private:
    QLabel* status_ = nullptr;
};

}  // namespace qarn
