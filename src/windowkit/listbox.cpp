// A single-selection list.
#include "windowkit/controls.h"

#include "windowkit/accessibility.h"
#include "windowkit/controllook.h"

#include <QKeyEvent>

namespace tavimo::windowkit {

// Turns a list widget's row changes and Enter key into itemSelected() and enterPressed(). Changes
// made from code go through changeUnseenQuietly(), while reads by index answer an empty string
// when there is no such row.
ListBox::ListBox(QWidget* parent, const QString& name)
    : PointerStop(parent), Control(this, ControlKind::ListBox, name, -1)
{
    // The viewport receives the pointer's moves, so tracking on the list itself is not enough.
    viewport()->setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no row is current, which is no selection to report.
        if (row >= 0)
            emit itemSelected();
    });
}

void ListBox::addItem(const QString& text)
{
    changeUnseenQuietly(*this, [&] { QListWidget::addItem(text); });
}

void ListBox::addItems(const QStringList& texts)
{
    changeUnseenQuietly(*this, [&] { QListWidget::addItems(texts); });
}

QString ListBox::listItem(int i) const
{
    const QListWidgetItem* it = item(i);
    return it ? it->text() : QString();
}

void ListBox::setListIndex(int i)
{
    // With three items, 2 picks the last one, while 3 or -5 becomes -1 and leaves no current row.
    changeUnseenQuietly(*this, [&] { setCurrentRow(i < 0 || i >= count() ? -1 : i); });
}

QString ListBox::currentText() const
{
    return listItem(currentRow());
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && currentRow() >= 0) {
        event->accept();
        // A held key is swallowed here, so one press gives one signal.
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

} // namespace tavimo::windowkit
