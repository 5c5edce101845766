#pragma once

#include "records/CaseRecord.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QTableView;

namespace qarn {

struct ClinicRecords;
class TemplateListModel;

// 选择病例模板: the templates twenty at a time, a search by number, and the choice of one, whose
// nine case texts the opening window copies into its fields.
class TemplatePickerWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int pageSize = 20;

    explicit TemplatePickerWindow(ClinicRecords& records, QWidget* parent = nullptr);

    // The chosen template's nine texts; nothing while none was chosen.
    const std::optional<CaseTexts>& chosen() const { return chosen_; }
    // The record number the next load starts at.
    int startNumber() const { return start_; }

    void loadMore();
    // 按钮_搜索 and Enter in the search box: a search by number, or the next page when it is empty.
    void search();
    void chooseTemplate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();

    ClinicRecords& records_;
    int start_ = 1;
    std::optional<CaseTexts> chosen_;
    QTableView* list_ = nullptr;
    TemplateListModel* rows_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
};

}  // namespace qarn
