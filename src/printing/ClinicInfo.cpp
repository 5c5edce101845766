#include "printing/ClinicInfo.h"

#include "records/ClinicSettings.h"

namespace qarn {

ClinicInfo readClinicInfo(const Settings& settings) {
    using namespace settingkeys;
    return {settings.read(clinicSection, clinicName), settings.read(clinicSection, clinicShortName),
            settings.read(clinicSection, clinicPhone), settings.read(clinicSection, organisationCode),
            settings.read(clinicSection, legalRepresentative)};
}

bool clinicInfoAcceptable(const ClinicInfo& info) {
    return !info.name.isEmpty() && !info.shortName.isEmpty();
}

void writeClinicInfo(Settings& settings, const ClinicInfo& info) {
    using namespace settingkeys;
    // Whether the write succeeds is not examined: the window reports success either way. The five
    // keys go in one replacement of the file, so a killed program never leaves a mix of old and new.
    settings.writeAll({{clinicSection, clinicName, info.name},
                       {clinicSection, clinicShortName, info.shortName},
                       {clinicSection, clinicPhone, info.phone},
                       {clinicSection, organisationCode, info.organisationCode},
                       {clinicSection, legalRepresentative, info.legalRepresentative}});
}

}  // namespace qarn
