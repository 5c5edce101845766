#pragma once

namespace qarn {

// From process start to the end of the message loop; returns the process's exit code.
int runProgram(int argc, char** argv);

// The end of every run: the shared cursor first, then the database.
void releaseProgramValues();

}  // namespace qarn
