#include "Quorvane.h"

#include "PreviewDialog.h"
#include "ReportForms.h"
#include "ReportLayout.h"
#include "ReportOutput.h"

#include <QApplication>
#include <QGuiApplication>
#include <memory>
#include <utility>

namespace {

using quorvane::ReportLayout;

QString text(const char* utf8) {
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// The path of the next form to be written as PDF without a window; empty: show the preview.
QString& pendingPdfPath() {
    static QString path;
    return path;
}

template <typename Form>
void present(const Form& form, std::unique_ptr<ReportLayout> (*makeLayout)(const Form&)) {
    QString pdfPath = std::exchange(pendingPdfPath(), QString());
    // For automated runs of the whole program, which cannot call QuorvaneSetPdfOutput itself.
    if (pdfPath.isEmpty()) pdfPath = qEnvironmentVariable("QUORVANE_PDF_OUT");
    if (!pdfPath.isEmpty()) {
        // Fonts need a GUI application; the layout is made only once there is one.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
        quorvane::writeReportPdf(*makeLayout(form), pdfPath);
        return;
    }
    // The program always has an application; a caller without one gets no window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    const std::unique_ptr<ReportLayout> layout = makeLayout(form);
    quorvane::PreviewDialog dialog(*layout, QApplication::activeWindow());
    dialog.exec();
}

}  // namespace

void QUORVANE_CALL PrintReport(const char* title, const char* patientName, const char* gender, const char* phone,
                               const char* age, const char* idCardNumber, const char* ethnicGroup,
                               const char* homeAddress, const char* occupation, const char* maritalStatus,
                               const char* caseText, const char* printDate, const char* doctorSignature) {
    const quorvane::CaseReportForm form{text(title),        text(patientName), text(gender),     text(phone),
                                        text(age),          text(idCardNumber), text(ethnicGroup), text(homeAddress),
                                        text(occupation),   text(maritalStatus), text(caseText),  text(printDate),
                                        text(doctorSignature)};
    present(form, &ReportLayout::caseReport);
}

// The two trailing texts are always empty and carry nothing to print.
void QUORVANE_CALL PrintTreatmentReport(const char* title, const char* visitDateTime, const char* treatmentNumber,
                                        const char* patientName, const char* gender, const char* age,
                                        const char* phone, const char* department, const char* homeAddress,
                                        const char* chiefComplaint, const char* presentIllness,
                                        const char* physicalExamination, const char* diagnosis,
                                        const char* prescription, const char*, const char*) {
    const quorvane::DisposalForm form{text(title),          text(visitDateTime),       text(treatmentNumber),
                                      text(patientName),    text(gender),              text(age),
                                      text(phone),          text(department),          text(homeAddress),
                                      text(chiefComplaint), text(presentIllness),      text(physicalExamination),
                                      text(diagnosis),      text(prescription)};
    present(form, &ReportLayout::disposalForm);
}

void QUORVANE_CALL QuorvaneSetPdfOutput(const char* pathUtf8) {
    pendingPdfPath() = text(pathUtf8);
}
