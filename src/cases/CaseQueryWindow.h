#pragma once

#include "cases/CaseQueryPrinting.h"

#include "ui/ChangeFollower.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qarn {

class CaseQueryModel;
struct ClinicRecords;

// The cases of all patients visited on a day, in a month or in a range of days, to show, edit,
// print or delete.
class CaseQueryWindow : public QDialog {
    Q_OBJECT

public:
    explicit CaseQueryWindow(ClinicRecords& records, QWidget* parent = nullptr);

    CaseQueryModel& model() { return *model_; }

    // Lists the cases of the chosen period again.
    void runQuery();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void periodChosen();
    std::optional<QueryCaseChoice> chosenCase() const;
    void showCase();
    void editCase();
    void deleteCase();
    void focusList();

    ClinicRecords& records_;
    ChangeFollower follower_;
    // A query has filled the list at least once, so it follows changes from then on.
    bool queried_ = false;
    CaseQueryModel* model_ = nullptr;
    QComboBox* period_ = nullptr;
    QLineEdit* startDate_ = nullptr;
    QLineEdit* endDate_ = nullptr;
    QPushButton* queryButton_ = nullptr;
    QTableView* list_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QLineEdit* printDate_ = nullptr;
};

}  // namespace qarn
