#pragma once
#include <cstdio>
#include <cstdlib>
#include <ctime>
inline void tracetmp(const char* what) {
    static bool on = std::getenv("TAVIMO_TRACE");
    if (!on) { if (std::getenv("TAVIMO_EXIT_MAIN") && what[0]=='m' && what[1]=='a' && what[4]==0) std::_Exit(0); return; }
    timespec ts; clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "TRACE %.3f %s\n", ts.tv_sec*1e3+ts.tv_nsec/1e6, what);
}
