// The control kinds of the skinned windows. Every control reports pointer moves and clicks as
// signals and keeps them from reaching the window behind it, so a move over any control is
// never mistaken for a move over the window's background.
#pragma once

#include "windowkit/control.h"
#include "windowkit/pointerstop.h"

#include <QComboBox>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tavimo::windowkit {

// A transparent label; one of the two labels of a shadow pair, or a plain label.
class Label final : public PointerStop<QLabel, Label>, public Control {
    Q_OBJECT
public:
    using Control::setVisible;
    Label(QWidget* parent, const QString& name, int index, bool centred);
    void setCaption(const QString& text) override;

signals:
    void mouseMoved(int index);
    void clicked(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void applyLook() override;

private:
    ClickWatch m_clicks;
};

// An image that takes the size of its bitmap.
class Image final : public PointerStop<QWidget, Image>, public Control {
    Q_OBJECT
public:
    using Control::setVisible;
    Image(QWidget* parent, const QString& name);
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return m_picture; }

    // Makes the image the keyboard's and the screen reader's stop for a hover button: it takes
    // the focus by Tab, is announced as a button named by `caption`'s text, and `press` runs
    // when it is pressed from the keyboard or by assistive technology.
    void setButton(const Label* caption, std::function<void()> press);
    bool isButton() const { return static_cast<bool>(m_press); }
    QString buttonCaption() const;
    const Label* buttonCaptionLabel() const { return m_buttonCaption; }
    void press();
    // The keyboard's focus is on the button: it lights up as under the pointer.
    void keyFocused() { emit mouseMoved(); }

signals:
    // Also sent when the keyboard's focus arrives, so that the button lights up through the
    // very handler (and guards) of the pointer.
    void mouseMoved();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPixmap m_picture;
    ClickWatch m_clicks;
    const Label* m_buttonCaption = nullptr;
    std::function<void()> m_press;
};

// A borderless picture box. Its background colour shows where the picture does not reach.
class PictureBox final : public PointerStop<QWidget, PictureBox>, public Control {
    Q_OBJECT
public:
    using Control::setVisible;
    PictureBox(QWidget* parent, const QString& name, bool autoSize);
    void setPicture(const QPixmap& picture);
    void clearPicture();
    const QPixmap& picture() const { return m_picture; }
    bool autoSize() const { return m_autoSize; }

signals:
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void applyLook() override;

private:
    QPixmap m_picture;
    bool m_autoSize;
};

// An unsorted single-selection list; the hidden lists of the catalogue are the same kind.
class ListBox final : public PointerStop<QListWidget, ListBox>, public Control {
    Q_OBJECT
public:
    using Control::setVisible;
    ListBox(QWidget* parent, const QString& name);
    // A list the user cannot see changes its items and selection without a word to assistive
    // technology.
    void addItem(const QString& text);
    void addItems(const QStringList& texts);
    int listCount() const { return count(); }
    QString listItem(int i) const;
    // The current index; -1 when nothing is selected.
    int listIndex() const { return currentRow(); }
    void setListIndex(int i);
    // The text of the current item; empty when nothing is selected.
    QString currentText() const;

signals:
    void mouseMoved();
    // The user (or code) changed the selection to a title.
    void itemSelected();
    // Enter or Return with an item selected.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void applyLook() override;
};

// A single-line text box. setText is a slot so that another thread can post text to it.
class TextBox final : public PointerStop<QLineEdit, TextBox>, public Control {
    Q_OBJECT
public:
    using Control::setVisible;
    TextBox(QWidget* parent, const QString& name, bool border);
    QString caption() const override { return text(); }
    void setCaption(const QString& text) override { setText(text); }

public slots:
    // A text box the user cannot see takes its text without a word to assistive technology.
    void setText(const QString& text);

signals:
    void mouseMoved();
    void keyPressed(int ascii);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void applyLook() override;
};

// A text box of several lines that wraps long lines and scrolls vertically only.
class MultiLineTextBox final : public PointerStop<QPlainTextEdit, MultiLineTextBox>, public Control {
    Q_OBJECT
public:
    using Control::setVisible;
    MultiLineTextBox(QWidget* parent, const QString& name);
    QString text() const { return toPlainText(); }
    QString caption() const override { return text(); }
    void setCaption(const QString& text) override { setText(text); }

public slots:
    // Unseen, quietly, as a text box.
    void setText(const QString& text);

signals:
    void mouseMoved();

protected:
    void applyLook() override;
    QStringList fontFamilies() const override;
};

// A timer whose interval is readable back; an interval of 0 means stopped.
class Timer final : public QObject {
    Q_OBJECT
public:
    Timer(QObject* parent, const QString& name);
    int interval() const { return m_interval; }
    void setInterval(int milliseconds);
    const QString& name() const { return m_name; }

signals:
    void timer();

private:
    QTimer m_timer;
    int m_interval = 0;
    QString m_name;
};

// The mounted file systems, one entry each, with the system's root folder first. The list is
// read again each time the user opens it, so a medium mounted meanwhile shows up.
class DriveList final : public PointerStop<QComboBox, DriveList>, public Control {
    Q_OBJECT
public:
    using Control::setVisible;
    DriveList(QWidget* parent, const QString& name);
    // The root folder of the chosen file system, native separators.
    QString drive() const { return m_drive; }
    // Chooses the file system whose root is `root`; false (and `error`) when it is not listed.
    // Emits changed() when the drive is another than before.
    bool setDrive(const QString& root, QString* error = nullptr);
    // Whether the chosen file system is still mounted and ready; `error` in the system's words.
    bool ready(QString* error = nullptr) const;
    // Lists the mounted file systems again, keeping the chosen drive.
    void refreshDrives();
    // Where the roots come from; the mounted volumes unless replaced (tests stand in drives).
    void setVolumeSource(std::function<QStringList()> source);
    void showPopup() override;

signals:
    void mouseMoved();
    void changed();

protected:
    void applyLook() override;

private:
    QString m_drive;
    std::function<QStringList()> m_volumeSource;
};

// A folder list: the ancestors of the current folder, the folder itself, then its subfolders.
// Double-click or Enter opens an entry, Backspace the parent folder. The list follows changes on
// disk; when the current folder goes away it moves to the nearest folder that is left.
class DirList final : public PointerStop<QListWidget, DirList>, public Control {
    Q_OBJECT
public:
    using Control::setVisible;
    DirList(QWidget* parent, const QString& name);
    // The current folder, native separators, as the file system spells it, no trailing
    // separator except for a root.
    QString path() const { return m_path; }
    // Opens `folder`; false (and `error`, in the system's words) when it is not a folder that can
    // be listed. Emits changed() when the path is another than before.
    bool setPath(const QString& folder, QString* error = nullptr);
    // Lists the current folder's subfolders again, keeping the entry the user had picked.
    void refresh();
    // The folder an entry opens.
    static QString itemFolder(const QListWidgetItem* item);

signals:
    void mouseMoved();
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void applyLook() override;

private:
    void openItem(QListWidgetItem* item);
    void fill();
    void showIcons();
    void folderChangedOnDisk();

    QString m_path;
    QFileSystemWatcher m_watcher;
    bool m_iconsPending = false;
};

} // namespace tavimo::windowkit
