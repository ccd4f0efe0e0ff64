// The control kinds over Qt widgets.
#include "windowkit/controls.h"

#include "windowkit/units.h"

#include "platform/text.h"
#include "platform/textfit.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyledItemDelegate>
#include <QStyle>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tavimo::windowkit {

namespace {

// Controls take the pointer's moves themselves, so the window behind them never sees them.
void takePointer(QWidget* widget)
{
    widget->setMouseTracking(true);
    widget->setAttribute(Qt::WA_NoMousePropagation);
}

bool releasedInside(QWidget* widget, QMouseEvent* event)
{
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

void setRole(QWidget* widget, QPalette::ColorRole role, std::optional<std::int32_t> value)
{
    QPalette palette = widget->palette();
    const QPalette defaults = widget->parentWidget() ? widget->parentWidget()->palette() : QPalette();
    const QColor colour = value ? colorFromValue(*value, defaults) : defaults.color(role);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

} // namespace

// ---- Label -------------------------------------------------------------------------------

Label::Label(QWidget* parent, const QString& name, int index, bool centred)
    : QLabel(parent), Control(this, ControlKind::Label, name, index)
{
    takePointer(this);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
}

void Label::setCaption(const QString& text)
{
    // A caption can come from the medium whole (a skin line, a package name in a message) and a
    // label lays out all of its text whenever it is drawn: it shows a cut of it, while the
    // caption reads back as set, for the commands that compare captions.
    Control::setCaption(text);
    setText(platform::elideMiddle(text, platform::kMaxLabelChars));
}

void Label::applyLook()
{
    Control::applyLook();
    setRole(this, QPalette::WindowText, m_foreColor);
}

void Label::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMoved(Control::index());
}

void Label::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_pressed = event->button() == Qt::LeftButton;
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool click = m_pressed && releasedInside(this, event);
    m_pressed = false;
    if (click)
        emit clicked(Control::index());
}

// ---- Image -------------------------------------------------------------------------------

Image::Image(QWidget* parent, const QString& name) : QWidget(parent), Control(this, ControlKind::Image, name, -1)
{
    takePointer(this);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Image::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    const QSize size = picture.deviceIndependentSize().toSize();
    m_width = pixelsToTwips(size.width());
    m_height = pixelsToTwips(size.height());
    applyGeometry();
    update();
}

void Image::setButton(const Label* caption, std::function<void()> press)
{
    m_buttonCaption = caption;
    m_press = std::move(press);
    // Tab only: a click goes on landing where it always did and moves no focus.
    setFocusPolicy(m_press ? Qt::TabFocus : Qt::NoFocus);
}

QString Image::buttonCaption() const
{
    return m_buttonCaption ? m_buttonCaption->caption() : QString();
}

void Image::press()
{
    if (m_press)
        m_press();
}

void Image::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (isButton() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // A held key must not press the same button again in the window it opens.
        if (!event->isAutoRepeat())
            press();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Image::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Only a move of the keyboard's own lights the button: the focus coming back with its window
    // leaves the highlights as the pointer left them.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        keyFocused();
}

void Image::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void Image::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMoved();
}

void Image::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_pressed = event->button() == Qt::LeftButton;
}

void Image::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool click = m_pressed && releasedInside(this, event);
    m_pressed = false;
    if (click)
        emit clicked();
}

// ---- PictureBox --------------------------------------------------------------------------

PictureBox::PictureBox(QWidget* parent, const QString& name, bool autoSize)
    : QWidget(parent), Control(this, autoSize ? ControlKind::AutoPictureBox : ControlKind::PictureBox, name, -1),
      m_autoSize(autoSize)
{
    takePointer(this);
}

void PictureBox::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    if (m_autoSize) {
        const QSize size = picture.deviceIndependentSize().toSize();
        m_width = pixelsToTwips(size.width());
        m_height = pixelsToTwips(size.height());
        applyGeometry();
    }
    update();
}

void PictureBox::clearPicture()
{
    m_picture = QPixmap();
    update();
}

void PictureBox::applyLook()
{
    Control::applyLook();
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette defaults = parentWidget() ? parentWidget()->palette() : palette();
    painter.fillRect(rect(), m_backColor ? colorFromValue(*m_backColor, defaults) : defaults.color(QPalette::Window));
    if (!m_picture.isNull())
        painter.drawPixmap(0, 0, m_picture); // unscaled; the widget's rectangle cuts it off
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMoved();
}

// ---- ListBox -----------------------------------------------------------------------------

ListBox::ListBox(QWidget* parent, const QString& name) : QListWidget(parent), Control(this, ControlKind::ListBox, name, -1)
{
    takePointer(this);
    viewport()->setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            emit itemSelected();
    });
}

void ListBox::addItem(const QString& text)
{
    QListWidget::addItem(text);
}

QString ListBox::listItem(int i) const
{
    const QListWidgetItem* it = item(i);
    return it ? it->text() : QString();
}

void ListBox::setListIndex(int i)
{
    if (i < 0 || i >= count()) {
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(i);
}

QString ListBox::currentText() const
{
    return listItem(currentRow());
}

void ListBox::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    event->accept();
    emit mouseMoved();
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && currentRow() >= 0) {
        event->accept();
        if (!event->isAutoRepeat())
            emit enterPressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ListBox::applyLook()
{
    Control::applyLook();
    setRole(this, QPalette::Text, m_foreColor);
    setRole(this, QPalette::Base, m_backColor);
}

// ---- TextBox -----------------------------------------------------------------------------

TextBox::TextBox(QWidget* parent, const QString& name, bool border)
    : QLineEdit(parent), Control(this, ControlKind::TextBox, name, -1)
{
    takePointer(this);
    setFrame(border);
}

void TextBox::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    event->accept();
    emit mouseMoved();
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit keyPressed(13);
        return;
    }
    QLineEdit::keyPressEvent(event);
    const QString typed = event->text();
    if (typed.size() == 1)
        emit keyPressed(typed.front().unicode());
}

void TextBox::applyLook()
{
    Control::applyLook();
    setRole(this, QPalette::Text, m_foreColor);
    setRole(this, QPalette::Base, m_backColor);
}

// ---- MultiLineTextBox --------------------------------------------------------------------

MultiLineTextBox::MultiLineTextBox(QWidget* parent, const QString& name)
    : QPlainTextEdit(parent), Control(this, ControlKind::MultiLineTextBox, name, -1)
{
    takePointer(this);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the window's buttons instead of typing a tab.
    setTabChangesFocus(true);
}

namespace {

// Characters without a space beyond which a run can only be broken anywhere.
constexpr qsizetype kMaxUnbrokenRun = 256;

bool hasLongUnbrokenRun(const QString& text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace())
            run = 0;
        else if (++run > kMaxUnbrokenRun)
            return true;
    }
    return false;
}

} // namespace

void MultiLineTextBox::setText(const QString& text)
{
    // Wrapping at words looks for the end of each word for every line it makes: a run without a
    // space of a megabyte (an info file of one line) took minutes to lay out. Such a run is cut
    // anywhere in either mode; with it, the whole text is wrapped anywhere, at the same cost
    // whatever the medium holds.
    setWordWrapMode(hasLongUnbrokenRun(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    setPlainText(text);
}

void MultiLineTextBox::mouseMoveEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    event->accept();
    emit mouseMoved();
}

QStringList MultiLineTextBox::fontFamilies() const
{
    // Info texts are drawn for the OEM character set; where the named font is missing, a
    // monospace font with box-drawing glyphs keeps their art intact.
    QStringList families = Control::fontFamilies();
    families << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("Liberation Mono") << QStringLiteral("monospace");
    return families;
}

void MultiLineTextBox::applyLook()
{
    Control::applyLook();
    QFont f = font();
    f.setStyleHint(QFont::TypeWriter);
    setFont(f);
    setRole(this, QPalette::Text, m_foreColor);
    setRole(this, QPalette::Base, m_backColor);
}

// ---- Timer -------------------------------------------------------------------------------

Timer::Timer(QObject* parent, const QString& name) : QObject(parent), m_name(name)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::timer);
}

void Timer::setInterval(int milliseconds)
{
    m_interval = milliseconds;
    if (milliseconds <= 0)
        m_timer.stop();
    else
        m_timer.start(milliseconds);
}

// ---- DriveList ---------------------------------------------------------------------------

namespace {

QString errorText(std::errc code)
{
    return QString::fromLocal8Bit(std::make_error_code(code).message());
}

QStringList mountedRoots()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Containers bind single files into place; only a folder can be a drive.
        if (volume.isValid() && QFileInfo(volume.rootPath()).isDir())
            roots << volume.rootPath();
    }
    return roots;
}

} // namespace

DriveList::DriveList(QWidget* parent, const QString& name)
    : QComboBox(parent), Control(this, ControlKind::DriveList, name, -1), m_volumeSource(mountedRoots)
{
    takePointer(this);
    refreshDrives();
    connect(this, &QComboBox::activated, this, [this](int i) {
        const QString root = itemData(i).toString();
        if (root != m_drive) {
            m_drive = root;
            emit changed();
        }
    });
}

void DriveList::setVolumeSource(std::function<QStringList()> source)
{
    m_volumeSource = source ? std::move(source) : std::function<QStringList()>(mountedRoots);
    refreshDrives();
}

void DriveList::refreshDrives()
{
    const QSignalBlocker blocker(this);
    QStringList roots;
    for (const QString& root : m_volumeSource()) {
        const QString native = QDir::toNativeSeparators(root);
        if (!roots.contains(native))
            roots << native;
    }
    const QString system = QDir::toNativeSeparators(QDir::rootPath());
    roots.removeAll(system);
    platform::sortNames(roots, Qt::CaseSensitive);
    roots.prepend(system);
    // The chosen drive stays listed even when it went away, so that the list still shows it.
    if (!m_drive.isEmpty() && !roots.contains(m_drive))
        roots << m_drive;
    clear();
    for (const QString& root : roots) {
        const QString label = QStorageInfo(root).rootPath() == QDir::fromNativeSeparators(root)
                                  ? QStorageInfo(root).displayName()
                                  : QString();
        const bool named = !label.isEmpty() && label != root && label != QDir(root).dirName();
        addItem(named ? QStringLiteral("%1 [%2]").arg(root, label) : root, root);
    }
    if (!m_drive.isEmpty())
        setCurrentIndex(findData(m_drive));
}

bool DriveList::setDrive(const QString& root, QString* error)
{
    const QString native = QDir::toNativeSeparators(root);
    int i = findData(native);
    if (i < 0) {
        refreshDrives();
        i = findData(native);
    }
    if (i < 0) {
        if (error)
            *error = errorText(std::errc::no_such_device);
        return false;
    }
    setCurrentIndex(i);
    if (native != m_drive) {
        m_drive = native;
        emit changed();
    }
    return true;
}

bool DriveList::ready(QString* error) const
{
    const QString root = QDir::fromNativeSeparators(m_drive);
    QStorageInfo volume(root);
    // QStorageInfo answers for the file system that holds the folder: once a medium is
    // unmounted, that is the one its mount point lies on.
    if (m_drive.isEmpty() || !volume.isValid() || QDir::cleanPath(volume.rootPath()) != QDir::cleanPath(root)) {
        if (error)
            *error = errorText(std::errc::no_such_device);
        return false;
    }
    if (!volume.isReady()) {
        if (error)
            *error = errorText(std::errc::device_or_resource_busy);
        return false;
    }
    return true;
}

void DriveList::showPopup()
{
    refreshDrives();
    QComboBox::showPopup();
}

void DriveList::mouseMoveEvent(QMouseEvent* event)
{
    QComboBox::mouseMoveEvent(event);
    event->accept();
    emit mouseMoved();
}

void DriveList::applyLook()
{
    Control::applyLook();
    setRole(this, QPalette::Text, m_foreColor);
    setRole(this, QPalette::ButtonText, m_foreColor);
    setRole(this, QPalette::Base, m_backColor);
    setRole(this, QPalette::Button, m_backColor);
    // The pop-up list is a window of its own that inherits nothing: it gets the same look.
    QAbstractItemView* popup = view();
    popup->setFont(font());
    setRole(popup, QPalette::Text, m_foreColor);
    setRole(popup, QPalette::Base, m_backColor);
    setRole(popup, QPalette::Window, m_backColor);
    if (QWidget* frame = popup->parentWidget()) {
        setRole(frame, QPalette::Window, m_backColor);
        setRole(frame, QPalette::Base, m_backColor);
    }
}

// ---- DirList -----------------------------------------------------------------------------

namespace {

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QDir::fromNativeSeparators(path).toStdU16String());
}

// Why `folder` cannot be listed, in the system's words; empty when it can.
QString folderProblem(const QString& folder)
{
    std::error_code error;
    const std::filesystem::path path = fsPath(folder);
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    if (!std::filesystem::is_directory(status))
        return errorText(std::errc::not_a_directory);
    std::filesystem::directory_iterator probe(path, error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    return {};
}

constexpr int kFolderRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kOpenRole = Qt::UserRole + 2; // the folder itself or one above it

// Indents each folder by its depth in the tree. The indent is drawn, not written into the text,
// so typing a folder's name finds it.
class FolderTreeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented = option;
        indented.rect.adjust(indent(option, index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(option, index), 0);
    }

private:
    static int indent(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        return index.data(kDepthRole).toInt() * option.fontMetrics.averageCharWidth() * 2;
    }
};

} // namespace

DirList::DirList(QWidget* parent, const QString& name) : QListWidget(parent), Control(this, ControlKind::DirList, name, -1)
{
    takePointer(this);
    viewport()->setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setItemDelegate(new FolderTreeDelegate(this));
    // Opening takes a double-click whatever the style says, as in any folder list.
    connect(this, &QListWidget::itemDoubleClicked, this, &DirList::openItem);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DirList::folderChangedOnDisk);
    setPath(QDir::currentPath());
}

QString DirList::itemFolder(const QListWidgetItem* item)
{
    return item ? item->data(kFolderRole).toString() : QString();
}

bool DirList::setPath(const QString& folder, QString* error)
{
    const QString absolute = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(folder)).absoluteFilePath());
    const QString reason = folderProblem(absolute);
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    const QString cleaned = QDir::toNativeSeparators(absolute);
    const bool changedPath = cleaned != m_path;
    if (changedPath) {
        if (!m_watcher.directories().isEmpty())
            m_watcher.removePaths(m_watcher.directories());
        m_path = cleaned;
        m_watcher.addPath(absolute);
    }
    fill();
    if (changedPath)
        emit changed();
    return true;
}

void DirList::refresh()
{
    const QString picked = itemFolder(currentItem());
    const int scroll = verticalScrollBar()->value();
    fill();
    for (int i = 0; i < count(); ++i) {
        if (itemFolder(item(i)) == picked) {
            setCurrentRow(i);
            break;
        }
    }
    verticalScrollBar()->setValue(scroll);
}

void DirList::folderChangedOnDisk()
{
    if (folderProblem(m_path).isEmpty()) {
        refresh();
        return;
    }
    // The folder was removed (or made unreadable): go to the nearest folder above that is left.
    QDir up(QDir::fromNativeSeparators(m_path));
    while (up.cdUp()) {
        if (setPath(up.absolutePath()))
            return;
    }
    refresh();
}

void DirList::fill()
{
    clear();
    const QString current = QDir::fromNativeSeparators(m_path);
    if (current.isEmpty())
        return;
    // Ancestors from the root down, then the folder itself, then its subfolders.
    QStringList chain;
    QDir walk(current);
    chain.prepend(walk.absolutePath());
    while (walk.cdUp())
        chain.prepend(walk.absolutePath());
    int depth = 0;
    QListWidgetItem* currentItem = nullptr;
    for (const QString& folder : chain) {
        const QString label = QDir(folder).isRoot() ? QDir::toNativeSeparators(folder) : QDir(folder).dirName();
        auto* item = new QListWidgetItem(label, this);
        item->setData(kFolderRole, QDir::toNativeSeparators(folder));
        item->setData(kDepthRole, depth);
        item->setData(kOpenRole, true);
        currentItem = item;
        ++depth;
    }
    QStringList children = QDir(current).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    platform::sortNames(children, Qt::CaseInsensitive);
    for (const QString& child : children) {
        auto* item = new QListWidgetItem(child, this);
        item->setData(kFolderRole, QDir::toNativeSeparators(QDir(current).filePath(child)));
        item->setData(kDepthRole, depth);
    }
    if (currentItem)
        setCurrentItem(currentItem);
    m_iconsPending = true;
    if (isVisible())
        showIcons();
}

// The first look-up of the style's folder icons reads the desktop's icon theme, which under X11
// costs more than the rest of the browser's set-up; it waits until the list is first shown.
void DirList::showIcons()
{
    if (!m_iconsPending)
        return;
    m_iconsPending = false;
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (int i = 0; i < count(); ++i)
        item(i)->setIcon(item(i)->data(kOpenRole).toBool() ? openIcon : closedIcon);
}

void DirList::showEvent(QShowEvent* event)
{
    showIcons();
    QListWidget::showEvent(event);
}

void DirList::openItem(QListWidgetItem* item)
{
    if (!item)
        return;
    // A folder that cannot be opened leaves the list where it is.
    setPath(itemFolder(item));
}

void DirList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openItem(currentItem());
        return;
    case Qt::Key_Backspace: {
        QDir up(QDir::fromNativeSeparators(m_path));
        if (up.cdUp())
            setPath(up.absolutePath());
        return;
    }
    default:
        QListWidget::keyPressEvent(event);
    }
}

void DirList::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    event->accept();
    emit mouseMoved();
}

void DirList::applyLook()
{
    Control::applyLook();
    setRole(this, QPalette::Text, m_foreColor);
    setRole(this, QPalette::Base, m_backColor);
}

} // namespace tavimo::windowkit
