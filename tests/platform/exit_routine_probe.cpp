// Registers an exit routine that prints "routine" and then ends in the way named by its
// argument: "end" (EndProgram), "return" (end of main), "exit" (std::exit), "nested"
// (EndProgram called from inside the routine itself), "twice" (two routines).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/program.h"

namespace {
void PrintRoutine() {
    std::fputs("routine\n", stdout);
}
void PrintSecond() {
    std::fputs("second\n", stdout);
}
void EndFromRoutine() {
    std::fputs("routine\n", stdout);
    EndProgram(4);
}
}  // namespace

int main(int argc, char** argv) {
    const char* how = argc > 1 ? argv[1] : "return";
    if (std::strcmp(how, "nested") == 0) {
        RegisterExitRoutine(EndFromRoutine);
        EndProgram(3);
    }
    RegisterExitRoutine(PrintRoutine);
    std::fputs("started\n", stdout);  // buffered: EndProgram must flush it
    if (std::strcmp(how, "end") == 0) EndProgram(3);
    if (std::strcmp(how, "exit") == 0) std::exit(5);
    if (std::strcmp(how, "twice") == 0) {
        RegisterExitRoutine(PrintSecond);
        EndProgram(0);
    }
    return 7;
}
