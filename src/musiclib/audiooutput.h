// The sound device the music plays through: SDL's audio subsystem (no video) with one output
// device, owned by one object that closes both again.
#pragma once

#include <cstdint>
#include <memory>

namespace tavimo::musiclib {

class AudioOutput {
public:
    // Called on SDL's audio thread to fill `frames` interleaved 16-bit stereo frames.
    using RenderFunction = void (*)(void* context, std::int16_t* out, int frames, int sampleRate);

    // Opens the default output device, asking for 48 kHz 16-bit stereo and `refillsPerSecond`
    // callbacks a second (12 at most), and starts it; the first open loads SDL. Returns nullptr
    // when there is no usable device (no SDL, no sound card, no sound server, a driver that does
    // not exist): the caller stays silent.
    // `render` runs until the returned object is destroyed.
    static std::unique_ptr<AudioOutput> open(int refillsPerSecond, RenderFunction render, void* context);

    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    int sampleRate() const { return sampleRate_; }

private:
    AudioOutput(RenderFunction render, void* context);
    static void callback(void* self, std::uint8_t* stream, int bytes);

    RenderFunction render_;
    void* context_;
    bool subsystem_ = false;
    std::uint32_t device_ = 0;
    int sampleRate_ = 0;
};

} // namespace tavimo::musiclib
