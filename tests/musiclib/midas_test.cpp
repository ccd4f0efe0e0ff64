// The music library layer on its own: loading real module files, the handles and records it hands
// out, what it plays (heard through SDL's disk driver and compared with libopenmpt's own render),
// and that a machine without sound stays quiet in every sense.
#include "musiclib/engine.h"
#include "musiclib/midas.h"

#include <libopenmpt/libopenmpt.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr int kRate = 48000;

QString modulePath()
{
    return QStringLiteral(TAVIMO_MUSIC_DATA "/tavimo-theme.mod");
}

std::vector<std::uint8_t> readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

struct Handles {
    int32_t module;
    int32_t playback;
};

// The calls the menu makes at start-up, with the dither it asks for.
Handles startPlaying(const QByteArray& fileName, int dither)
{
    EXPECT_TRUE(MIDASstartup());
    EXPECT_TRUE(MIDASinit());
    EXPECT_TRUE(MIDASstartBackgroundPlay(100));
    EXPECT_TRUE(MIDASopenChannels(50));
    EXPECT_TRUE(MIDASsetAmplification(300));
    const int32_t module = MIDASloadModule(fileName.constData());
    EXPECT_GT(module, 0);
    MIDASmoduleInfo info;
    EXPECT_TRUE(MIDASgetModuleInfo(module, &info));
    EXPECT_TRUE(MIDASsetOption(MIDAS_OPTION_DITHER, dither));
    EXPECT_TRUE(MIDASsetOption(MIDAS_OPTION_MIXING_QUALITY, 10));
    const int32_t playback = MIDASplayModule(module, -1);
    EXPECT_GT(playback, 0);
    return {module, playback};
}

void stopPlaying(const Handles& handles)
{
    EXPECT_TRUE(MIDASstopModule(handles.playback));
    EXPECT_TRUE(MIDASfreeModule(handles.module));
    EXPECT_TRUE(MIDAScloseChannels());
    EXPECT_TRUE(MIDASstopBackgroundPlay());
    EXPECT_TRUE(MIDASclose());
}

// What libopenmpt itself renders for the module at the level that amplification 300 over 50
// channels stands for (300 / 100 * 16 / 50 = 0.96, -35 mB), 8-tap sinc, looping for ever.
std::vector<std::int16_t> referenceRender(size_t frames, int dither)
{
    openmpt::module module(readBytes(modulePath()));
    module.set_repeat_count(-1);
    module.set_render_param(openmpt::module::RENDER_MASTERGAIN_MILLIBEL,
                            static_cast<std::int32_t>(std::lround(2000.0 * std::log10(0.96))));
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 8);
    module.ctl_set_integer("dither", dither);
    std::vector<std::int16_t> out(frames * 2);
    size_t done = 0;
    while (done < frames)
        done += module.read_interleaved_stereo(kRate, std::min<size_t>(frames - done, 4096), out.data() + 2 * done);
    return out;
}

size_t firstSound(const std::vector<std::int16_t>& samples)
{
    const auto it = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    return static_cast<size_t>(it - samples.begin()) & ~size_t{1}; // whole frames
}

double rms(const std::int16_t* samples, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

class MidasLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(MIDASstartup());
        ASSERT_TRUE(MIDASinit());
    }
    void TearDown() override { MIDASclose(); }

    QByteArray place(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QFile::encodeName(path);
    }

    QTemporaryDir dir;
};

// ---- loading ---------------------------------------------------------------------------------

struct LoadCase {
    const char* name;
    const char* fileName; // in the temporary folder
    QByteArray (*content)();
    const char* title; // nullptr: no module
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

QByteArray theModule()
{
    QFile file(modulePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
QByteArray textFile()
{
    QFile file(QStringLiteral(TAVIMO_MUSIC_DATA "/not-a-module.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
QByteArray truncatedModule()
{
    return theModule().left(600); // the header stops in the middle of the sample table
}
QByteArray emptyFile()
{
    return {};
}

void put16(QByteArray& b, int at, int value)
{
    b[at] = char(value & 0xFF);
    b[at + 1] = char((value >> 8) & 0xFF);
}

// The smallest songs of three more formats: a header, an empty order list, no patterns.
QByteArray screamTracker3()
{
    QByteArray s(98, '\0');
    std::memcpy(s.data(), "S3M Title", 9);
    s[28] = 0x1A;
    s[29] = 16;      // module
    put16(s, 32, 2); // orders
    put16(s, 40, 0x1320);
    put16(s, 42, 2); // unsigned samples
    std::memcpy(s.data() + 44, "SCRM", 4);
    s[48] = 64;
    s[49] = 6;
    s[50] = 125;
    s[51] = char(0xB0);
    for (int i = 0; i < 32; ++i)
        s[64 + i] = char(i < 4 ? (i % 2 ? 8 + i : i) : 255); // four channels, left right left right
    s[96] = s[97] = char(0xFF);                              // order list: end, end
    return s;
}
QByteArray fastTracker2()
{
    QByteArray x(336, '\0');
    std::memcpy(x.data(), "Extended Module: XM Title", 25);
    x[37] = 0x1A;
    put16(x, 58, 0x0104); // version
    put16(x, 60, 276);    // header size
    put16(x, 64, 1);      // song length
    put16(x, 68, 4);      // channels
    put16(x, 76, 6);      // speed
    put16(x, 78, 125);    // tempo
    return x;
}
QByteArray impulseTracker()
{
    QByteArray t(194, '\0');
    std::memcpy(t.data(), "IMPMIT Title", 12);
    put16(t, 0x20, 2); // orders
    put16(t, 0x28, 0x0214);
    put16(t, 0x2A, 0x0200);
    t[0x30] = char(128);
    t[0x31] = 48;
    t[0x32] = 6;
    t[0x33] = 125;
    t[0x35] = char(128);
    for (int i = 0; i < 64; ++i) {
        t[0x40 + i] = 32; // centre
        t[0x80 + i] = 64; // full volume
    }
    t[192] = t[193] = char(0xFF);
    return t;
}

class MidasLoadModule : public MidasLayer, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(MidasLoadModule, HandleAndTitle)
{
    const LoadCase& c = GetParam();
    const QByteArray fileName = c.content ? place(QString::fromLatin1(c.fileName), c.content())
                                          : QFile::encodeName(dir.filePath(QString::fromLatin1(c.fileName)));
    const int32_t module = MIDASloadModule(fileName.constData());

    MIDASmoduleInfo info;
    std::memset(&info, 0x55, sizeof info);
    if (!c.title) {
        EXPECT_EQ(module, 0);
        EXPECT_FALSE(MIDASgetModuleInfo(module, &info));
        EXPECT_EQ(info.songName[0], '\0') << "the record is cleared";
        EXPECT_EQ(info.songLength, 0);
        EXPECT_EQ(info.numChannels, 0);
        return;
    }
    ASSERT_GT(module, 0);
    ASSERT_TRUE(MIDASgetModuleInfo(module, &info));
    EXPECT_STREQ(info.songName, c.title);
    EXPECT_TRUE(MIDASfreeModule(module));
    EXPECT_FALSE(MIDASgetModuleInfo(module, &info));
}

INSTANTIATE_TEST_SUITE_P(Files, MidasLoadModule,
                         ::testing::Values(LoadCase{"ModuleAsMusicDat", "MUSIC.DAT", &theModule, "Tavimo Menu Theme"},
                                           LoadCase{"ModuleAsTxt", "readme.txt", &theModule, "Tavimo Menu Theme"},
                                           LoadCase{"S3mAsMusicDat", "MUSIC.DAT", &screamTracker3, "S3M Title"},
                                           LoadCase{"XmAsMusicDat", "MUSIC.DAT", &fastTracker2, "XM Title"},
                                           LoadCase{"ItAsMusicDat", "MUSIC.DAT", &impulseTracker, "IT Title"},
                                           LoadCase{"TextFile", "MUSIC.DAT", &textFile, nullptr},
                                           LoadCase{"TruncatedModule", "MUSIC.DAT", &truncatedModule, nullptr},
                                           LoadCase{"EmptyFile", "MUSIC.DAT", &emptyFile, nullptr},
                                           LoadCase{"MissingFile", "MUSIC.DAT", nullptr, nullptr}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(MidasLayer, RecordOfTheTheme)
{
    const int32_t module = MIDASloadModule(QFile::encodeName(modulePath()).constData());
    MIDASmoduleInfo info;
    ASSERT_TRUE(MIDASgetModuleInfo(module, &info));
    EXPECT_STREQ(info.songName, "Tavimo Menu Theme");
    EXPECT_EQ(info.songLength, 2);
    EXPECT_EQ(info.numPatterns, 2);
    EXPECT_EQ(info.numInstruments, 31) << "sample slots, as a MOD has no instruments";
    EXPECT_EQ(info.numChannels, 4);
}

TEST_F(MidasLayer, LongTitleIsCutBetweenCharacters)
{
    QByteArray s3m = screamTracker3();
    for (int i = 0; i < 28; ++i)
        s3m[i] = char(0x82); // an accented letter in the DOS code page: two bytes in UTF-8
    const int32_t module = MIDASloadModule(place(QStringLiteral("MUSIC.DAT"), s3m).constData());
    MIDASmoduleInfo info;
    ASSERT_TRUE(MIDASgetModuleInfo(module, &info));
    const QByteArray name(info.songName);
    EXPECT_GE(name.size(), 28) << name.toHex().constData();
    EXPECT_LE(name.size(), 31);
    EXPECT_EQ(QString::fromUtf8(name).toUtf8(), name) << "no character cut in half: " << name.toHex().constData();
    EXPECT_FALSE(QString::fromUtf8(name).contains(QChar::ReplacementCharacter));
}

TEST_F(MidasLayer, RejectsFolderAndNull)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("MUSIC.DAT")));
    EXPECT_EQ(MIDASloadModule(QFile::encodeName(dir.filePath(QStringLiteral("MUSIC.DAT"))).constData()), 0);
    EXPECT_EQ(MIDASloadModule(nullptr), 0);
}

TEST_F(MidasLayer, HandlesAreDistinctAndPlayingNeedsChannels)
{
    const QByteArray fileName = QFile::encodeName(modulePath());
    const int32_t first = MIDASloadModule(fileName.constData());
    const int32_t second = MIDASloadModule(fileName.constData());
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);

    EXPECT_EQ(MIDASplayModule(first, -1), 0) << "no channels open yet";
    ASSERT_TRUE(MIDASopenChannels(50));
    const int32_t a = MIDASplayModule(first, -1);
    const int32_t b = MIDASplayModule(second, -1);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_FALSE(MIDASstopModule(a)) << "the second play ended the first";
    EXPECT_TRUE(MIDASstopModule(b));
    EXPECT_FALSE(MIDASstopModule(b));
    EXPECT_EQ(MIDASplayModule(first + second + 1, -1), 0);
    EXPECT_FALSE(MIDASfreeModule(0));
}

TEST(MidasOrder, CallsBeforeStartupOrAfterCloseDoNothing)
{
    const QByteArray fileName = QFile::encodeName(modulePath());
    MIDASmoduleInfo info;
    EXPECT_FALSE(MIDASinit());
    EXPECT_EQ(MIDASloadModule(fileName.constData()), 0);
    EXPECT_FALSE(MIDASgetModuleInfo(1, &info));
    EXPECT_EQ(MIDASplayModule(1, -1), 0);
    EXPECT_FALSE(MIDAScloseChannels());
    EXPECT_FALSE(MIDASstopBackgroundPlay());
    EXPECT_FALSE(MIDASclose());

    ASSERT_TRUE(MIDASstartup());
    EXPECT_EQ(MIDASloadModule(fileName.constData()), 0) << "not initialised";
    EXPECT_FALSE(MIDASopenChannels(50));
    ASSERT_TRUE(MIDASinit());
    EXPECT_FALSE(MIDASopenChannels(0));
    EXPECT_FALSE(MIDASsetAmplification(-1));
    EXPECT_FALSE(MIDASsetOption(MIDAS_OPTION_DITHER, 2));
    EXPECT_FALSE(MIDASsetOption(MIDAS_OPTION_MIXING_QUALITY, 11));
    EXPECT_FALSE(MIDASsetOption(7, 1));
    EXPECT_TRUE(MIDASclose());
    EXPECT_EQ(MIDASloadModule(fileName.constData()), 0);
}

// ---- the render path, without a device --------------------------------------------------------

TEST(MidasEngine, PlaysOnceOrLoopsAndMutes)
{
    const QByteArray fileName = QFile::encodeName(modulePath());
    tavimo::musiclib::Engine engine;
    const int32_t module = engine.load(fileName.constData());
    ASSERT_GT(module, 0);
    const size_t end = 15 * kRate + kRate / 2; // the tune lasts 15.36 s
    std::vector<std::int16_t> out(2 * (end + kRate));

    auto renderAll = [&] {
        for (size_t done = 0; done < out.size() / 2; done += 512)
            engine.render(out.data() + 2 * done, static_cast<int>(std::min<size_t>(512, out.size() / 2 - done)), kRate);
    };

    const int32_t once = engine.play(module, 0);
    ASSERT_GT(once, 0);
    renderAll();
    EXPECT_GT(rms(out.data(), 2 * kRate), 500.0);
    EXPECT_EQ(rms(out.data() + 2 * end, 2 * kRate), 0.0) << "played once, then silence";
    EXPECT_TRUE(engine.stop(once)) << "an ended playback is still stoppable";

    ASSERT_GT(engine.play(module, -1), 0);
    renderAll();
    EXPECT_GT(rms(out.data(), 2 * kRate), 500.0) << "started again from the beginning";
    EXPECT_GT(rms(out.data() + 2 * end, 2 * kRate), 500.0) << "looped past the end";

    ASSERT_TRUE(engine.setAmplification(0));
    renderAll();
    EXPECT_EQ(rms(out.data(), out.size()), 0.0);
}

// ---- heard through SDL's disk driver ---------------------------------------------------------

struct DitherCase {
    int dither;
    int tolerance; // LSB: libopenmpt rounds a little differently when asked for other block sizes
    friend void PrintTo(const DitherCase& c, std::ostream* os) { *os << "dither " << c.dither; }
};

class MidasDiskOutput : public ::testing::TestWithParam<DitherCase> {};

TEST_P(MidasDiskOutput, MatchesLibopenmptAndLoops)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString raw = dir.filePath(QStringLiteral("out.raw"));
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", QFile::encodeName(raw));
    ScopedEnv delay("SDL_DISKAUDIODELAY", "0");

    // 20 s: past the tune's end at 15.36 s, into its second time round.
    const size_t frames = 20 * kRate;
    const QByteArray fileName = QFile::encodeName(modulePath());
    const Handles handles = startPlaying(fileName, GetParam().dither);

    // The device writes silence until the module starts; wait until enough sound follows it.
    std::vector<std::int16_t> heard;
    size_t start = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QFile f(raw);
        if (f.size() < qint64(frames * 4) || !f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        heard.assign(reinterpret_cast<const std::int16_t*>(bytes.constData()),
                     reinterpret_cast<const std::int16_t*>(bytes.constData()) + bytes.size() / 4 * 2);
        start = firstSound(heard);
        if (heard.size() - start >= 2 * frames)
            break;
    }
    stopPlaying(handles);
    ASSERT_GE(heard.size() - start, 2 * frames) << "the disk driver did not write 20 s of sound in time";

    std::vector<std::int16_t> expected = referenceRender(frames + kRate, GetParam().dither);
    const size_t expectedStart = firstSound(expected);
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < 2 * frames - 2 * kRate; ++i) {
        const int diff = std::abs(heard[start + i] - expected[expectedStart + i]);
        if (diff > worst) {
            worst = diff;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, GetParam().tolerance) << "at frame " << worstAt / 2;
    EXPECT_GT(rms(&heard[start + 2 * 16 * kRate], 2 * 2 * kRate), 500.0) << "silent after the tune's end";
}

INSTANTIATE_TEST_SUITE_P(Dither, MidasDiskOutput, ::testing::Values(DitherCase{0, 1}, DitherCase{1, 2}),
                         [](const auto& tested) {
                             return tested.param.dither ? std::string("On") : std::string("Off");
                         });

// ---- no sound --------------------------------------------------------------------------------

#if defined(__unix__)
// Everything written to standard error while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        saved_ = dup(2);
        const int file = open(path_.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 2);
        close(file);
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        restore();
        QFile f(QString::fromLocal8Bit(path_));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryDir dir_;
    QByteArray path_ = QFile::encodeName(dir_.filePath(QStringLiteral("stderr.txt")));
    int saved_ = -1;
};

// Whether SDL's ALSA driver is there and sees no output device: a machine without a sound card.
bool alsaWithoutDevices()
{
    if (SDL_AudioInit("alsa") != 0)
        return false;
    const int devices = SDL_GetNumAudioDevices(0);
    SDL_AudioQuit();
    return devices == 0;
}

struct SilentCase {
    const char* name;
    const char* driver;
    friend void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.driver; }
};

class MidasNoSound : public ::testing::TestWithParam<SilentCase> {};

TEST_P(MidasNoSound, PlaysSilentlyAndSaysNothing)
{
    if (std::string(GetParam().driver) == "alsa" && !alsaWithoutDevices())
        GTEST_SKIP() << "this machine has ALSA output devices (or no ALSA); the music would be heard";
    ScopedEnv driver("SDL_AUDIODRIVER", GetParam().driver);
    const QByteArray fileName = QFile::encodeName(modulePath());

    StderrCapture capture;
    const Handles handles = startPlaying(fileName, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stopPlaying(handles);
    EXPECT_EQ(capture.text(), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Drivers, MidasNoSound,
                         ::testing::Values(SilentCase{"UnknownDriver", "no-such-driver"},
                                           SilentCase{"AlsaWithoutCard", "alsa"}),
                         [](const auto& tested) { return std::string(tested.param.name); });
#endif

} // namespace
