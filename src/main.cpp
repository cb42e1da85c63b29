#include <iostream>

#include "CommandLine.h"

int main(int argc, char** argv)
{
    CommandLineResult parsed = parseCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.options)
        return parsed.exitCode;
    return 0;
}
