// A stand-in for the report printer library with the same exports: it keeps every call's texts
// for the test to read back, and opens nothing. Built without PrintTreatmentReport as well, to
// stand for a library that lacks an export.
#include "Quorvane.h"

#include <string>
#include <vector>

namespace {

struct Call {
    std::string exportName;
    std::vector<std::string> texts;
};

std::vector<Call>& calls() {
    static std::vector<Call> recorded;
    return recorded;
}

void record(const char* exportName, std::initializer_list<const char*> texts) {
    Call call{exportName, {}};
    // A null pointer would crash the real library; it is kept apart from the empty text here.
    for (const char* text : texts) call.texts.push_back(text ? std::string(text) : std::string("<null>"));
    calls().push_back(std::move(call));
}

}  // namespace

extern "C" {

QUORVANE_EXPORT void QUORVANE_CALL PrintReport(const char* a1, const char* a2, const char* a3, const char* a4,
                                               const char* a5, const char* a6, const char* a7, const char* a8,
                                               const char* a9, const char* a10, const char* a11, const char* a12,
                                               const char* a13) {
    record("PrintReport", {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13});
}

#ifndef QARN_RECORDER_WITHOUT_TREATMENT_REPORT
QUORVANE_EXPORT void QUORVANE_CALL PrintTreatmentReport(const char* a1, const char* a2, const char* a3, const char* a4,
                                                        const char* a5, const char* a6, const char* a7, const char* a8,
                                                        const char* a9, const char* a10, const char* a11,
                                                        const char* a12, const char* a13, const char* a14,
                                                        const char* a15, const char* a16) {
    record("PrintTreatmentReport", {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16});
}
#endif

QUORVANE_EXPORT int RecorderCallCount() {
    return static_cast<int>(calls().size());
}

QUORVANE_EXPORT const char* RecorderExportName(int call) {
    return calls().at(static_cast<std::size_t>(call)).exportName.c_str();
}

QUORVANE_EXPORT int RecorderTextCount(int call) {
    return static_cast<int>(calls().at(static_cast<std::size_t>(call)).texts.size());
}

QUORVANE_EXPORT const char* RecorderText(int call, int index) {
    return calls().at(static_cast<std::size_t>(call)).texts.at(static_cast<std::size_t>(index)).c_str();
}

}  // extern "C"
