// What the background music costs while the menu runs: CPU time to render 60 seconds of the
// sample module at 48 kHz stereo through the music layer's render path (the function the audio
// device's callback runs, in the device's 512-frame blocks), as a share of one core in real time,
// beside libopenmpt rendering the same alone. Also the time the start-up sequence of library calls
// keeps the caller waiting, first with the warm-up the layer does at program load and once more.
//
//   tavimo_bench_music [module file] [runs]
//
// Each figure is the median of the runs (default 7).
#include "musiclib/engine.h"
#include "musiclib/midas.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 60;
constexpr int kBlock = 512;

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

// Wall time of the calls the menu makes before it reads its catalogue, in milliseconds.
double startSequenceMs(const char* file)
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
    MIDASstopModule(playback);
    MIDASfreeModule(module);
    MIDAScloseChannels();
    MIDASstopBackgroundPlay();
    MIDASclose();
    return ms;
}

// The start-up calls in a fresh process (this program again), after `headStartMs` of waiting.
double freshStartSequenceMs(const char* self, const char* file, int headStartMs)
{
    const std::string command = std::string("'") + self + "' --start-sequence " + std::to_string(headStartMs)
                                + " '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    double ms = -1.0;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &ms) != 1)
            ms = -1.0;
        pclose(pipe);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--start-sequence") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        std::printf("%f\n", startSequenceMs(argv[3]));
        return 0;
    }
    const char* file = argc > 1 ? argv[1] : TAVIMO_SAMPLE_MODULE;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    // The layer builds libopenmpt's tables on a thread it starts at program load. Right at the
    // start of a process they are not ready yet; in the menu Qt's own start-up (some tens of ms)
    // comes first, which the head start stands for.
    std::vector<double> cold, headStart;
    for (int i = 0; i < std::min(runs, 5); ++i) {
        cold.push_back(freshStartSequenceMs(argv[0], file, 0));
        headStart.push_back(freshStartSequenceMs(argv[0], file, 50));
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
    return 0;
}
