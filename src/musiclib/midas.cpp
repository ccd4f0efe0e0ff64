// The music library's functions over one Engine that lives from MIDASstartup to MIDASclose.
#include "musiclib/midas.h"

#include "musiclib/engine.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

using tavimo::musiclib::Engine;

struct Layer {
    Engine engine;
    bool initialized = false;
    bool backgroundPlay = false;
    bool channelsOpen = false;
};

std::mutex apiMutex;
std::unique_ptr<Layer> layer;

// The layer when it has been initialised, else nullptr.
Layer* ready()
{
    return layer && layer->initialized ? layer.get() : nullptr;
}

} // namespace

bool MIDASstartup()
{
    std::lock_guard lock(apiMutex);
    if (!layer)
        layer = std::make_unique<Layer>();
    return true;
}

bool MIDASinit()
{
    std::lock_guard lock(apiMutex);
    if (!layer)
        return false;
    layer->initialized = true;
    return true;
}

bool MIDASstartBackgroundPlay(int32_t rate)
{
    std::lock_guard lock(apiMutex);
    Layer* l = ready();
    if (!l || l->backgroundPlay)
        return false;
    l->engine.startOutput(std::clamp<int32_t>(rate, 10, 1000));
    l->backgroundPlay = true;
    return true;
}

bool MIDASopenChannels(int32_t channels)
{
    std::lock_guard lock(apiMutex);
    Layer* l = ready();
    if (!l || !l->engine.setChannels(channels))
        return false;
    l->channelsOpen = true;
    return true;
}

bool MIDASsetAmplification(int32_t amp)
{
    std::lock_guard lock(apiMutex);
    Layer* l = ready();
    return l && l->engine.setAmplification(amp);
}

int32_t MIDASloadModule(const char* fileName)
{
    std::lock_guard lock(apiMutex);
    Layer* l = ready();
    return l ? l->engine.load(fileName) : 0;
}

bool MIDASgetModuleInfo(int32_t module, MIDASmoduleInfo* info)
{
    std::lock_guard lock(apiMutex);
    if (!layer) {
        if (info)
            *info = MIDASmoduleInfo{};
        return false;
    }
    return layer->engine.moduleInfo(module, info);
}

bool MIDASsetOption(int32_t option, int32_t value)
{
    std::lock_guard lock(apiMutex);
    Layer* l = ready();
    return l && l->engine.setOption(option, value);
}

int32_t MIDASplayModule(int32_t module, int32_t loop)
{
    std::lock_guard lock(apiMutex);
    Layer* l = ready();
    if (!l || !l->channelsOpen)
        return 0;
    return l->engine.play(module, loop);
}

bool MIDASstopModule(int32_t playHandle)
{
    std::lock_guard lock(apiMutex);
    return layer && layer->engine.stop(playHandle);
}

bool MIDASfreeModule(int32_t module)
{
    std::lock_guard lock(apiMutex);
    return layer && layer->engine.unload(module);
}

bool MIDAScloseChannels()
{
    std::lock_guard lock(apiMutex);
    if (!layer || !layer->channelsOpen)
        return false;
    layer->engine.stopAll();
    layer->engine.setChannels(Engine::kReferenceChannels);
    layer->channelsOpen = false;
    return true;
}

bool MIDASstopBackgroundPlay()
{
    std::lock_guard lock(apiMutex);
    if (!layer || !layer->backgroundPlay)
        return false;
    layer->engine.stopOutput();
    layer->backgroundPlay = false;
    return true;
}

bool MIDASclose()
{
    std::lock_guard lock(apiMutex);
    if (!layer)
        return false;
    layer.reset(); // closes the device first, then frees the modules
    return true;
}
