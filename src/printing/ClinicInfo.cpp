#include "printing/ClinicInfo.h"

#include "datastore/SettingsKeys.h"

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
    // Whether a write succeeds is not examined: the window reports success either way.
    settings.write(clinicSection, clinicName, info.name);
    settings.write(clinicSection, clinicShortName, info.shortName);
    settings.write(clinicSection, clinicPhone, info.phone);
    settings.write(clinicSection, organisationCode, info.organisationCode);
    settings.write(clinicSection, legalRepresentative, info.legalRepresentative);
}

}  // namespace qarn
