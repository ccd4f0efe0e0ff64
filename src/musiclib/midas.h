// The music library layer: plays one tracker module in the background through the system's sound
// output. Modules are decoded by libopenmpt (MOD, S3M, XM, IT, MPTM and every other format it reads,
// whatever the file is called); playback runs on SDL's audio thread, so after a module is started
// nobody has to poll or feed it.
//
// Usage, in this order:
//   MIDASstartup, MIDASinit, MIDASstartBackgroundPlay, MIDASopenChannels, MIDASsetAmplification,
//   MIDASloadModule, MIDASplayModule ... MIDASstopModule, MIDASfreeModule, MIDAScloseChannels,
//   MIDASstopBackgroundPlay, MIDASclose.
// Settings (channels, amplification, options) may come in any order once initialised. A call
// before MIDASstartup / MIDASinit or after MIDASclose, or one out of place (stopping what does not
// play, playing without open channels) does nothing and returns false (or 0).
//
// No sound card, no sound server: modules still load and play handles are still handed out, the
// music is just not heard. Nothing is printed and no call fails because of it.
//
// Call the functions from one thread at a time (they are serialised, but the order above is the
// caller's to keep).
#pragma once

#include <cstdint>

// What MIDASgetModuleInfo reports about a loaded module.
struct MIDASmoduleInfo {
    char songName[32];      // the module's title, zero-terminated, cut to 31 bytes (UTF-8)
    int32_t songLength;     // entries in the order list
    int32_t numPatterns;    // patterns stored in the module
    int32_t numInstruments; // instruments, or sample slots for formats without instruments
    int32_t numChannels;    // channels the module's patterns use
};

// Option numbers for MIDASsetOption.
enum : int32_t {
    // Interpolation quality from 0 to 10: 0 none, 1-3 linear, 4-6 cubic, 7-10 8-tap windowed sinc.
    // Unset, libopenmpt's own default (the sinc) is used, so 10 keeps the default.
    MIDAS_OPTION_MIXING_QUALITY = 1,
    // Dither of the 16-bit output: 0 off, 1 on (the default).
    MIDAS_OPTION_DITHER = 11,
};

// Prepares the layer. Returns true; further calls before MIDASclose change nothing.
bool MIDASstartup();

// Makes the mixer ready. False before MIDASstartup.
bool MIDASinit();

// Starts the sound output. `rate` is how many times a second the output asks the mixer for sound,
// from 10 to 1000 (values outside are clamped), but background music needs no short latency and
// every refill wakes a thread: the output refills at most 12 times a second (buffers of about
// 85 ms), so 100 and 12 behave alike. The device is
// opened in the background, so this returns at once; when there is no device the music is silent.
// False when not initialised or already started.
bool MIDASstartBackgroundPlay(int32_t rate);

// Opens `channels` mixing channels (1 to 256). The mixer keeps headroom for that many voices
// sounding together: the output level is scaled by 16 / channels (see MIDASsetAmplification).
// Modules are mixed in full whatever their own channel count. False when out of range or not
// initialised; playing a module needs open channels.
bool MIDASopenChannels(int32_t channels);

// Sets the amplification in percent, from 0 (mute) to 1000. The output level is
//   libopenmpt's nominal level x amp / 100 x 16 / channels,
// so 100 with 16 channels is libopenmpt's own loudness, and 300 with 50 channels is 0.96 of it:
// full and clean. Louder settings are limited to the 16-bit range rather than wrapped.
// Applies at once, also to a module that is playing. False when out of range or not initialised.
bool MIDASsetAmplification(int32_t amp);

// Loads the module in `fileName` (a path in the local 8-bit encoding). Returns a handle greater
// than 0, or 0 when the file is missing, unreadable, larger than 256 MiB or no module.
int32_t MIDASloadModule(const char* fileName);

// Fills `*info` for a loaded module and returns true. For a handle that names no loaded module
// (0 included) the record is cleared and false is returned.
bool MIDASgetModuleInfo(int32_t module, MIDASmoduleInfo* info);

// Sets one of the MIDAS_OPTION_ values. Applies at once, also to loaded modules. False for an
// unknown option or a value out of its range, or when not initialised.
bool MIDASsetOption(int32_t option, int32_t value);

// Starts playing `module` from its beginning and returns a playback handle greater than 0; 0 when
// the module is not loaded, no channels are open or the layer is not initialised. `loop` is how
// many times the module repeats after it has played once: 0 plays it once, -1 loops for ever.
// One module plays at a time: starting another ends the one that played.
int32_t MIDASplayModule(int32_t module, int32_t loop);

// Stops the playback `playHandle`. False when it is not the one playing.
bool MIDASstopModule(int32_t playHandle);

// Frees a loaded module, stopping it first if it plays. False for an unknown handle.
bool MIDASfreeModule(int32_t module);

// Stops whatever plays and closes the mixing channels. False when none are open.
bool MIDAScloseChannels();

// Stops the sound output and releases the device. False when it was not started.
bool MIDASstopBackgroundPlay();

// Frees every module, stops the output if it still runs, and returns the layer to its state
// before MIDASstartup. False when it was not started up.
bool MIDASclose();
