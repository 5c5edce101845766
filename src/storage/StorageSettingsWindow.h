#pragma once

#include "records/ClinicSettings.h"
#include "server/StorageSettings.h"
#include "storage/StorageOpeners.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace qarn {

// 数据存储设置: whether the records stay in the file on this PC or live on the clinic's server,
// where that server is, a test of the connection, and the copy of this PC's records to a new server.
class StorageSettingsWindow : public QDialog {
    Q_OBJECT
public:
    StorageSettingsWindow(const Settings& settings, LocalRecordsCopier copyLocalRecords,
                          const QString& sessionPassword, QWidget* parent = nullptr);

    // What the password box holds: never written anywhere.
    QString enteredPassword() const;

private:
    StorageSettings entered() const;
    ServerAddress enteredAddress() const;
    void testConnection();
    void copyLocalRecords();
    void save();
    void showServerRows();

    Settings settings_;
    LocalRecordsCopier copyLocalRecords_;
    QRadioButton* localChoice_ = nullptr;
    QRadioButton* serverChoice_ = nullptr;
    QLineEdit* addressBox_ = nullptr;
    QSpinBox* portBox_ = nullptr;
    QLineEdit* databaseBox_ = nullptr;
    QLineEdit* userBox_ = nullptr;
    QComboBox* encryptionBox_ = nullptr;
    QLineEdit* passwordBox_ = nullptr;
    QWidget* serverRows_ = nullptr;
};

}  // namespace qarn
