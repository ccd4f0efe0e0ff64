// The background music's start and stop sequences: which library calls, with which arguments and
// in which order, where the box comes, and the handles kept in between. Against a recording
// stand-in, and once end to end over the real library (SDL's dummy driver).
#include "music/backgroundmusic.h"

#include "platform/paths.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using tavimo::music::BackgroundMusic;
using tavimo::music::MidasApi;
using tavimo::test::DialogRecorder;

const QString kBoxTitle = QStringLiteral("Music Init Error!");
const QString kBoxText =
    QStringLiteral("MENUDATA\\MUSIC.DAT\r\nFile not found, or file is no music file!\r\nNo Music available..");

// Writes every call into `log`, answers the load and the play with the given handles.
class RecordingMidas final : public MidasApi {
public:
    explicit RecordingMidas(std::vector<std::string>& log) : log_(log) {}

    int32_t loadResult = 0;
    int32_t playResult = 0;
    std::string loadedPath;

    bool MIDASstartup() override { return note("MIDASstartup()"); }
    bool MIDASinit() override { return note("MIDASinit()"); }
    bool MIDASstartBackgroundPlay(int32_t rate) override { return note("MIDASstartBackgroundPlay", rate); }
    bool MIDASopenChannels(int32_t channels) override { return note("MIDASopenChannels", channels); }
    bool MIDASsetAmplification(int32_t amp) override { return note("MIDASsetAmplification", amp); }
    int32_t MIDASloadModule(const char* fileName) override
    {
        loadedPath = fileName;
        note("MIDASloadModule(path)");
        return loadResult;
    }
    bool MIDASgetModuleInfo(int32_t module, MIDASmoduleInfo* info) override
    {
        EXPECT_NE(info, nullptr);
        return note("MIDASgetModuleInfo", module);
    }
    bool MIDASsetOption(int32_t option, int32_t value) override { return note("MIDASsetOption", option, value); }
    int32_t MIDASplayModule(int32_t module, int32_t loop) override
    {
        note("MIDASplayModule", module, loop);
        return playResult;
    }
    bool MIDASstopModule(int32_t playHandle) override { return note("MIDASstopModule", playHandle); }
    bool MIDASfreeModule(int32_t module) override { return note("MIDASfreeModule", module); }
    bool MIDAScloseChannels() override { return note("MIDAScloseChannels()"); }
    bool MIDASstopBackgroundPlay() override { return note("MIDASstopBackgroundPlay()"); }
    bool MIDASclose() override { return note("MIDASclose()"); }

private:
    bool note(const std::string& call)
    {
        log_.push_back(call);
        return true;
    }
    bool note(const std::string& name, int32_t a) { return note(name + "(" + std::to_string(a) + ")"); }
    bool note(const std::string& name, int32_t a, int32_t b)
    {
        return note(name + "(" + std::to_string(a) + ", " + std::to_string(b) + ")");
    }

    std::vector<std::string>& log_;
};

class MusicSequences : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        dialogs.onCritical = [this](const DialogRecorder::Box& box) {
            log.push_back("box");
            EXPECT_EQ(box.title, kBoxTitle);
            EXPECT_EQ(box.text, kBoxText);
        };
    }

    void placeModule(const QString& relative)
    {
        tavimo::test::writeFile(QDir(folder.path()).filePath(relative), QByteArray("any bytes"));
    }

    QTemporaryDir folder;
    DialogRecorder dialogs;
    std::vector<std::string> log;
    RecordingMidas midas{log};
};

using Calls = std::vector<std::string>;

const Calls kStartUntilLoad = {
    "MIDASstartup()",
    "MIDASinit()",
    "MIDASstartBackgroundPlay(100)",
    "MIDASopenChannels(50)",
    "MIDASsetAmplification(300)",
    "MIDASloadModule(path)",
};

Calls concat(Calls a, const Calls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(MusicSequences, MissingModuleShowsTheBoxAndStopOnlyClosesTheLibrary)
{
    BackgroundMusic music(midas);
    music.start(folder.path());

    EXPECT_EQ(log, concat(kStartUntilLoad,
                          {"box", "MIDASgetModuleInfo(0)", "MIDASsetOption(11, 1)", "MIDASsetOption(1, 10)"}));
    EXPECT_EQ(QString::fromLocal8Bit(midas.loadedPath),
              tavimo::platform::resolvePath(folder.path(), QStringLiteral("MENUDATA\\MUSIC.DAT")));
    EXPECT_EQ(music.moduleHandle(), 0);
    EXPECT_EQ(music.playbackHandle(), 0);

    log.clear();
    music.stop();
    EXPECT_EQ(log, (Calls{"MIDAScloseChannels()", "MIDASstopBackgroundPlay()", "MIDASclose()"}));
}

struct PlayingCase {
    const char* name;
    int32_t playResult;
    Calls stopCalls;
    friend void PrintTo(const PlayingCase& c, std::ostream* os) { *os << c.name; }
};

class MusicPlaying : public MusicSequences, public ::testing::WithParamInterface<PlayingCase> {};

TEST_P(MusicPlaying, StartsTheModuleAndStopsIt)
{
    placeModule(QStringLiteral("menudata/music.dat")); // authored on Windows, copied in lower case
    midas.loadResult = 7;
    midas.playResult = GetParam().playResult;

    BackgroundMusic music(midas);
    music.start(folder.path());

    EXPECT_EQ(log, concat(kStartUntilLoad, {"MIDASgetModuleInfo(7)", "MIDASsetOption(11, 1)", "MIDASsetOption(1, 10)",
                                            "MIDASplayModule(7, -1)"}));
    EXPECT_EQ(QString::fromLocal8Bit(midas.loadedPath),
              QDir::toNativeSeparators(QDir(folder.path()).filePath(QStringLiteral("menudata/music.dat"))));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(music.moduleHandle(), 7);
    EXPECT_EQ(music.playbackHandle(), GetParam().playResult);

    log.clear();
    music.stop();
    EXPECT_EQ(log, GetParam().stopCalls);
    EXPECT_EQ(music.moduleHandle(), 0);
    EXPECT_EQ(music.playbackHandle(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stop, MusicPlaying,
                         ::testing::Values(PlayingCase{"Playing",
                                                       3,
                                                       {"MIDASstopModule(3)", "MIDASfreeModule(7)",
                                                        "MIDAScloseChannels()", "MIDASstopBackgroundPlay()",
                                                        "MIDASclose()"}},
                                           PlayingCase{"PlayRefused",
                                                       0,
                                                       {"MIDASfreeModule(7)", "MIDAScloseChannels()",
                                                        "MIDASstopBackgroundPlay()", "MIDASclose()"}}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// ---- over the real library -------------------------------------------------------------------

struct RealCase {
    const char* name;
    const char* fixture; // copied to MENUDATA/MUSIC.DAT; nullptr: none
    bool plays;
    friend void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }
};

class MusicRealLibrary : public ::testing::TestWithParam<RealCase> {};

TEST_P(MusicRealLibrary, StartsAndStops)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    if (GetParam().fixture) {
        const QString fixture = tavimo::test::dataPath(QString::fromLatin1(GetParam().fixture));
        const QByteArray bytes = tavimo::test::readFile(fixture);
        ASSERT_FALSE(bytes.isEmpty());
        tavimo::test::writeFile(QDir(folder.path()).filePath(QStringLiteral("MENUDATA/MUSIC.DAT")), bytes);
    }
    DialogRecorder dialogs;

    BackgroundMusic music(tavimo::music::realMidas());
    music.start(folder.path());
    if (GetParam().plays) {
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_GT(music.moduleHandle(), 0);
        EXPECT_GT(music.playbackHandle(), 0);
        EXPECT_STREQ(music.moduleInfo().songName, "Tavimo Menu Theme");
    } else {
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, kBoxTitle);
        EXPECT_EQ(music.moduleHandle(), 0);
        EXPECT_EQ(music.playbackHandle(), 0);
    }
    music.stop();
    EXPECT_EQ(music.moduleHandle(), 0);
    EXPECT_EQ(music.playbackHandle(), 0);
    EXPECT_FALSE(MIDASclose()) << "the stop sequence closed the library";
}

INSTANTIATE_TEST_SUITE_P(MusicDat, MusicRealLibrary,
                         ::testing::Values(RealCase{"Module", "music/tavimo-theme.mod", true},
                                           RealCase{"TextFile", "music/not-a-module.txt", false},
                                           RealCase{"Missing", nullptr, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
