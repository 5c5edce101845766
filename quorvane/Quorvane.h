#pragma once

// The report printer library: lays out and prints case reports and disposal forms.
// Every text is NUL-terminated UTF-8 (except the two trailing ones of PrintTreatmentReport);
// an absent value is passed as the empty text, never as a null pointer. Calls are synchronous.

#ifdef _WIN32
#define QUORVANE_CALL __stdcall
#define QUORVANE_EXPORT __declspec(dllexport)
#else
#define QUORVANE_CALL
#define QUORVANE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A case report: title, patient name, gender, telephone, age, identity-card number, ethnic group,
// home address, occupation, marital status, case text, print date (empty: no date), doctor's
// signature switch (a single blank: signature wanted; empty: none).
QUORVANE_EXPORT void QUORVANE_CALL PrintReport(const char* title, const char* patientName, const char* gender,
                                               const char* phone, const char* age, const char* idCardNumber,
                                               const char* ethnicGroup, const char* homeAddress, const char* occupation,
                                               const char* maritalStatus, const char* caseText, const char* printDate,
                                               const char* doctorSignature);

// A disposal form: title, visit date and time, treatment number, patient name, gender, age,
// telephone, department, home address, chief complaint, present illness, physical examination,
// diagnosis, prescription or treatment, and two texts that are always empty.
QUORVANE_EXPORT void QUORVANE_CALL PrintTreatmentReport(
    const char* title, const char* visitDateTime, const char* treatmentNumber, const char* patientName,
    const char* gender, const char* age, const char* phone, const char* department, const char* homeAddress,
    const char* chiefComplaint, const char* presentIllness, const char* physicalExamination, const char* diagnosis,
    const char* prescription, const char* reserved1, const char* reserved2);

// For automated runs (tests, benchmarks); the program never calls it. With a non-empty path,
// the next PrintReport or PrintTreatmentReport call writes its form to that path as a PDF file,
// shows no window and returns; later calls show the preview again. An empty path cancels it.
// The file is not written when the path cannot be written to or no QGuiApplication exists.
// The environment variable QUORVANE_PDF_OUT does the same for every call while it names a file,
// for end-to-end runs of a program that knows nothing of it.
QUORVANE_EXPORT void QUORVANE_CALL QuorvaneSetPdfOutput(const char* pathUtf8);

#ifdef __cplusplus
}
#endif
