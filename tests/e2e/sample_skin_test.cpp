// The sample disc's skin is the reference for disc authors: it must use every key the reader
// knows, exactly once, carry nothing but keys and notes, and apply without a single error.
#include "skinfile.h"

#include "fixturedisc.h"
#include "testsupport.h"

#include "skin/skinkeys.h"
#include "skin/skinreader.h"
#include "startup/forms.h"
#include "windowkit/control.h"
#include "windowkit/skinwindow.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace tavimo {
namespace {

QStringList sampleSkinLines()
{
    return QString::fromUtf8(discgen::sampleSkin()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

bool matches(const skin::SkinKey& key, const QString& line)
{
    if (key.match == skin::MatchKind::WholeLine)
        return line == key.key;
    return line.toLower().startsWith(key.key);
}

TEST(SampleSkin, UsesEveryKeyExactlyOnce)
{
    const QStringList lines = sampleSkinLines();
    ASSERT_EQ(skin::skinKeys().size(), 126u);
    for (const skin::SkinKey& key : skin::skinKeys()) {
        int uses = 0;
        for (const QString& line : lines)
            uses += matches(key, line) ? 1 : 0;
        EXPECT_EQ(uses, 1) << key.key.toStdString();
    }
}

TEST(SampleSkin, HoldsOnlyKeysAndNotes)
{
    for (const QString& line : sampleSkinLines()) {
        const bool note = line.startsWith(QLatin1Char(';'));
        const bool key = std::any_of(skin::skinKeys().begin(), skin::skinKeys().end(),
                                     [&line](const skin::SkinKey& k) { return matches(k, line); });
        EXPECT_TRUE(note != key) << "neither a key nor a note, or a note that starts with a key: "
                                 << line.toStdString();
    }
}

TEST(SampleSkin, AppliesCleanlyAndPutsEachButtonsImagesAtOnePlace)
{
    test::DialogRecorder dialogs;
    test::FixtureDisc disc;
    Forms forms(disc.services());
    for (const QString& line : sampleSkinLines()) {
        QString error;
        ASSERT_TRUE(skin::ApplySkinLine(forms, line, error)) << line.toStdString() << ": " << error.toStdString();
    }

    EXPECT_EQ(forms.form(FormId::MainFrm).formWidth(), 640 * 15);
    EXPECT_EQ(forms.form(FormId::MainFrm).formHeight(), 440 * 15);

    struct Pair {
        FormId form;
        const char* normal;
        const char* highlighted;
    };
    const Pair buttons[] = {
        {FormId::MainFrm, "Exit1", "Exit2"},         {FormId::MainFrm, "Info1", "Info2"},
        {FormId::MainFrm, "Unpack1", "Unpack2"},     {FormId::ViewNfoFrm, "Ok1", "Ok2"},
        {FormId::BrowseFrm, "Ok1", "Ok2"},           {FormId::BrowseFrm, "Cancel1", "Cancel2"},
        {FormId::BrowseFrm, "MakeDir1", "Makedir2"}, {FormId::MakeDirFrm, "Ok1", "Ok2"},
        {FormId::MakeDirFrm, "Cancel1", "Cancel2"},  {FormId::UnzipFrm, "Cancel1", "Cancel2"},
    };
    for (const Pair& b : buttons) {
        windowkit::SkinWindow& window = forms.form(b.form);
        const windowkit::Control* normal = window.control(QLatin1String(b.normal));
        const windowkit::Control* highlighted = window.control(QLatin1String(b.highlighted));
        ASSERT_TRUE(normal && highlighted) << b.normal;
        EXPECT_EQ(normal->left(), highlighted->left()) << window.objectName().toStdString() << " " << b.normal;
        EXPECT_EQ(normal->top(), highlighted->top()) << window.objectName().toStdString() << " " << b.normal;
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

} // namespace
} // namespace tavimo
