#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qarn {

struct ClinicRecords;

// 数据备份还原设置: the backup folder, the automatic backup and its moment, backup now, restore,
// clearing all data and the two folders. Opened modally; it has no title text.
class BackupWindow : public QDialog {
    Q_OBJECT

public:
    explicit BackupWindow(ClinicRecords& records, QWidget* parent = nullptr);

    void chooseBackupFolder();
    void switchClicked(bool checked);
    void momentChosen(int index);
    void backUpNow();
    void restoreBackup();
    QString backupFilter();
    void clearAllData();
    void openBackupFolder();
    void openDataFolder();

private:
    void buildControls();

    ClinicRecords& records_;
    QLineEdit* folderBox_ = nullptr;
    QCheckBox* switchBox_ = nullptr;
    QComboBox* momentBox_ = nullptr;
};

}  // namespace qarn
