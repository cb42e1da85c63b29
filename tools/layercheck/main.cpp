#include <fstream>
#include <iostream>
#include <string>

#include "LayerCheck.h"

// Prints every violation of the layers' include rules and exits with 1, or a line saying all
// is in order and exits with 0.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <layer manifest> <source root>\n";
        return 1;
    }
    std::ifstream manifest(argv[1]);
    if (!manifest) {
        std::cout << "no layer manifest at " << argv[1] << "\n";
        return 1;
    }
    const LayerCheckReport report = checkLayers(argv[2], manifest);
    for (const std::string& violation : report.violations)
        std::cout << violation << "\n";
    if (!report.violations.empty())
        return 1;
    std::cout << "layers and includes are in order (" << report.files << " files)\n";
    return 0;
}
