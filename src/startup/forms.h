// The six windows of the program. Each comes into being, hidden, the first time anything asks
// for it; a window with a load step runs it at that moment. Windows live until the program ends.
// Start-up may build the windows' widgets ahead of that moment (buildHidden), which nobody can
// see: the window still comes into being, and runs its load step, at its own turn.
#pragma once

#include "skin/formdirectory.h"

#include <array>
#include <functional>
#include <memory>

namespace tavimo {

namespace menu {
class MainFrm;
class InitFrm;
class ViewNfoFrm;
} // namespace menu
namespace unpack {
class BrowseFrm;
class MakeDirFrm;
class UnzipFrm;
} // namespace unpack

class Forms final : public FormDirectory {
public:
    explicit Forms(const Services& services);
    ~Forms() override;

    const Services& services() const override { return m_services; }

    menu::MainFrm& mainFrm();
    menu::InitFrm& initFrm();
    menu::ViewNfoFrm& viewNfoFrm();
    unpack::BrowseFrm& browseFrm();
    unpack::MakeDirFrm& makeDirFrm();
    unpack::UnzipFrm& unzipFrm();

    windowkit::SkinWindow& form(FormId id) override;
    windowkit::SkinWindow* existing(FormId id) const override;

    QString baseFolder() override;
    QString packageFile() override;
    bool busy() override;
    void abortExtraction() override;
    void showMessage(const QString& text) override;

    // Builds the widgets of every window that has not come into being yet, without running a
    // load step: the work can then be done while something else is waited for.
    void buildHidden();

    // The busy guard's other side: true while no extraction runs.
    bool idle() { return !busy(); }

    // Called each time a window has come into being, after its load step. Lets a caller see
    // the order in which start-up touches the windows.
    void setCreationObserver(std::function<void(FormId)> observer) { m_onCreated = std::move(observer); }

private:
    void created(FormId id)
    {
        if (m_onCreated)
            m_onCreated(id);
    }

    menu::MainFrm& builtMainFrm();
    menu::InitFrm& builtInitFrm();
    menu::ViewNfoFrm& builtViewNfoFrm();
    unpack::BrowseFrm& builtBrowseFrm();
    unpack::MakeDirFrm& builtMakeDirFrm();
    unpack::UnzipFrm& builtUnzipFrm();
    // True the first time it is asked for `id`: the window comes into being now.
    bool arrives(FormId id);
    // Brings `window` into being once: its load step, if it has one, then the observer.
    template <class Window>
    Window& bringIn(Window& window, FormId id, void (Window::*loadStep)() = nullptr);

    Services m_services;
    std::function<void(FormId)> m_onCreated;
    std::array<bool, 6> m_arrived{};
    std::unique_ptr<menu::MainFrm> m_mainFrm;
    std::unique_ptr<menu::InitFrm> m_initFrm;
    std::unique_ptr<menu::ViewNfoFrm> m_viewNfoFrm;
    std::unique_ptr<unpack::BrowseFrm> m_browseFrm;
    std::unique_ptr<unpack::MakeDirFrm> m_makeDirFrm;
    std::unique_ptr<unpack::UnzipFrm> m_unzipFrm;
};

} // namespace tavimo
