// The status records' way into the progress window's text box: see statusinbox.h.
#include "unpack/statusinbox.h"

#include <QMetaObject>

namespace tavimo::unpack {

void StatusInbox::setBox(QObject* box)
{
    flush();
    m_box = box;
    const int index = box ? box->metaObject()->indexOfMethod("setText(QString)") : -1;
    m_setText = index >= 0 ? box->metaObject()->method(index) : QMetaMethod();
}

void StatusInbox::setText(const QString& record)
{
    m_pending = record;
    m_hasPending = true;
    if (!m_scheduled) {
        m_scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scheduled = false;
                flush();
            },
            Qt::QueuedConnection);
    }
}

void StatusInbox::flush()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    if (m_box && m_setText.isValid())
        m_setText.invoke(m_box.data(), Qt::DirectConnection, Q_ARG(QString, m_pending));
}

} // namespace tavimo::unpack

// Its own meta-object here, so that linking the inbox alone does not pull in every window's.
#include "moc_statusinbox.cpp"
