// The status records' way into the progress window's text box: however many the layer sets, the
// box is set once per pass of the event loop, always to the newest, and at once on flush.
#include "unpack/statusinbox.h"
#include "windowkit/controls.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavimo {
namespace {

class CountingBox : public QObject {
    Q_OBJECT
public:
    QStringList texts;
public slots:
    void setText(const QString& text) { texts.append(text); }
};

TEST(StatusInbox, SetsOnlyTheNewestRecordOncePerPassAndAtOnceOnFlush)
{
    CountingBox box;
    unpack::StatusInbox inbox;
    inbox.setBox(&box);
    for (int i = 0; i < 1000; ++i)
        inbox.setText(QStringLiteral("record %1|").arg(i));
    EXPECT_TRUE(box.texts.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(box.texts, QStringList{"record 999|"});

    inbox.setText(QStringLiteral("last|"));
    inbox.flush();
    EXPECT_EQ(box.texts.size(), 2);
    EXPECT_EQ(box.texts.last(), "last|");
    QCoreApplication::processEvents(); // nothing new waits: the box is not set again
    EXPECT_EQ(box.texts.size(), 2);

    // The progress window's own text box takes the records the same way.
    QWidget window;
    windowkit::TextBox text1(&window, QStringLiteral("Text1"), false);
    inbox.setBox(&text1);
    inbox.setText(QStringLiteral("UNZIP|a|1|SETUP.EXE|"));
    inbox.flush();
    EXPECT_EQ(text1.text(), "UNZIP|a|1|SETUP.EXE|");
}

} // namespace
} // namespace tavimo

#include "statusinbox_test.moc"
