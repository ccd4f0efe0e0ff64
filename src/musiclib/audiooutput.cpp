// SDL audio output for the music layer.
#include "musiclib/audiooutput.h"

#include <SDL.h>

#include <cstring>

namespace tavimo::musiclib {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;

// SDL wants a power of two; take the one nearest to the requested period.
Uint16 bufferFrames(int refillsPerSecond)
{
    const int wanted = kSampleRate / refillsPerSecond;
    int frames = 64;
    while (frames < 16384 && frames * 3 / 2 < wanted)
        frames *= 2;
    return static_cast<Uint16>(frames);
}

} // namespace

AudioOutput::AudioOutput(RenderFunction render, void* context)
    : render_(render)
    , context_(context)
{
}

std::unique_ptr<AudioOutput> AudioOutput::open(int refillsPerSecond, RenderFunction render, void* context)
{
    // SDL keeps its error text per thread and frees it only for threads it started itself; this
    // usually runs on a short-lived thread of ours.
    struct ThreadStateRelease {
        ~ThreadStateRelease() { SDL_TLSCleanup(); }
    } releaseThreadState;

    std::unique_ptr<AudioOutput> output(new AudioOutput(render, context));

    // The menu is a Qt program: SDL must not take over SIGINT/SIGTERM. The names show up in the
    // sound server's mixer.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tavimo");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Background music");

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    output->subsystem_ = true;

    // Without a sound card SDL falls back to ALSA, whose failing open prints a page of errors on
    // the terminal. A driver that can list its devices and lists none has nothing to open, so we
    // do not ask it to. (-1 means the driver cannot tell; then the open decides.)
    if (SDL_GetNumAudioDevices(0) == 0)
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
    output->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (output->device_ == 0)
        return nullptr;
    output->sampleRate_ = obtained.freq;
    SDL_PauseAudioDevice(output->device_, 0);
    return output;
}

AudioOutput::~AudioOutput()
{
    // Closing waits for the audio thread, so render_ is not called after this.
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    if (subsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
