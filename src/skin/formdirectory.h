// The program's six windows as the skin file names them and as the windows of one folder reach
// the windows of another: start-up owns them all (startup/forms.h) and answers through this, so
// that the menu's windows and the unpacking windows need not know each other's classes.
#pragma once

#include "skin/services.h"
#include "windowkit/skinwindow.h"

#include <QString>

#include <typeinfo>

namespace tavimo {

enum class FormId { MainFrm, InitFrm, ViewNfoFrm, BrowseFrm, MakeDirFrm, UnzipFrm };

class FormDirectory {
public:
    virtual ~FormDirectory() = default;

    virtual const Services& services() const = 0;

    // Touches the window: creates it (and runs its load step) if it does not exist yet.
    virtual windowkit::SkinWindow& form(FormId id) = 0;
    // The window if it has come into being already; nullptr otherwise. Does not create it.
    virtual windowkit::SkinWindow* existing(FormId id) const = 0;

    // The window `id` as its own class, for the windows of its own folder; a window of another
    // class is a fault of the program and ends it with both names.
    template <class Window>
    Window& as(FormId id)
    {
        windowkit::SkinWindow& window = form(id);
        if (auto* typed = dynamic_cast<Window*>(&window))
            return *typed;
        wrongClass(window, typeid(Window).name());
    }

    // The hand-over between the main window and the unpacking windows.
    // The folder the packages are found under, ending in one separator.
    virtual QString baseFolder() = 0;
    // The selected title's package file, relative to the base folder.
    virtual QString packageFile() = 0;
    // True while an extraction runs: the windows' buttons do nothing then.
    virtual bool busy() = 0;
    // Asks the extraction library to stop a run, if one is going.
    virtual void abortExtraction() = 0;
    // Shows `text` in the message window.
    virtual void showMessage(const QString& text) = 0;

protected:
    FormDirectory() = default;
    FormDirectory(const FormDirectory&) = delete;
    FormDirectory& operator=(const FormDirectory&) = delete;

private:
    [[noreturn]] static void wrongClass(const windowkit::SkinWindow& window, const char* wanted);
};

} // namespace tavimo
