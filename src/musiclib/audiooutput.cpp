// SDL audio output for the music layer.
#include "musiclib/audiooutput.h"

#include "musiclib/sdlbinding.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace tavimo::musiclib {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;
// Background music needs no short latency, and every refill wakes the audio thread (and the sound
// server): at most this many refills a second, about 170 ms of sound each. A sound server asks
// for a quarter of the buffer at a time and SDL's thread wakes for each request, so with 85 ms
// buffers it woke some 45 times a second.
constexpr int kMaxRefillsPerSecond = 6;

// SDL wants a power of two; take the one nearest to the requested period.
Uint16 bufferFrames(int refillsPerSecond)
{
    const int wanted = kSampleRate / std::min(refillsPerSecond, kMaxRefillsPerSecond);
    int frames = 64;
    while (frames < 16384 && frames * 3 / 2 < wanted)
        frames *= 2;
    return static_cast<Uint16>(frames);
}

// Null when SDL is not there: then there is no device, as without a sound card.
const Sdl* sdl()
{
    static const Sdl instance;
    return instance.loaded ? &instance : nullptr;
}

// Closing a device keeps SDL's audio thread going for up to three buffers (the one it waits on
// and two it lets drain), some 250 ms: too long for a program that ends when its music stops.
// So the device is silenced at once and closed on a thread of its own; the next open waits for
// closes still under way, so SDL sees one open or close at a time.
class Closer {
public:
    void close(const Sdl* api, SDL_AudioDeviceID device, bool subsystem)
    {
        // Once paused, SDL's thread no longer calls our callback: it holds the device's lock
        // around each call and the pause takes that lock.
        if (device != 0)
            api->PauseAudioDevice(device, 1);
        auto work = [this, api, device, subsystem] {
            if (device != 0)
                api->CloseAudioDevice(device);
            if (subsystem)
                api->QuitSubSystem(SDL_INIT_AUDIO);
            api->TLSCleanup();
            std::lock_guard lock(mutex_);
            --pending_;
            done_.notify_all();
        };
        {
            std::lock_guard lock(mutex_);
            ++pending_;
        }
        try {
            // Detached: a program that ends meanwhile need not wait for it.
            std::thread(work).detach();
        } catch (const std::system_error&) {
            work();
        }
    }

    void waitForCloses()
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    int pending_ = 0;
};

// Never destroyed: a detached close may still be running while the program ends.
Closer& closer()
{
    static Closer* instance = new Closer;
    return *instance;
}

} // namespace

AudioOutput::AudioOutput(RenderFunction render, void* context) : render_(render), context_(context) {}

std::unique_ptr<AudioOutput> AudioOutput::open(int refillsPerSecond, RenderFunction render, void* context)
{
    const Sdl* const api = sdl();
    if (!api)
        return nullptr;
    // SDL keeps its error text per thread and frees it only for threads it started itself; this
    // usually runs on a short-lived thread of ours.
    struct ThreadStateRelease {
        const Sdl* api;
        ~ThreadStateRelease() { api->TLSCleanup(); }
    } releaseThreadState{api};

    closer().waitForCloses();
    std::unique_ptr<AudioOutput> output(new AudioOutput(render, context));

    // The menu is a Qt program: SDL must not take over SIGINT/SIGTERM. The names show up in the
    // sound server's mixer.
    api->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    api->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tavimo");
    api->SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Background music");

    if (api->InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    output->subsystem_ = true;

    // Without a sound card SDL falls back to ALSA, whose failing open prints a page of errors on
    // the terminal. A driver that can list its devices and lists none has nothing to open, so we
    // do not ask it to. (-1 means the driver cannot tell; then the open decides.)
    if (api->GetNumAudioDevices(0) == 0)
        return nullptr;

    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = bufferFrames(refillsPerSecond);
    wanted.callback = &AudioOutput::callback;
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // libopenmpt renders at any rate, so a device that prefers another one gets it directly
    // instead of through SDL's resampler.
    output->device_ = api->OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (output->device_ == 0)
        return nullptr;
    output->sampleRate_ = obtained.freq;
    api->PauseAudioDevice(output->device_, 0);
    return output;
}

AudioOutput::~AudioOutput()
{
    // Only an output that SDL opened has anything to close. render_ is not called after this.
    if (const Sdl* const api = sdl(); api && (device_ != 0 || subsystem_))
        closer().close(api, device_, subsystem_);
}

void AudioOutput::callback(void* self, std::uint8_t* stream, int bytes)
{
    auto* output = static_cast<AudioOutput*>(self);
    const int frames = bytes / static_cast<int>(kChannels * sizeof(std::int16_t));
    output->render_(output->context_, reinterpret_cast<std::int16_t*>(stream), frames, output->sampleRate_);
    const int rendered = frames * kChannels * static_cast<int>(sizeof(std::int16_t));
    if (rendered < bytes)
        std::memset(stream + rendered, 0, static_cast<size_t>(bytes - rendered));
}

} // namespace tavimo::musiclib
