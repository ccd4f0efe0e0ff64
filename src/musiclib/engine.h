// The mixer behind the music layer: the loaded modules and their handles, the module that plays,
// the level and quality settings, and the render path that the audio device's callback runs.
// It works without a device too, so tests and the benchmark can call render() themselves.
#pragma once

#include "musiclib/midas.h"

#include <climits>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>

namespace tavimo::musiclib {

class AudioOutput;
struct Song;

class Engine {
public:
    static constexpr int kReferenceChannels = 16;
    static constexpr int kMaxChannels = 256;
    static constexpr int kMaxAmplification = 1000;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Opens the output device on a thread of its own; the mixer is heard once it is open.
    void startOutput(int refillsPerSecond);
    // Waits for a pending open, then closes the device.
    void stopOutput();
    // Waits for a pending open; true when a device is open.
    bool hasOutput();

    // Level: libopenmpt's nominal level x amplification / 100 x kReferenceChannels / channels.
    bool setChannels(int channels);
    bool setAmplification(int percent);
    // The level in millibel relative to libopenmpt's nominal level; kMuted at amplification 0.
    static constexpr std::int32_t kMuted = INT32_MIN;
    std::int32_t levelMillibel() const;
    bool setOption(int option, int value);

    std::int32_t load(const char* fileName);
    bool moduleInfo(std::int32_t module, MIDASmoduleInfo* info) const;
    std::int32_t play(std::int32_t module, std::int32_t loop);
    bool stop(std::int32_t playback);
    void stopAll();
    bool unload(std::int32_t module);
    void unloadAll();

    // The render path: fills `frames` interleaved 16-bit stereo frames at `sampleRate` with the
    // module that plays, silence when none does or after it has ended. Safe to call from any one
    // thread while the others use the engine.
    void render(std::int16_t* out, int frames, int sampleRate) noexcept;

private:
    static void renderThunk(void* engine, std::int16_t* out, int frames, int sampleRate);
    std::int32_t levelLocked() const;
    void applySettings(Song& song) const;

    // Guards everything render() reads. Never held while calling SDL (the audio callback runs
    // under SDL's device lock and takes this one) nor while a module is being parsed.
    mutable std::mutex mutex_;
    std::map<std::int32_t, std::unique_ptr<Song>> songs_;
    Song* playing_ = nullptr;
    std::int32_t playback_ = 0;
    bool ended_ = false;
    std::int32_t nextModule_ = 1;
    std::int32_t nextPlayback_ = 1;

    int channels_ = kReferenceChannels;
    int amplification_ = 100;
    int interpolationTaps_ = 0; // 0: libopenmpt's default
    int dither_ = 1;

    std::future<std::unique_ptr<AudioOutput>> pendingOutput_;
    std::unique_ptr<AudioOutput> output_;
};

} // namespace tavimo::musiclib
