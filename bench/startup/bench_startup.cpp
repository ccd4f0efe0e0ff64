// Start-up to the first painted main window on the sample disc, against an independent minimal
// Qt program (one frameless window painting the same background bitmap, built from its own source
// and linked only to Qt Widgets), against that same program with the other libraries the menu
// loads before its first window linked in, which shows what loading them costs, and against the
// floor (floor_window.cpp): an independent program that does the work the menu must do before its
// first paint, in the same order, the plainest way, which shows what of the gap to the minimal
// window is that work and what is the menu's own. Also the idle memory of each: its proportional
// set (PSS), which shares each page among the processes using it, and its resident set.
//
//   tavimo_bench_startup [pairs] [disc folder] [made disc] [its first-paint program]
//                        [the minimal window built as the disc's] [the floor built as the disc's]
//
// The menu is the program's own main with a first-paint reporter linked in, copied beside the
// disc's data as the program is on a disc. Given a disc made by scripts/make-disc and the same
// program built as that disc's is (the `tavimo_first_paint` target of make-disc's build folder),
// the made disc's program is measured too, with the disc's own libraries; given the minimal
// window built there as well (`tavimo_minimal_window`), and the floor (`tavimo_floor_window`),
// the made disc's program is also set against them, peers on the same static Qt. Every run is a fresh process, timed from before it is
// spawned until it reports its first paint; the programs take turns in rotating order, so drift
// in the machine's load falls on all alike. Under offscreen Qt and under a private Xvfb, with a
// private session bus as a desktop has.
// Each figure: median and range over the pairs (default 11), and the ratio to the reference.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
    double pssMb = 0;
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

// One figure of /proc/<pid>/smaps_rollup, in MB.
double memoryMb(pid_t pid, const std::string& field)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atof(line.c_str() + field.size() + 1) / 1024.0;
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
// after `settleMs` of idling, reads its memory and ends it.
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
        run.pssMb = memoryMb(pid, "Pss");
        run.rssMb = memoryMb(pid, "Rss");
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

// A server of the benchmark's own, ended with it, that tells on a pipe where it listens.
struct Daemon {
    pid_t pid = 0;

    // Starts the program that `argv` makes for the pipe's descriptor and returns what it wrote
    // there, without its line end; empty if it did not start or tell.
    std::string start(const std::function<std::vector<std::string>(int fd)>& argv)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> strings = argv(fds[1]);
        std::vector<char*> args = pointers(strings);
        const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            pid = 0;
            return {};
        }
        pollfd wait{fds[0], POLLIN, 0};
        char buffer[512] = {};
        const bool ready = poll(&wait, 1, 10000) == 1 && read(fds[0], buffer, sizeof buffer - 1) > 0;
        close(fds[0]);
        std::string told = ready ? buffer : "";
        while (!told.empty() && (told.back() == '\n' || told.back() == '\r'))
            told.pop_back();
        return told;
    }

    ~Daemon()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// A private X server; its display number comes back through -displayfd.
struct Xvfb {
    Daemon server;
    std::string display;

    bool start()
    {
        // A display number that neither a lock file nor a socket claims: servers started with
        // -nolock leave no lock file, and -displayfd alone would pick their number.
        int number = 100 + getpid() % 400;
        auto taken = [](int n) {
            return fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                   fs::exists("/tmp/.X11-unix/X" + std::to_string(n));
        };
        while (taken(number))
            ++number;
        const std::string told = server.start([number](int fd) {
            return std::vector<std::string>{"Xvfb",   ":" + std::to_string(number), "-displayfd", std::to_string(fd),
                                            "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        });
        if (told.empty())
            return false;
        display = ":" + std::to_string(std::atoi(told.c_str()));
        return true;
    }
};

// A private session bus, as every desktop session has one: without it, the toolkit's
// accessibility bridge, which a program meets as soon as a widget tells it of a change, spends
// its time looking for one (through the X server, then by starting dbus-launch) instead of
// connecting, which no user's desktop would have it do.
struct SessionBus {
    Daemon server;
    std::string address;

    bool start()
    {
        address = server.start([](int fd) {
            return std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                            "--print-address=" + std::to_string(fd)};
        });
        return !address.empty();
    }
};

struct Program {
    const char* name;
    std::vector<std::string> argv;
    fs::path folder; // where it runs: its disc
    std::vector<Run> runs;
    std::vector<const char*> peers = {}; // the names of other programs to set it against
};

void report(const char* platform, std::vector<Program>& programs)
{
    // PSS is what a process costs the machine, but shares a shared library's pages among every
    // process that maps it, other Qt programs' included, where a static program shares nothing:
    // the resident set beside it shows what each maps in all.
    constexpr double Run::*figures[] = {&Run::ms, &Run::pssMb, &Run::rssMb};
    const std::vector<Run>& reference = programs.front().runs;
    std::printf("\n%s, %zu pairs: start-up to the first paint (ms), idle PSS and resident set (MB)\n", platform,
                reference.size());
    std::printf("  %-48s", "");
    for (const char* heading : {"start-up median [range]", "PSS median [range]", "resident median [range]"})
        std::printf(" %22s %6s  ", heading, "ratio");
    std::printf("\n");
    // The ratios of each pair of `p` against `peer`: median, then the range.
    auto ratios = [&](const Program& p, const std::vector<Run>& peer, double Run::*figure) {
        std::vector<double> r;
        for (size_t i = 0; i < p.runs.size(); ++i)
            r.push_back(p.runs[i].*figure / (peer[i].*figure));
        return stats(r);
    };
    for (Program& p : programs) {
        std::string pairs;
        std::printf("  %-48s", p.name);
        for (double Run::*figure : figures) {
            std::vector<double> values;
            for (const Run& run : p.runs)
                values.push_back(run.*figure);
            const Stats v = stats(values), r = ratios(p, reference, figure);
            std::printf(" %6.1f [%5.1f, %5.1f] %6.2f  ", v.median, v.low, v.high, r.median);
            char range[48];
            std::snprintf(range, sizeof range, " %22s [%.2f, %.2f]  ", "", r.low, r.high);
            pairs += range;
        }
        std::printf("\n");
        if (&p != &programs.front())
            std::printf("  %-48s%s\n", "  pair ratios", pairs.c_str());
        for (const char* name : p.peers) {
            const auto peer = std::find_if(programs.begin(), programs.end(),
                                           [&](const Program& q) { return q.name == std::string(name); });
            if (peer == programs.end())
                continue;
            std::printf("  %-48s", ("  against the " + std::string(name)).c_str());
            for (double Run::*figure : figures) {
                const Stats r = ratios(p, peer->runs, figure);
                char range[48];
                std::snprintf(range, sizeof range, "[%.2f, %.2f]", r.low, r.high);
                std::printf(" %22s %6.2f  ", range, r.median);
            }
            std::printf("\n");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    // Absolute: the programs run in a folder of their own.
    const fs::path disc = fs::absolute(argc > 2 ? fs::path(argv[2]) : fs::path(TAVIMO_SAMPLE_DISC));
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

    const char* const floorName = "floor (the menu's work, plainly)";
    std::vector<Program> allPrograms = {
        {"minimal Qt Widgets window", {TAVIMO_BENCH_MINIMAL, bitmap.string()}, menuDisc, {}},
        {"minimal window + the menu's libraries", {TAVIMO_BENCH_MINIMAL_LIBS, bitmap.string()}, menuDisc, {}},
        {floorName, {TAVIMO_BENCH_FLOOR}, menuDisc, {}},
        {"tavimo on the sample disc", {(menuDisc / "tavimo").string()}, menuDisc, {}, {floorName}},
    };
    if (argc > 4) {
        // The made disc's data and libraries beside the reporting program, which finds them
        // through the same RUNPATH as the disc's own.
        const fs::path made = work / "made";
        fs::create_directories(made);
        for (const fs::directory_entry& entry : fs::directory_iterator(argv[3])) {
            if (entry.path().filename() != "tavimo")
                fs::create_directory_symlink(fs::absolute(entry.path()), made / entry.path().filename());
        }
        if (!fs::is_directory(made / "MENUDATA" / "LIB"))
            fail(std::string(argv[3]) + " is not a disc made by make-disc");
        fs::copy_file(argv[4], made / "tavimo");
        allPrograms.push_back({"tavimo of the made disc", {(made / "tavimo").string()}, made, {}});
        const size_t madeMenu = allPrograms.size() - 1;
        if (argc > 5) {
            // The minimal window built as the disc's program is, on the disc's libraries.
            fs::copy_file(argv[5], made / "minimal");
            allPrograms.push_back(
                {"minimal window built as the disc's", {(made / "minimal").string(), bitmap.string()}, made, {}});
            allPrograms[madeMenu].peers.push_back(allPrograms.back().name);
        }
        if (argc > 6) {
            // And the floor, which finds the disc's SDL and libopenmpt as the disc's program does.
            fs::copy_file(argv[6], made / "floor");
            allPrograms.push_back({"floor built as the disc's", {(made / "floor").string()}, made, {}});
            allPrograms[madeMenu].peers.push_back(allPrograms.back().name);
        }
    }
    const char* audio = std::getenv("SDL_AUDIODRIVER");
    std::vector<std::pair<std::string, std::string>> common = {
        {"XDG_RUNTIME_DIR", (work / "runtime").string()},
        {"SDL_AUDIODRIVER", audio && *audio ? audio : "dummy"},
    };
    SessionBus bus;
    const bool haveBus = bus.start();
    common.push_back({"DBUS_SESSION_BUS_ADDRESS", haveBus ? bus.address : ""});
    constexpr int kSettleMs = 700; // the music is playing and the menu is idle by then

    std::printf("tavimo_bench_startup: %d pairs; audio driver %s; %s; each run idles %d ms before its memory "
                "is read\n",
                pairs, common[1].second.c_str(),
                haveBus ? "a private session bus" : "no session bus (dbus-daemon did not start)", kSettleMs);

    // A made disc carries only the X11 platform.
    const size_t offscreenPrograms = 4;
    auto runAll = [&](const char* platform, std::vector<std::pair<std::string, std::string>> env, size_t count) {
        std::vector<Program> programs(allPrograms.begin(), allPrograms.begin() + std::ptrdiff_t(count));
        env.insert(env.end(), common.begin(), common.end());
        const std::vector<std::string> envp = environment(env);
        for (Program& p : programs) {
            p.runs.clear();
            measure(p.argv, p.folder, envp, 0); // warms the file cache; not counted
        }
        for (int i = 0; i < pairs; ++i) {
            for (size_t k = 0; k < programs.size(); ++k) {
                Program& p = programs[(k + size_t(i)) % programs.size()];
                p.runs.push_back(measure(p.argv, p.folder, envp, kSettleMs));
            }
        }
        report(platform, programs);
    };

    runAll("offscreen", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
           offscreenPrograms);
    Xvfb xvfb;
    if (xvfb.start())
        runAll(("xcb on Xvfb " + xvfb.display).c_str(),
               {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", xvfb.display}, {"WAYLAND_DISPLAY", ""}}, allPrograms.size());
    else
        std::printf("\nno Xvfb: the xcb figures are left out\n");
    std::printf("\ngoal: start-up at most 1.30 (1.20 at best) and PSS at most 1.40 times the minimal window\n");

    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
}
