// The properties every control of a skinned window shares, in the units the skin speaks.
// Each control kind is a Qt widget that also derives from Control; the skin reader and the
// commands reach any control through this interface without knowing its kind.
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace tavimo::windowkit {

enum class ControlKind {
    Label,
    Image,
    PictureBox,     // keeps its own size, shows a picture from its top-left corner, cut at its edges
    AutoPictureBox, // takes the size of each picture it is given
    ListBox,
    TextBox,          // single line
    MultiLineTextBox, // several lines, vertical scroll bar, wraps
    Timer,
    DriveList,
    DirList,
};

class Control {
public:
    virtual ~Control();

    ControlKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    int index() const { return m_index; } // -1 unless the control is one label of a pair

    // Places and sizes in twips, read back exactly as set.
    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    virtual void setLeft(double twips);
    virtual void setTop(double twips);
    virtual void setWidth(double twips);
    virtual void setHeight(double twips);
    void setBounds(double left, double top, double width, double height);

    // Whether the control itself is set visible (independent of its window being shown).
    bool visible() const;
    void setVisible(bool on);

    // Caption of a label, text of a text box; other kinds keep it but show nothing.
    virtual QString caption() const { return m_caption; }
    virtual void setCaption(const QString& text);

    // Font: the toolkit's default until set.
    QString fontName() const;
    double fontSize() const;
    bool fontBold() const;
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool on);

    // Colours as BBGGRR values (or system colours); nullopt is the toolkit's default.
    std::optional<std::int32_t> foreColor() const { return m_foreColor; }
    std::optional<std::int32_t> backColor() const { return m_backColor; }
    void setForeColor(std::int32_t value);
    void setBackColor(std::int32_t value);

    QWidget* widget() const { return m_widget; }

protected:
    Control(QWidget* widget, ControlKind kind, const QString& name, int index);

    // Called after a change of place or size; the default moves the widget.
    virtual void applyGeometry();
    // Called after a change of font or colours; the default sets the widget's font and palette.
    virtual void applyLook();
    // The families tried in turn for the font name (a fallback may follow the name).
    virtual QStringList fontFamilies() const;

    QWidget* m_widget;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    QString m_caption;
    std::optional<QString> m_fontName;
    std::optional<double> m_fontSize;
    bool m_fontBold = false;
    std::optional<std::int32_t> m_foreColor;
    std::optional<std::int32_t> m_backColor;

private:
    friend class LookBatch;
    // Applies the look now, or once at the end of the LookBatch that is open.
    void lookChanged();

    ControlKind m_kind;
    QString m_name;
    int m_index;
    bool m_lookPending = false;
};

// While one exists, a change of font or colours is only recorded; when the last one ends, each
// control that changed gets its look applied once. A font line of a skin reaches dozens of
// controls, and each look applied re-lays out its widget; a skin that sets the look many times
// over pays for it once. Reading a property back is exact meanwhile. One thread, nested freely.
class LookBatch {
public:
    LookBatch();
    ~LookBatch();
    LookBatch(const LookBatch&) = delete;
    LookBatch& operator=(const LookBatch&) = delete;
};

} // namespace tavimo::windowkit
