/*
 * Passes the arguments after the program name to run_tool and returns its result as the exit
 * status.
 */
#include <string_view>
#include <vector>

#include "report/run_tool.hpp"

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return orvika::report::run_tool(arguments);
}
