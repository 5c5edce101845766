#pragma once

namespace qarn {

// Run once shortly after start-up: insists on at least one doctor (may end the program).
void checkDoctorsAtStartup();

}  // namespace qarn
