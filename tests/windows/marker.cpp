// Started by the tests of the program launcher: says it ran, in its current folder.
#include <cstdio>

int main()
{
    std::FILE* file = std::fopen("started.txt", "w");
    if (!file)
        return 1;
    std::fputs("exe", file);
    return std::fclose(file) == 0 ? 0 : 1;
}
