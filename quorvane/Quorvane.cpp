#include "Quorvane.h"

// The page layout and the printer dialog are not part of this library yet: both calls accept
// their texts and return at once, so the program's print commands run through to the end.

void QUORVANE_CALL PrintReport(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*) {}

void QUORVANE_CALL PrintTreatmentReport(const char*, const char*, const char*, const char*, const char*, const char*,
                                        const char*, const char*, const char*, const char*, const char*, const char*,
                                        const char*, const char*, const char*, const char*) {}
