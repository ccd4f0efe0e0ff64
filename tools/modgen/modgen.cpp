// Writes the menu's own background tune: a 4-channel ProTracker module ("M.K.") whose samples
// are synthesised here and whose patterns are written here, so the disc's music is ours to ship.
//
//   tavimo_modgen OUTPUT
//
// The output is byte-for-byte the same on every run (no clock, no random device), so the copy
// checked in under tests/data/music can be compared against a fresh one.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kChannels = 4;
constexpr int kRows = 64;
constexpr int kRowsPerBar = 16;
// Replay rate of a sample at C-2 (period 428) on a PAL Amiga: 3546895 / 428.
constexpr double kRateC2 = 3546895.0 / 428.0;

// ---- samples ---------------------------------------------------------------------------------

struct Sample {
    std::string name;
    std::vector<std::int8_t> data;
    int volume = 64;
    bool looped = false;
};

// Deterministic noise: the same bytes on every machine, unlike std::rand.
class Noise {
public:
    double next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_ = 0x2545F491u;
};

std::int8_t toSample(double v)
{
    return static_cast<std::int8_t>(std::clamp(std::lround(v * 127.0), -127L, 127L));
}

// Normalises a rendered buffer to peak `level` (0..1) and clears the first word: ProTracker
// replays the first two bytes of a one-shot sample as its idle loop.
std::vector<std::int8_t> finish(std::vector<double> wave, double level, bool oneShot)
{
    double peak = 0.0;
    for (double v : wave)
        peak = std::max(peak, std::abs(v));
    std::vector<std::int8_t> out;
    out.reserve(wave.size());
    for (double v : wave)
        out.push_back(toSample(peak > 0 ? v / peak * level : 0.0));
    if (oneShot && out.size() >= 2)
        out[0] = out[1] = 0;
    if (out.size() % 2)
        out.push_back(0); // lengths are stored in words
    return out;
}

// A single cycle of `period` samples built from harmonics with the given amplitudes.
std::vector<double> cycle(int period, const std::vector<double>& harmonics)
{
    std::vector<double> wave(static_cast<size_t>(period));
    for (int i = 0; i < period; ++i) {
        const double phase = 2.0 * std::numbers::pi * i / period;
        double v = 0.0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            v += harmonics[h] * std::sin(phase * static_cast<double>(h + 1));
        wave[static_cast<size_t>(i)] = v;
    }
    return wave;
}

// `cycles` repetitions of a cycle under an exponential decay that falls to `endLevel`.
std::vector<double> plucked(const std::vector<double>& oneCycle, int cycles, double endLevel)
{
    const size_t n = oneCycle.size() * static_cast<size_t>(cycles);
    std::vector<double> wave(n);
    const double k = std::log(endLevel) / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) {
        const double attack = std::min(1.0, static_cast<double>(i) / 24.0);
        wave[i] = oneCycle[i % oneCycle.size()] * std::exp(k * static_cast<double>(i)) * attack;
    }
    return wave;
}

std::vector<Sample> makeSamples()
{
    std::vector<Sample> s;
    Noise noise;

    // 1: kick, played at C-2: a sine that sweeps from 140 Hz down to 45 Hz while it fades.
    {
        const int n = static_cast<int>(kRateC2 * 0.32);
        std::vector<double> w(static_cast<size_t>(n));
        double phase = 0.0;
        for (int i = 0; i < n; ++i) {
            const double t = i / kRateC2;
            const double f = 45.0 + 95.0 * std::exp(-t * 28.0);
            phase += 2.0 * std::numbers::pi * f / kRateC2;
            w[static_cast<size_t>(i)] = std::sin(phase) * std::exp(-t * 9.0);
        }
        s.push_back({"kick", finish(w, 1.0, true), 64, false});
    }
    // 2: snare, played at C-2: a short 190 Hz body under a longer burst of noise.
    {
        const int n = static_cast<int>(kRateC2 * 0.22);
        std::vector<double> w(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double t = i / kRateC2;
            const double body = std::sin(2.0 * std::numbers::pi * 190.0 * t) * std::exp(-t * 30.0);
            w[static_cast<size_t>(i)] = 0.55 * body + 0.6 * noise.next() * std::exp(-t * 16.0);
        }
        s.push_back({"snare", finish(w, 0.95, true), 44, false});
    }
    // 3: closed hi-hat, played at C-3: bright noise (first difference) that dies in 60 ms.
    {
        const double rate = kRateC2 * 2.0;
        const int n = static_cast<int>(rate * 0.06);
        std::vector<double> w(static_cast<size_t>(n));
        double last = 0.0;
        for (int i = 0; i < n; ++i) {
            const double v = noise.next();
            w[static_cast<size_t>(i)] = (v - last) * std::exp(-i / rate * 70.0);
            last = v;
        }
        s.push_back({"hihat", finish(w, 0.9, true), 22, false});
    }
    // 4: bass, 64-sample cycles (an octave below the note's name): a soft sawtooth.
    s.push_back(
        {"bass", finish(plucked(cycle(64, {1.0, 0.45, 0.28, 0.16, 0.09, 0.05}), 110, 0.25), 1.0, true), 50, false});
    // 5: pad, a looped single cycle of a mellow wave; chords come from the arpeggio effect.
    s.push_back({"pad", finish(cycle(32, {1.0, 0.0, 0.18, 0.0, 0.06}), 0.9, false), 14, true});
    // 6: lead, a plucked square-ish tone, 32-sample cycles.
    s.push_back(
        {"lead", finish(plucked(cycle(32, {1.0, 0.0, 0.33, 0.0, 0.18, 0.0, 0.1}), 260, 0.08), 1.0, true), 36, false});
    return s;
}

// ---- patterns --------------------------------------------------------------------------------

// Note names C-1 .. B-3 to ProTracker periods (finetune 0).
int period(std::string_view note)
{
    static constexpr std::array<int, 36> periods = {
        856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, // octave 1
        428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, // octave 2
        214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113, // octave 3
    };
    static constexpr std::array<std::string_view, 12> names = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                               "F#", "G-", "G#", "A-", "A#", "B-"};
    for (size_t i = 0; i < names.size(); ++i) {
        if (note.substr(0, 2) == names[i]) {
            const int octave = note[2] - '1';
            return periods[static_cast<size_t>(octave) * 12 + i];
        }
    }
    return 0;
}

struct Cell {
    int period = 0;
    int sample = 0;
    int effect = 0;
    int param = 0;
};

using Pattern = std::array<std::array<Cell, kChannels>, kRows>;

enum ChannelRole { Drums = 0, Bass = 1, Pad = 2, Lead = 3 }; // channels 1 and 4 left, 2 and 3 right
enum SampleNo { Kick = 1, Snare = 2, Hat = 3, BassSample = 4, PadSample = 5, LeadSample = 6 };

struct Chord {
    const char* root;     // pad root, octave 2
    const char* bassRoot; // octave 1
    const char* fifth;    // octave 1
    bool minor;
};

struct Hit {
    int row;
    const char* note;
};

void fillBar(Pattern& p, int bar, const Chord& chord, const std::vector<Hit>& lead, bool fill)
{
    const int base = bar * kRowsPerBar;
    auto set = [&](int row, int channel, const char* note, int sample, int effect = 0, int param = 0) {
        p[static_cast<size_t>(base + row)][static_cast<size_t>(channel)] = {period(note), sample, effect, param};
    };

    // Drums: kick on 1 and 3, snare on 2 and 4, hats on the off-beats; a snare roll ends the loop.
    for (int row = 0; row < kRowsPerBar; row += 2) {
        if (row == 0 || row == 8 || (row == 10 && bar % 2 == 1))
            set(row, Drums, "C-2", Kick);
        else if (row == 4 || row == 12)
            set(row, Drums, "C-2", Snare);
        else
            set(row, Drums, "C-3", Hat);
    }
    if (fill) {
        set(13, Drums, "C-2", Snare, 0xC, 0x20);
        set(14, Drums, "C-2", Snare, 0xC, 0x30);
        set(15, Drums, "C-2", Snare);
    }

    // Bass: root, root, octave, root, fifth, octave.
    const std::string up = std::string(chord.bassRoot, 2) + "2";
    set(0, Bass, chord.bassRoot, BassSample);
    set(4, Bass, chord.bassRoot, BassSample);
    set(6, Bass, up.c_str(), BassSample);
    set(8, Bass, chord.bassRoot, BassSample);
    set(12, Bass, chord.fifth, BassSample);
    set(14, Bass, up.c_str(), BassSample);

    // Pad: the chord as a held arpeggio (effect 0xy must stand on every row to keep sounding).
    const int arp = chord.minor ? 0x37 : 0x47;
    for (int row = 0; row < kRowsPerBar; ++row)
        p[static_cast<size_t>(base + row)][Pad] = {row == 0 ? period(chord.root) : 0, row == 0 ? PadSample : 0, 0, arp};

    for (const Hit& h : lead)
        set(h.row, Lead, h.note, LeadSample);
}

std::vector<Pattern> makePatterns()
{
    const Chord C{"C-2", "C-1", "G-1", false};
    const Chord Am{"A-2", "A-1", "E-1", true};
    const Chord F{"F-2", "F-1", "C-2", false};
    const Chord G{"G-2", "G-1", "D-2", false};
    const Chord Dm{"D-2", "D-1", "A-1", true};

    std::vector<Pattern> patterns(2);
    fillBar(patterns[0], 0, C, {{0, "G-2"}, {4, "C-3"}, {8, "E-3"}, {12, "D-3"}}, false);
    fillBar(patterns[0], 1, Am, {{0, "E-3"}, {6, "C-3"}, {8, "A-2"}, {12, "C-3"}}, false);
    fillBar(patterns[0], 2, F, {{0, "A-2"}, {4, "C-3"}, {8, "F-3"}, {12, "E-3"}}, false);
    fillBar(patterns[0], 3, G, {{0, "D-3"}, {4, "B-2"}, {8, "G-2"}, {12, "B-2"}, {14, "D-3"}}, false);

    fillBar(patterns[1], 0, C, {{0, "E-3"}, {2, "D-3"}, {4, "C-3"}, {8, "G-3"}, {12, "E-3"}}, false);
    fillBar(patterns[1], 1, Am, {{0, "A-3"}, {4, "G-3"}, {8, "E-3"}, {12, "C-3"}}, false);
    fillBar(patterns[1], 2, Dm, {{0, "F-3"}, {4, "E-3"}, {6, "D-3"}, {8, "C-3"}, {12, "A-2"}}, false);
    fillBar(patterns[1], 3, G, {{0, "B-2"}, {4, "D-3"}, {8, "G-3"}, {10, "F-3"}, {12, "D-3"}, {14, "B-2"}}, true);
    return patterns;
}

// ---- file ------------------------------------------------------------------------------------

void putText(std::vector<std::uint8_t>& out, std::string_view text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void putWord(std::vector<std::uint8_t>& out, size_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

std::vector<std::uint8_t> buildModule()
{
    const std::vector<Sample> samples = makeSamples();
    const std::vector<Pattern> patterns = makePatterns();
    const std::vector<int> order = {0, 1};

    std::vector<std::uint8_t> out;
    putText(out, "Tavimo Menu Theme", 20);
    for (size_t i = 0; i < 31; ++i) {
        if (i < samples.size()) {
            const Sample& s = samples[i];
            const size_t words = s.data.size() / 2;
            putText(out, s.name, 22);
            putWord(out, words);
            out.push_back(0); // finetune
            out.push_back(static_cast<std::uint8_t>(s.volume));
            putWord(out, 0);                    // loop start
            putWord(out, s.looped ? words : 1); // loop length; 1 = no loop
        } else {
            putText(out, "", 22);
            putWord(out, 0);
            out.push_back(0);
            out.push_back(0);
            putWord(out, 0);
            putWord(out, 1);
        }
    }
    out.push_back(static_cast<std::uint8_t>(order.size()));
    out.push_back(127); // restart byte as ProTracker writes it
    for (size_t i = 0; i < 128; ++i)
        out.push_back(i < order.size() ? static_cast<std::uint8_t>(order[i]) : 0);
    putText(out, "M.K.", 4);

    for (const Pattern& p : patterns) {
        for (const auto& row : p) {
            for (const Cell& c : row) {
                out.push_back(static_cast<std::uint8_t>((c.sample & 0xF0) | ((c.period >> 8) & 0x0F)));
                out.push_back(static_cast<std::uint8_t>(c.period & 0xFF));
                out.push_back(static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | (c.effect & 0x0F)));
                out.push_back(static_cast<std::uint8_t>(c.param));
            }
        }
    }
    for (const Sample& s : samples)
        for (std::int8_t b : s.data)
            out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::cerr << "usage: tavimo_modgen OUTPUT\n"
                     "Writes the menu's background tune as a 4-channel ProTracker module to OUTPUT\n"
                     "(on a disc: MENUDATA/MUSIC.DAT).\n";
        return argc == 2 ? 0 : 2;
    }
    const std::vector<std::uint8_t> bytes = buildModule();
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::cerr << "tavimo_modgen: cannot write " << argv[1] << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    return 0;
}
