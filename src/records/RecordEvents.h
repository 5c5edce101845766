#pragma once

#include <QObject>

namespace qarn {

// Announces changes of the stored records to whoever shows them. The store announces each change
// it makes once it is complete, and every kind at once when it finds that another program changed
// the same records. Receivers are called at once, before the change's caller goes on.
class RecordEvents : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // A patient was added, edited or deleted, or the new-case entry filed a case under a patient it
    // found: what the patient list shows may differ.
    void patientsChanged();
    // A patient's age was corrected, which no list shows.
    void patientDetailsChanged();
    void casesChanged();
    void doctorsChanged();
    void phrasesChanged();
    void templatesChanged();

    // A save of a patient or case that the user confirmed is complete and its success was shown:
    // the moment for the after-save backup.
    void saveCompleted();

    // A save (or deletion) whose outcome was unknown when the connection to the server broke during
    // it turned out to be stored or not, once the server could be asked again.
    void unknownSaveSettled(bool stored);
};

}  // namespace qarn
