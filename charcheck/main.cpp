#include <cstdio>

int main()
{
    std::fputs("glyphtally is not built yet.\n", stderr);
    return 1;
}
