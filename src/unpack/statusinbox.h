// Stands between the extraction layer and the progress window's status text box. The layer may set
// a record for every entry, thousands a second, while a text box costs tens of microseconds a text
// (layout, undo history, accessibility) and the status display reads it only at its ticks. The inbox
// keeps the newest record and sets it into the box once per pass of the event loop, so the box shows
// what the layer last said whenever anything looks at it.
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QString>

namespace tavimo::unpack {

class StatusInbox final : public QObject {
    Q_OBJECT
public:
    // box: any object with an invokable setText(QString); nullptr for none.
    void setBox(QObject* box);
    QObject* box() const { return m_box; }

    // Sets the newest record into the box now.
    void flush();

public slots:
    void setText(const QString& record);

private:
    QPointer<QObject> m_box;
    QMetaMethod m_setText;
    QString m_pending;
    bool m_hasPending = false;
    bool m_scheduled = false;
};

} // namespace tavimo::unpack
