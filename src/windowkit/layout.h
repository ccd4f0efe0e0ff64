// Design-time layouts of the six windows: every control with its kind and first values.
#pragma once

#include "windowkit/control.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tavimo::windowkit {

enum class Placement { CentreScreen, CentreOwner };

struct ControlRow {
    const char* name;
    int index; // 0 or 1 for a label of a shadow pair, -1 otherwise
    ControlKind kind;
    int left, top, width, height;
    bool shown;
    const char* caption = nullptr;           // caption of a label, text of a text box
    std::optional<std::int32_t> foreColor{}; // nullopt: the toolkit's default
    std::optional<std::int32_t> backColor{};
    bool border = true;   // text boxes
    bool centred = false; // labels
    const char* fontName = nullptr;
    double fontSize = 0;
};

struct WindowLayout {
    const char* name;
    int width, height; // twips
    const char* caption;
    bool onTaskBar;
    Placement placement;
    std::span<const ControlRow> controls; // listed first is drawn on top
};

const WindowLayout& mainFrmLayout();
const WindowLayout& initFrmLayout();
const WindowLayout& viewNfoFrmLayout();
const WindowLayout& browseFrmLayout();
const WindowLayout& makeDirFrmLayout();
const WindowLayout& unzipFrmLayout();

} // namespace tavimo::windowkit
