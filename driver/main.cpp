#include <cstdio>

int main() {
    std::fputs("orvika: the driver is not built yet\n", stderr);
    return 1;
}
