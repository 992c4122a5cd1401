#include <cstdio>

int main()
{
    std::fputs("quorvane is not built yet.\n", stderr);
    return 1;
}
