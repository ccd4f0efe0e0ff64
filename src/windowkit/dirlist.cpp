// The folder list: ancestors, the folder, its subfolders, following changes on disk.
#include "windowkit/controls.h"

#include "windowkit/controllook.h"
#include "windowkit/systemtext.h"

#include "platform/text.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tavimo::windowkit {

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

// The depth the list draws as an indent, as a screen reader tells it; the root is level 1.
QString levelText(int depth)
{
    return QStringLiteral("level %1").arg(depth + 1);
}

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

DirList::DirList(QWidget* parent, const QString& name)
    : PointerStop(parent), Control(this, ControlKind::DirList, name, -1)
{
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
        // The list shows the folder by its place in the tree; a screen reader tells its path.
        setAccessibleDescription(m_path);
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
        item->setData(Qt::AccessibleDescriptionRole, levelText(depth));
        currentItem = item;
        ++depth;
    }
    QStringList children = QDir(current).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    platform::sortNames(children, Qt::CaseInsensitive);
    for (const QString& child : children) {
        auto* item = new QListWidgetItem(child, this);
        item->setData(kFolderRole, QDir::toNativeSeparators(QDir(current).filePath(child)));
        item->setData(kDepthRole, depth);
        item->setData(Qt::AccessibleDescriptionRole, levelText(depth));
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
    case Qt::Key_Enter: openItem(currentItem()); return;
    case Qt::Key_Backspace: {
        QDir up(QDir::fromNativeSeparators(m_path));
        if (up.cdUp())
            setPath(up.absolutePath());
        return;
    }
    default: QListWidget::keyPressEvent(event);
    }
}

void DirList::applyLook()
{
    Control::applyLook();
    setRole(this, QPalette::Text, m_foreColor);
    setRole(this, QPalette::Base, m_backColor);
}

} // namespace tavimo::windowkit
