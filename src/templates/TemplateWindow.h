#pragma once

#include "ui/ChangeFollower.h"

#include <QDialog>

class QPushButton;
class QTableView;

namespace qarn {

struct ClinicRecords;
class TemplateListModel;

// 病例模板管理: the templates fifty at a time, with add, edit, delete, export and import.
class TemplateWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int pageSize = 50;

    explicit TemplateWindow(ClinicRecords& records, QWidget* parent = nullptr);

    // Appends the page from record number `start`, with the 加载更多 rule.
    void loadPage(int start);
    void loadMore();
    void addTemplate();
    void editTemplate();
    void deleteTemplate();
    void exportTemplates();
    void importTemplates();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Reads the page from `start` and appends it, after emptying the list when `fromTop`; when the
    // server cannot be reached, the list stays as it was.
    void showPage(int start, bool fromTop);
    void reloadFirstPage();
    int selectedRow() const;

    ClinicRecords& records_;
    QTableView* list_ = nullptr;
    TemplateListModel* rows_ = nullptr;
    QPushButton* loadMoreButton_ = nullptr;
    ChangeFollower follower_;
};

}  // namespace qarn
