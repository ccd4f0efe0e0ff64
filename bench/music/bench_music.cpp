// What the background music costs while the menu runs. First the whole menu: the program on the
// sample disc, idle with its music playing, against openmpt123 playing the same module, both
// through a private sound server with a silent output (the share of one core that each process
// takes, all its threads counted; the two run side by side, in pairs). Then the parts: CPU time
// to render 60 seconds of the module at 48 kHz stereo through the music layer's render path (the
// function the audio device's callback runs), beside libopenmpt rendering the same alone; the time
// the start-up sequence of library calls keeps the caller waiting, first with the warm-up the
// layer does at program load and once more; and how long the stop sequence takes.
//
//   tavimo_bench_music [module file] [runs] [pairs]
//
// Each figure is the median of the runs (default 7), the whole-process one with its range over the
// pairs (default 9).
#include "musiclib/engine.h"
#include "musiclib/midas.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 60;
constexpr int kBlock = 4096; // the device's block

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The menu's settings: amplification 300 over 50 channels, 8-tap sinc, dither on.
double layerRun(const char* file)
{
    tavimo::musiclib::Engine engine;
    engine.setChannels(50);
    engine.setAmplification(300);
    engine.setOption(MIDAS_OPTION_DITHER, 1);
    engine.setOption(MIDAS_OPTION_MIXING_QUALITY, 10);
    const int32_t module = engine.load(file);
    if (module <= 0 || engine.play(module, -1) <= 0) {
        std::fprintf(stderr, "tavimo_bench_music: %s does not load as a module\n", file);
        std::exit(1);
    }
    std::vector<std::int16_t> block(2 * kBlock);
    const double start = threadCpuSeconds();
    for (int done = 0; done < kSeconds * kRate; done += kBlock)
        engine.render(block.data(), kBlock, kRate);
    return threadCpuSeconds() - start;
}

double libopenmptRun(const std::vector<char>& bytes)
{
    openmpt::module module(bytes.data(), bytes.size());
    module.set_repeat_count(-1);
    module.set_render_param(openmpt::module::RENDER_MASTERGAIN_MILLIBEL, -35);
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 8);
    std::vector<std::int16_t> block(2 * kBlock);
    const double start = threadCpuSeconds();
    for (int done = 0; done < kSeconds * kRate; done += kBlock)
        module.read_interleaved_stereo(kRate, kBlock, block.data());
    return threadCpuSeconds() - start;
}

// Wall time of the calls the menu makes before it reads its catalogue, in milliseconds; the stop
// sequence's time goes to `stopMs`.
double startSequenceMs(const char* file, double* stopMs = nullptr)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    MIDASstartup();
    MIDASinit();
    MIDASstartBackgroundPlay(100);
    MIDASopenChannels(50);
    MIDASsetAmplification(300);
    const int32_t module = MIDASloadModule(file);
    MIDASmoduleInfo info;
    MIDASgetModuleInfo(module, &info);
    MIDASsetOption(11, 1);
    MIDASsetOption(1, 10);
    const int32_t playback = module > 0 ? MIDASplayModule(module, -1) : 0;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Long enough for the device to be open and playing, as it is when the user ends the menu.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto stop = Clock::now();
    MIDASstopModule(playback);
    MIDASfreeModule(module);
    MIDAScloseChannels();
    MIDASstopBackgroundPlay();
    MIDASclose();
    if (stopMs)
        *stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stop).count();
    return ms;
}

// The start-up calls in a fresh process (this program again), after `headStartMs` of waiting.
double freshStartSequenceMs(const char* self, const char* file, int headStartMs, double* stopMs)
{
    const std::string command =
        std::string("'") + self + "' --start-sequence " + std::to_string(headStartMs) + " '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    double ms = -1.0;
    if (pipe) {
        if (std::fscanf(pipe, "%lf %lf", &ms, stopMs) != 2)
            ms = -1.0;
        pclose(pipe);
    }
    return ms;
}

// ---- the whole process -----------------------------------------------------------------------

// CPU time of every thread of `pid` so far, in seconds.
double processCpuSeconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            double ns = 0;
            if (stat >> ns)
                total += ns * 1e-9;
        }
        closedir(dir);
    }
    return total;
}

struct Spawned {
    pid_t pid = 0;
    ~Spawned() { end(); }
    void end()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = 0;
        }
    }
};

// Starts `argv` in `folder` with `env` added to this process's environment, quiet.
bool spawn(Spawned& process, std::vector<std::string> argv, const std::string& folder,
           const std::vector<std::string>& env)
{
    std::vector<std::string> all(env);
    for (char** e = environ; *e; ++e)
        all.emplace_back(*e); // the first of a name wins
    std::vector<char*> args, envp;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : all)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int result = posix_spawnp(&process.pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        process.pid = 0;
    return result == 0;
}

// A sound server of our own with a silent output, so that both players do the real work of
// feeding one without a sound card or anyone's session being needed.
struct SoundServer {
    Spawned process;
    std::string folder, address;

    bool start()
    {
        char pattern[] = "/tmp/tavimo-bench-music-XXXXXX";
        if (!mkdtemp(pattern))
            return false;
        folder = pattern;
        const std::string socket = folder + "/native";
        if (!spawn(process,
                   {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                    "--log-target=stderr", "-L", "module-null-sink sink_name=silent", "-L",
                    "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                   folder, {"HOME=" + folder, "XDG_RUNTIME_DIR=" + folder}))
            return false;
        for (int i = 0; i < 100; ++i) {
            struct stat st {};
            if (::stat(socket.c_str(), &st) == 0) {
                address = "unix:" + socket;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    ~SoundServer()
    {
        process.end();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
};

struct Range {
    double median, low, high;
};

Range range(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// The idle menu with its music against openmpt123 playing the same module, side by side; each
// pair settles for a second, then both are measured over the same `seconds`.
void wholeProcess(const std::string& disc, const std::string& module, int pairs, double seconds)
{
    SoundServer server;
    if (!server.start()) {
        std::printf("whole process: no pulseaudio to play through, left out\n");
        return;
    }
    char runtime[] = "/tmp/tavimo-bench-music-rt-XXXXXX";
    if (!mkdtemp(runtime))
        return;
    const std::vector<std::string> menuEnv = {"QT_QPA_PLATFORM=offscreen", std::string("XDG_RUNTIME_DIR=") + runtime,
                                              "SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=" + server.address};
    std::vector<double> menu, player, ratio;
    for (int i = 0; i < pairs; ++i) {
        Spawned a, b;
        if (!spawn(a, {disc + "/tavimo"}, disc, menuEnv) ||
            !spawn(b, {"openmpt123", "--batch", "-q", "--repeat", "-1", module}, "",
                   {"PULSE_SERVER=" + server.address})) {
            std::printf("whole process: could not start the menu or openmpt123, left out\n");
            std::filesystem::remove_all(runtime);
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double a0 = processCpuSeconds(a.pid), b0 = processCpuSeconds(b.pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double a1 = processCpuSeconds(a.pid), b1 = processCpuSeconds(b.pid);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        menu.push_back((a1 - a0) / wall * 100.0);
        player.push_back((b1 - b0) / wall * 100.0);
        ratio.push_back(menu.back() / player.back());
    }
    std::filesystem::remove_all(runtime);
    const Range m = range(menu), p = range(player), r = range(ratio);
    std::printf("whole process, idle with the music playing through a silent sound server, %d pairs of %.0f s:\n",
                pairs, seconds);
    std::printf("  menu on the sample disc:   %.3f %% of one core [%.3f, %.3f]\n", m.median, m.low, m.high);
    std::printf("  openmpt123, same module:   %.3f %% of one core [%.3f, %.3f]\n", p.median, p.low, p.high);
    std::printf("  ratio:                     %.2f [%.2f, %.2f]   (goal: the menu at most 0.5 %% of one core)\n",
                r.median, r.low, r.high);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--start-sequence") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        double stopMs = 0;
        const double startMs = startSequenceMs(argv[3], &stopMs);
        std::printf("%f %f\n", startMs, stopMs);
        return 0;
    }
    const char* file = argc > 1 ? argv[1] : TAVIMO_SAMPLE_MODULE;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;

    wholeProcess(TAVIMO_SAMPLE_DISC, file, pairs, 4.0);
    // The start and stop sequences below play through SDL's timed null device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // The layer builds libopenmpt's tables on a thread it starts at program load. Right at the
    // start of a process they are not ready yet; in the menu Qt's own start-up (some tens of ms)
    // comes first, which the head start stands for.
    std::vector<double> cold, headStart, stop;
    for (int i = 0; i < std::min(runs, 5); ++i) {
        double stopMs = 0;
        cold.push_back(freshStartSequenceMs(argv[0], file, 0, &stopMs));
        headStart.push_back(freshStartSequenceMs(argv[0], file, 50, &stopMs));
        stop.push_back(stopMs);
    }

    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<double> layer, alone;
    for (int i = 0; i < runs; ++i) {
        layer.push_back(layerRun(file));
        alone.push_back(libopenmptRun(bytes));
    }
    const double layerCpu = median(layer), aloneCpu = median(alone);
    std::printf("module: %s\n", file);
    std::printf("render %d s at %d Hz stereo in %d-frame blocks, median of %d runs:\n", kSeconds, kRate, kBlock, runs);
    const char* row = "  %-18s %7.1f ms CPU = %.3f %% of one core\n";
    std::printf(row, "through the layer:", layerCpu * 1e3, layerCpu / kSeconds * 100.0);
    std::printf(row, "libopenmpt alone:", aloneCpu * 1e3, aloneCpu / kSeconds * 100.0);
    std::printf("start-up calls (startup .. play) in a fresh process, wall time, median:\n");
    std::printf("  right at program start:    %6.2f ms\n", median(cold));
    std::printf("  after a 50 ms head start:  %6.2f ms\n", median(headStart));
    std::printf("stop sequence (stop .. close) with the device playing, wall time, median:\n");
    std::printf("  %6.2f ms\n", median(stop));
    return 0;
}
