// Start-up to the first painted main window on the sample disc, against an independent minimal
// Qt program (one frameless window painting the same background bitmap, built from its own source
// and linked only to Qt Widgets), and against that same program with the other libraries the menu
// loads before its first window linked in, which shows what loading them costs. Also the idle
// resident memory of each.
//
//   tavimo_bench_startup [pairs] [disc folder]
//
// The menu is the program's own main with a first-paint reporter linked in, copied beside the
// disc's data as the program is on a disc. Every run is a fresh process, timed from before it is
// spawned until it reports its first paint; the programs take turns in rotating order, so drift
// in the machine's load falls on all alike. Under offscreen Qt and under a private Xvfb.
// Each figure: median and range over the pairs (default 11), and the ratio to the reference.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Run {
    double ms = 0;
    double rssMb = 0;
};

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "tavimo_bench_startup: %s\n", what.c_str());
    std::exit(1);
}

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double rssMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& overrides)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(overrides.begin(), overrides.end(), [&](const auto& o) { return o.first == name; }))
            env.push_back(entry);
    }
    for (const auto& [name, value] : overrides) {
        if (!value.empty())
            env.push_back(name + "=" + value);
    }
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Spawns `argv` in `folder` with the report pipe as descriptor 3 and waits for its byte; then,
// after `settleMs` of idling, reads its resident set and ends it.
Run measure(std::vector<std::string> argv, const fs::path& folder, std::vector<std::string> env, int settleMs)
{
    // The programs' warnings go to a log beside the disc copy rather than between the figures.
    const std::string log = (folder.parent_path() / "programs.log").string();
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> args = pointers(argv), envp = pointers(env);
    const double start = nowMs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    if (spawned != 0)
        fail(argv[0] + ": " + std::strerror(spawned));
    pollfd wait{report[0], POLLIN, 0};
    char byte = 0;
    const bool painted = poll(&wait, 1, 30000) == 1 && read(report[0], &byte, 1) == 1;
    Run run;
    run.ms = nowMs() - start;
    close(report[0]);
    if (painted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        run.rssMb = rssMb(pid);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!painted)
        fail(argv[0] + " did not report a painted window; its messages are in " + log);
    return run;
}

struct Stats {
    double median, low, high;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// A private X server; its display number comes back through -displayfd.
struct Xvfb {
    pid_t pid = 0;
    std::string display;

    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // A display number that neither a lock file nor a socket claims: servers started with
        // -nolock leave no lock file, and -displayfd alone would pick their number.
        int number = 100 + getpid() % 400;
        auto taken = [](int n) {
            return fs::exists("/tmp/.X" + std::to_string(n) + "-lock")
                   || fs::exists("/tmp/.X11-unix/X" + std::to_string(n));
        };
        while (taken(number))
            ++number;
        std::vector<std::string> argv = {"Xvfb", ":" + std::to_string(number), "-displayfd", std::to_string(fds[1]),
                                         "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> args = pointers(argv);
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            pid = 0;
            return false;
        }
        pollfd wait{fds[0], POLLIN, 0};
        char buffer[32] = {};
        const bool ready = poll(&wait, 1, 10000) == 1 && read(fds[0], buffer, sizeof buffer - 1) > 0;
        close(fds[0]);
        if (!ready)
            return false;
        display = ":" + std::to_string(std::atoi(buffer));
        return true;
    }

    ~Xvfb()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct Program {
    const char* name;
    std::vector<std::string> argv;
    std::vector<Run> runs;
};

void report(const char* platform, std::vector<Program>& programs)
{
    const std::vector<Run>& reference = programs.front().runs;
    std::printf("\n%s, %zu pairs: start-up to the first paint (ms) and idle resident set (MB)\n", platform,
                reference.size());
    std::printf("  %-40s %22s %8s   %22s %8s\n", "", "start-up median [range]", "ratio", "resident median [range]",
                "ratio");
    for (Program& p : programs) {
        std::vector<double> ms, rss, msRatio, rssRatio;
        for (size_t i = 0; i < p.runs.size(); ++i) {
            ms.push_back(p.runs[i].ms);
            rss.push_back(p.runs[i].rssMb);
            msRatio.push_back(p.runs[i].ms / reference[i].ms);
            rssRatio.push_back(p.runs[i].rssMb / reference[i].rssMb);
        }
        const Stats t = stats(ms), r = stats(rss), tr = stats(msRatio), rr = stats(rssRatio);
        std::printf("  %-40s %6.1f [%5.1f, %5.1f] %8.2f   %6.1f [%5.1f, %5.1f] %8.2f\n", p.name, t.median, t.low,
                    t.high, tr.median, r.median, r.low, r.high, rr.median);
        if (&p != &programs.front())
            std::printf("  %-40s %22s [%.2f, %.2f]   %22s [%.2f, %.2f]\n", "  pair ratios", "", tr.low, tr.high, "",
                        rr.low, rr.high);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const fs::path disc = argc > 2 ? fs::path(argv[2]) : fs::path(TAVIMO_SAMPLE_DISC);
    const fs::path bitmap = disc / "MENUDATA" / "GFX" / "MAIN.BMP";
    if (!fs::exists(bitmap))
        fail(bitmap.string() + " does not exist");

    // The disc as the menu sees it: its data beside a copy of the measured program.
    char pattern[] = "/tmp/tavimo-bench-startup-XXXXXX";
    if (!mkdtemp(pattern))
        fail("mkdtemp");
    const fs::path work = pattern;
    const fs::path menuDisc = work / "disc";
    fs::create_directories(menuDisc);
    fs::create_directories(work / "runtime");
    fs::permissions(work / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    for (const fs::directory_entry& entry : fs::directory_iterator(disc)) {
        if (entry.path().filename() != "tavimo")
            fs::create_directory_symlink(fs::absolute(entry.path()), menuDisc / entry.path().filename());
    }
    fs::copy_file(TAVIMO_BENCH_MENU, menuDisc / "tavimo");

    std::vector<Program> programs = {
        {"minimal Qt Widgets window", {TAVIMO_BENCH_MINIMAL, bitmap.string()}, {}},
        {"minimal window + the menu's libraries", {TAVIMO_BENCH_MINIMAL_LIBS, bitmap.string()}, {}},
        {"tavimo on the sample disc", {(menuDisc / "tavimo").string()}, {}},
    };
    const char* audio = std::getenv("SDL_AUDIODRIVER");
    std::vector<std::pair<std::string, std::string>> common = {
        {"XDG_RUNTIME_DIR", (work / "runtime").string()},
        {"SDL_AUDIODRIVER", audio && *audio ? audio : "dummy"},
    };
    constexpr int kSettleMs = 700; // the music is playing and the menu is idle by then

    std::printf("tavimo_bench_startup: %d pairs; audio driver %s; each run idles %d ms before its resident set "
                "is read\n",
                pairs, common[1].second.c_str(), kSettleMs);

    auto runAll = [&](const char* platform, std::vector<std::pair<std::string, std::string>> env) {
        env.insert(env.end(), common.begin(), common.end());
        const std::vector<std::string> envp = environment(env);
        for (Program& p : programs) {
            p.runs.clear();
            measure(p.argv, menuDisc, envp, 0); // warms the file cache; not counted
        }
        for (int i = 0; i < pairs; ++i) {
            for (size_t k = 0; k < programs.size(); ++k) {
                Program& p = programs[(k + size_t(i)) % programs.size()];
                p.runs.push_back(measure(p.argv, menuDisc, envp, kSettleMs));
            }
        }
        report(platform, programs);
    };

    runAll("offscreen", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    Xvfb xvfb;
    if (xvfb.start())
        runAll(("xcb on Xvfb " + xvfb.display).c_str(),
               {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", xvfb.display}, {"WAYLAND_DISPLAY", ""}});
    else
        std::printf("\nno Xvfb: the xcb figures are left out\n");
    std::printf("\ngoal: start-up at most 1.20 and resident set at most 1.30 times the minimal window\n");

    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
}
