/*
 * Hands the arguments after the program name to run_sites and returns its status.
 */
#include <string_view>
#include <vector>

#include "sites/run_sites.hpp"

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return orvika::sites::run_sites(arguments);
}
