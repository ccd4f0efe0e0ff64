// The music layer's mixer over libopenmpt.
#include "musiclib/engine.h"

#include "musiclib/audiooutput.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tavimo::musiclib {

namespace {

// No real menu music comes near this; refusing it keeps a wrong file from taking the memory.
constexpr std::uintmax_t kMaxFileSize = 256u * 1024u * 1024u;

// libopenmpt writes its warnings to a stream; the layer reports nothing, so they go nowhere.
class NullBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class NullLog final : public std::ostream {
public:
    NullLog() : std::ostream(&buffer_) {}

private:
    NullBuffer buffer_;
};

// A small ProTracker module with one short sample and one note, enough to take libopenmpt
// through loading and mixing.
std::vector<std::uint8_t> tinyModule()
{
    constexpr size_t header = 1084, pattern = 1024, sample = 64;
    std::vector<std::uint8_t> m(header + pattern + sample, 0);
    for (size_t i = 0; i < 31; ++i)
        m[20 + i * 30 + 29] = 1; // loop length 1 word: no loop
    m[20 + 23] = sample / 2;     // sample 1 length in words
    m[20 + 25] = 64;             // and volume
    m[950] = 1;                  // one position
    std::memcpy(&m[1080], "M.K.", 4);
    m[header + 0] = 0x01; // C-2 (period 428) with sample 1
    m[header + 1] = 0xAC;
    m[header + 2] = 0x10;
    for (size_t i = 0; i < sample; ++i)
        m[header + pattern + i] = static_cast<std::uint8_t>(i * 4);
    return m;
}

// libopenmpt builds its resampler tables when a process opens its first module: about 25 ms of
// CPU time. The menu opens its module as the first thing it does, on the way to its first window,
// so the tables are built on a thread of their own as soon as the program is loaded, while Qt
// starts up. (Different libopenmpt objects may be used from different threads at once.)
class TableWarmUp {
public:
    TableWarmUp()
    {
        try {
            thread_ = std::thread([] {
                try {
                    NullLog log;
                    openmpt::module module(tinyModule(), log);
                    std::int16_t frames[2 * 256];
                    module.read_interleaved_stereo(48000, 256, frames);
                } catch (...) {
                    // Only a head start; the first real module builds the tables otherwise.
                }
            });
        } catch (const std::system_error&) {
        }
    }
    ~TableWarmUp()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

TableWarmUp tableWarmUp;

bool readWholeFile(const char* fileName, std::vector<std::uint8_t>& bytes)
{
    std::error_code error;
    const std::filesystem::path path(fileName);
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > kMaxFileSize)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.resize(static_cast<size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    return !bytes.empty();
}

// The title cut to fit the record, never in the middle of a UTF-8 sequence.
void copySongName(const std::string& title, char (&out)[32])
{
    size_t length = std::min(title.size(), sizeof out - 1);
    if (length < title.size()) {
        while (length > 0 && (static_cast<unsigned char>(title[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(out, title.data(), length);
    std::memset(out + length, 0, sizeof out - length);
}

int interpolationTapsForQuality(int quality)
{
    if (quality == 0)
        return 1;
    if (quality <= 3)
        return 2;
    if (quality <= 6)
        return 4;
    return 8;
}

} // namespace

struct Song {
    NullLog log; // libopenmpt keeps a reference for the module's lifetime
    std::unique_ptr<openmpt::module> module;
    MIDASmoduleInfo info{};
    bool played = false;
};

Engine::Engine() = default;

Engine::~Engine()
{
    stopOutput(); // the device's callback uses this object
    unloadAll();
}

// ---- output ----------------------------------------------------------------------------------

void Engine::renderThunk(void* engine, std::int16_t* out, int frames, int sampleRate)
{
    static_cast<Engine*>(engine)->render(out, frames, sampleRate);
}

void Engine::startOutput(int refillsPerSecond)
{
    if (pendingOutput_.valid() || output_)
        return;
    // Opening may take a while (a sound server to connect to); start-up goes on meanwhile.
    auto open = [this, refillsPerSecond] { return AudioOutput::open(refillsPerSecond, &Engine::renderThunk, this); };
    try {
        pendingOutput_ = std::async(std::launch::async, open);
    } catch (const std::system_error&) {
        output_ = open();
    }
}

bool Engine::hasOutput()
{
    if (pendingOutput_.valid())
        output_ = pendingOutput_.get();
    return output_ != nullptr;
}

void Engine::stopOutput()
{
    hasOutput();
    output_.reset();
}

// ---- settings --------------------------------------------------------------------------------

std::int32_t Engine::levelMillibel() const
{
    std::lock_guard lock(mutex_);
    return levelLocked();
}

std::int32_t Engine::levelLocked() const
{
    if (amplification_ == 0)
        return kMuted;
    const double gain = amplification_ / 100.0 * kReferenceChannels / channels_;
    return static_cast<std::int32_t>(std::lround(2000.0 * std::log10(gain)));
}

void Engine::applySettings(Song& song) const
{
    // Callers hold mutex_ or own a song that render() cannot see yet. Muting is render()'s job.
    const std::int32_t level = levelLocked();
    song.module->set_render_param(openmpt::module::RENDER_MASTERGAIN_MILLIBEL, level == kMuted ? 0 : level);
    song.module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, interpolationTaps_);
    song.module->ctl_set_integer("dither", dither_);
}

bool Engine::setChannels(int channels)
{
    if (channels < 1 || channels > kMaxChannels)
        return false;
    std::lock_guard lock(mutex_);
    channels_ = channels;
    for (auto& [handle, song] : songs_)
        applySettings(*song);
    return true;
}

bool Engine::setAmplification(int percent)
{
    if (percent < 0 || percent > kMaxAmplification)
        return false;
    std::lock_guard lock(mutex_);
    amplification_ = percent;
    for (auto& [handle, song] : songs_)
        applySettings(*song);
    return true;
}

bool Engine::setOption(int option, int value)
{
    std::lock_guard lock(mutex_);
    switch (option) {
    case MIDAS_OPTION_MIXING_QUALITY:
        if (value < 0 || value > 10)
            return false;
        interpolationTaps_ = interpolationTapsForQuality(value);
        break;
    case MIDAS_OPTION_DITHER:
        if (value != 0 && value != 1)
            return false;
        dither_ = value;
        break;
    default: return false;
    }
    for (auto& [handle, song] : songs_)
        applySettings(*song);
    return true;
}

// ---- modules ---------------------------------------------------------------------------------

std::int32_t Engine::load(const char* fileName)
{
    if (fileName == nullptr)
        return 0;
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(fileName, bytes))
        return 0;

    auto song = std::make_unique<Song>();
    try {
        // The header check is cheap and turns away most files that are no module without parsing.
        const int probe = openmpt::probe_file_header(openmpt::probe_file_header_flags_default2, bytes.data(),
                                                     bytes.size(), bytes.size());
        if (probe == openmpt::probe_file_header_result_failure)
            return 0;
        song->module = std::make_unique<openmpt::module>(bytes, song->log);
        const openmpt::module& m = *song->module;
        copySongName(m.get_metadata("title"), song->info.songName);
        song->info.songLength = m.get_num_orders();
        song->info.numPatterns = m.get_num_patterns();
        song->info.numInstruments = m.get_num_instruments() > 0 ? m.get_num_instruments() : m.get_num_samples();
        song->info.numChannels = m.get_num_channels();
    } catch (...) {
        // A file that looks like a module but does not load is no module either.
        return 0;
    }

    std::lock_guard lock(mutex_);
    applySettings(*song);
    const std::int32_t handle = nextModule_;
    nextModule_ = nextModule_ == INT32_MAX ? 1 : nextModule_ + 1;
    songs_[handle] = std::move(song);
    return handle;
}

bool Engine::moduleInfo(std::int32_t module, MIDASmoduleInfo* info) const
{
    if (info == nullptr)
        return false;
    std::lock_guard lock(mutex_);
    const auto it = songs_.find(module);
    if (it == songs_.end()) {
        *info = MIDASmoduleInfo{};
        return false;
    }
    *info = it->second->info;
    return true;
}

std::int32_t Engine::play(std::int32_t module, std::int32_t loop)
{
    std::lock_guard lock(mutex_);
    const auto it = songs_.find(module);
    if (it == songs_.end())
        return 0;
    Song& song = *it->second;
    try {
        song.module->set_repeat_count(std::max(loop, -1));
        if (song.played)
            song.module->set_position_order_row(0, 0);
    } catch (...) {
        return 0;
    }
    song.played = true;
    playing_ = &song;
    ended_ = false;
    playback_ = nextPlayback_;
    nextPlayback_ = nextPlayback_ == INT32_MAX ? 1 : nextPlayback_ + 1;
    return playback_;
}

bool Engine::stop(std::int32_t playback)
{
    std::lock_guard lock(mutex_);
    if (playback <= 0 || playback != playback_)
        return false;
    playing_ = nullptr;
    playback_ = 0;
    return true;
}

void Engine::stopAll()
{
    std::lock_guard lock(mutex_);
    playing_ = nullptr;
    playback_ = 0;
}

bool Engine::unload(std::int32_t module)
{
    std::unique_ptr<Song> song;
    {
        std::lock_guard lock(mutex_);
        const auto it = songs_.find(module);
        if (it == songs_.end())
            return false;
        if (playing_ == it->second.get()) {
            playing_ = nullptr;
            playback_ = 0;
        }
        song = std::move(it->second);
        songs_.erase(it);
    }
    return true; // the module is destroyed here, outside the lock
}

void Engine::unloadAll()
{
    std::map<std::int32_t, std::unique_ptr<Song>> songs;
    {
        std::lock_guard lock(mutex_);
        playing_ = nullptr;
        playback_ = 0;
        songs.swap(songs_);
    }
}

// ---- render path -----------------------------------------------------------------------------

void Engine::render(std::int16_t* out, int frames, int sampleRate) noexcept
{
    int done = 0;
    {
        std::lock_guard lock(mutex_);
        if (playing_ && !ended_ && amplification_ > 0) {
            try {
                while (done < frames) {
                    const size_t n = playing_->module->read_interleaved_stereo(
                        sampleRate, static_cast<size_t>(frames - done), out + 2 * done);
                    if (n == 0) {
                        ended_ = true; // played its repeats; the handle stays valid until stopped
                        break;
                    }
                    done += static_cast<int>(n);
                }
            } catch (...) {
                ended_ = true;
            }
        }
    }
    std::fill(out + 2 * done, out + 2 * frames, std::int16_t{0});
}

} // namespace tavimo::musiclib
