// The menu's six windows built on a disc the way start-up builds them (load step, base folder,
// bitmaps, fonts, skin lines), but with every failure recorded instead of ending the program and
// with libraries that play and write nothing. The checker reads what start-up would have set;
// the renderer draws the windows from it.
#pragma once

#include "startup/forms.h"
#include "startup/module1.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace tavimo::check {

// A message box the menu would have shown.
struct MenuBox {
    QString title;
    QString text;
};

class MenuState {
public:
    // `disc`: the disc's root folder, which is both the program's folder and the current folder,
    // as when autorun.sh starts the menu. Installs its own dialog seam for its lifetime.
    explicit MenuState(const QString& disc);
    ~MenuState();
    MenuState(const MenuState&) = delete;
    MenuState& operator=(const MenuState&) = delete;

    Forms& forms() { return *m_forms; }
    const QString& disc() const { return m_disc; }
    const QString& baseFolder() const { return m_base; }

    // The boxes shown so far (the catalogue's, a selection's), and whether the menu would have
    // ended: nullopt while it goes on.
    const std::vector<MenuBox>& boxes() const;
    std::optional<int> endedWith() const;
    void clearBoxes();

    // One row of the bitmap table and what became of it.
    struct Bitmap {
        const startup::BitmapLoad* load;
        QString path;  // as resolved
        QImage image;  // null when it did not load
        QString error; // then why
    };
    const std::vector<Bitmap>& bitmaps() const { return m_bitmaps; }

    // The families MENUDATA/FONTS added.
    const QStringList& discFonts() const { return m_discFonts; }

    // The skin file: its path, whether it could be read (else the reason) and its lines.
    const QString& skinPath() const { return m_skinPath; }
    const QString& skinReadError() const { return m_skinReadError; }
    bool skinRead() const { return m_skinRead; }
    const QStringList& skinLines() const { return m_skinLines; }
    // Per line (0-based) the reason its value could not be converted, when it could not.
    const std::map<int, QString>& skinValueErrors() const { return m_skinErrors; }

    // The 1-based skin line that set a property of a target last, or 0 when none did.
    // Key: form, control ("" for the window), index, property.
    using TargetKey = std::tuple<int, QString, int, int>;
    int lineThatSet(FormId form, const QString& control, int index, int property) const;

private:
    struct Dialogs;
    QString m_disc;
    QString m_base;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<Forms> m_forms;
    std::vector<Bitmap> m_bitmaps;
    QStringList m_discFonts;
    QString m_skinPath;
    QString m_skinReadError;
    bool m_skinRead = false;
    QStringList m_skinLines;
    std::map<int, QString> m_skinErrors;
    std::map<TargetKey, int> m_setBy;
};

} // namespace tavimo::check
