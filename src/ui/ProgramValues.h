#pragma once

#include "datastore/Database.h"
#include "datastore/Settings.h"
#include "datastore/TableCursor.h"
#include "datastore/TextSearchIndex.h"

#include <QList>
#include <QString>
#include <array>
#include <memory>

namespace qarn {

// The values every window shares, created before MainWindow and kept until the end.
struct ProgramValues {
    QString runDirectory;       // folder of the executable, no trailing separator
    QString dataDirectory;      // runDirectory + "/sqlite/"
    QString resourceDirectory;  // runDirectory + "/资源数据/"

    int programVersion = 4;
    int screenDpi = 96;
    int hotKeyId = 0;

    Database database;
    TableCursor cursor;
    // The patients' searched texts in memory, made when a fuzzy search is first wanted; it goes
    // before the database it listens to.
    std::unique_ptr<TextSearchIndex> patientSearchIndex;

    QString currentMedicalRecordId;
    int patientListNext = 1;
    bool patientListIsSearchResult = false;
    int selectedCaseRecordNo = 0;
    QList<int> visitRecordNos{0};

    // The chosen template's nine case texts, handed to the window that asked for it.
    std::array<QString, 9> templateHandover;

    int phraseCategory = 0;
    QString pickedPhraseText;

    enum class TemplateEditMode { Add, Edit };
    TemplateEditMode templateEditMode = TemplateEditMode::Add;
    int templateEditNumber = 0;
};

// The one set of program-wide values.
ProgramValues& program();

// Makes fresh values for a run directory (start-up once; tests before each test).
void resetProgramValues(const QString& runDirectory);

// The settings file ResourceDirectory + "qarn_setting.ini".
Settings programSettings();

// Re-opens the shared cursor on a table of the program's database (see TableId).
bool selectTable(int tableId);

// Full path of a sound cue under ResourceDirectory + "音效/", played without waiting.
void playCue(const QString& fileName, bool loop = false);

}  // namespace qarn
