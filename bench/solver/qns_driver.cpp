// Development program: runs the solver console on a command file and writes
// the report (to the named file, or to standard output), or gives the
// interactive prompt when no command file is named.
//
//   qns_driver [command-file [report-file]]
#include <cstdio>

#include "cs_solver.h"

int main(int argc, char **argv) {
    if (argc > 3) {
        std::fprintf(stderr, "usage: qns_driver [command-file [report-file]]\n");
        return 2;
    }
    const char *input = argc > 1 ? argv[1] : "";
    const char *output = argc > 2 ? argv[2] : "";
    return Driver(input, output) ? 0 : 1;
}
