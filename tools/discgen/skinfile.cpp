/*
 * Builds the text of a skin file in memory and returns it as bytes; nothing here touches the disk.
 * sampleSkin() appends lines to one SkinText in the order they are to appear, window by window,
 * and bytes() joins them at the end. Places and sizes start as pixel constants from the geometry
 * header and pass through SkinText::pixels(), which converts them just before they become text. A
 * button caption's place is computed as the button's place plus an offset, so moving a button
 * constant moves its caption too.
 */
#include "skinfile.h"

#include "geometry.h"

#include <QString>
#include <QStringList>

namespace tavimo::discgen {

namespace g = geometry;

namespace {

// Lines stay in call order and are not checked. Each key must arrive with its "=" attached, as
// nothing is added between key and value. No text may hold a line break, or its tail would start a
// line of its own and could read as a setting.
class SkinText {
public:
    // The "; " keeps a note from beginning with a key. One note below opens with the word
    // forecolor and would otherwise start its line with that key's name.
    void comment(const QString& text) { m_lines << QStringLiteral("; ") + text; }
    void blank() { m_lines << QString(); }
    void text(const char* key, const QString& value) { m_lines << QLatin1String(key) + value; }
    // Writes the value unscaled, which is why the font sizes use it: 10 stays 10, where pixels()
    // would make it 150.
    void number(const char* key, int value) { m_lines << QLatin1String(key) + QString::number(value); }
    // Pixels on the window, written as twips.
    void pixels(const char* key, int value) { number(key, g::twips(value)); }
    void line(const char* whole) { m_lines << QLatin1String(whole); }
    // join() puts CR LF only between lines, so the last line gets its own here: a=1 and b=2 become
    // a=1 CR LF b=2 CR LF.
    QByteArray bytes() const { return m_lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n"; }

private:
    QStringList m_lines;
};

// A hover button: both images at one place, the caption pair over the image after its icon.
struct ButtonKeys {
    // Callers fill this struct by position, and the two pairs differ: the image goes top then
    // left, the caption left then top. Swapped strings still compile, but write x under a top key.
    const char* imageTop;
    const char* imageLeft;
    const char* captionLeft;
    const char* captionTop;
};

// The offset is added in pixels, before the conversion. A button at x 100, y 200 with an offset of
// 10, 4 gives image top 3000 and left 1500, then caption left 1650 and top 3060.
void button(SkinText& s, const ButtonKeys& keys, QPoint at, QPoint captionOffset)
{
    s.pixels(keys.imageTop, at.y());
    s.pixels(keys.imageLeft, at.x());
    s.pixels(keys.captionLeft, at.x() + captionOffset.x());
    s.pixels(keys.captionTop, at.y() + captionOffset.y());
}

} // namespace

// A key added to the menu needs a line here as well, since one of the notes written below promises
// a complete list. The notes are part of the result, so rewording one changes the returned bytes.
QByteArray sampleSkin()
{
    SkinText s;
    s.comment(QStringLiteral("Tavimo sample skin: MENUDATA\\GFX\\MENUSKIN.INI"));
    s.comment(QStringLiteral("Each setting is one line: the key, \"=\" and the value, with nothing before the key."));
    s.comment(QStringLiteral("A line that starts with no key (blank lines, these notes) changes nothing."));
    s.comment(QStringLiteral("Places and sizes are in twips, 15 to the pixel, from the window's top-left corner."));
    s.comment(QStringLiteral("Colours are six hexadecimal digits in blue-green-red order: 0000FF is red."));
    s.comment(QStringLiteral("Every key the menu knows is used below, so this file doubles as the list of keys."));
    s.blank();

    s.comment(QStringLiteral("Fonts and colours of all labels, the title list, the folder lists and the name box."));
    s.comment(QStringLiteral("forecolor is the face of each caption, backcolor its shadow one pixel down and right."));
    s.text("font=", QStringLiteral("DejaVu Sans"));
    s.line("fontbold=true");
    s.number("fontsize=", 10);
    // Read in pairs as blue, green, red: F8F4F2 is blue 248, green 244, red 242, close to white.
    // The shadow's 140A0A is blue 20, green 10, red 10, close to black.
    s.text("forecolor=", QStringLiteral("F8F4F2"));
    s.text("backcolor=", QStringLiteral("140A0A"));
    s.text("textforecolor=", QStringLiteral("F5ECE8"));
    s.text("textbackcolor=", QStringLiteral("30160E"));
    s.blank();

    s.comment(QStringLiteral("Button captions, their widths, and one height for every caption."));
    s.comment(QStringLiteral("The action button says unpackbutton for a ZIP package and setupbutton for a program."));
    s.text("okbutton=", QStringLiteral("OK"));
    // OK and Cancel turn up in several windows but have one width key each, so a new width or a
    // longer caption has to suit all of those windows.
    s.pixels("okbuttonwidth=", g::kSmallCaptionWidth);
    s.text("cancelbutton=", QStringLiteral("Cancel"));
    s.pixels("cancelbuttonwidth=", g::kSmallCaptionWidth);
    s.text("exitbutton=", QStringLiteral("Exit"));
    s.pixels("exitbuttonwidth=", g::kMainCaptionWidth);
    s.text("infobutton=", QStringLiteral("Read info"));
    s.pixels("infobuttonwidth=", g::kMainCaptionWidth);
    s.text("unpackbutton=", QStringLiteral("Unpack..."));
    s.pixels("unpackbuttonwidth=", g::kMainCaptionWidth);
    // No width line follows, because this caption and the unpack one take turns on the same
    // button; the only width written for that button is unpackbuttonwidth.
    s.text("setupbutton=", QStringLiteral("Run setup"));
    s.text("makedirbutton=", QStringLiteral("New folder"));
    s.pixels("makedirbuttonwidth=", g::kFolderCaptionWidth);
    s.pixels("buttonheight=", g::kCaptionHeight);
    s.blank();

    s.comment(QStringLiteral("Message window (\"Executing ...\"): its size and the text's top."));
    s.pixels("messagefrmwidth=", g::kMessageSize.width());
    s.pixels("messagefrmheight=", g::kMessageSize.height());
    s.pixels("messagetexttop=", g::kMessageTextTop);
    s.blank();

    s.comment(QStringLiteral("Main window"));
    s.pixels("mainfrmwidth=", g::kMainSize.width());
    s.pixels("mainfrmheight=", g::kMainSize.height());
    s.text("maintitle=", QStringLiteral("Tavimo Sample Disc"));
    // The main window has a title place of its own. The viewer, folder browser, new-folder and
    // progress windows all use g::kTitle, so changing that constant moves four titles at once.
    s.pixels("maintitletop=", g::kMainTitle.y());
    s.pixels("maintitleleft=", g::kMainTitle.x());
    s.pixels("mainfrmpicttop=", g::kMainPicture.top());
    s.pixels("mainfrmpictleft=", g::kMainPicture.left());
    s.pixels("mainfrmpictwidth=", g::kMainPicture.width());
    s.pixels("mainfrmpictheight=", g::kMainPicture.height());
    s.pixels("mainfrmlisttop=", g::kMainList.top());
    s.pixels("mainfrmlistleft=", g::kMainList.left());
    s.pixels("mainfrmlistwidth=", g::kMainList.width());
    s.pixels("mainfrmlistheight=", g::kMainList.height());
    button(s, {"mainfrmexitbuttontop=", "mainfrmexitbuttonleft=", "mainfrmexittextleft=", "mainfrmexittexttop="},
           g::kExitButton, g::kMainCaptionOffset);
    button(s, {"mainfrminfobuttontop=", "mainfrminfobuttonleft=", "mainfrminfotextleft=", "mainfrminfotexttop="},
           g::kInfoButton, g::kMainCaptionOffset);
    button(s,
           {"mainfrmunpackbuttontop=", "mainfrmunpackbuttonleft=", "mainfrmunpacktextleft=", "mainfrmunpacktexttop="},
           g::kUnpackButton, g::kMainCaptionOffset);
    s.blank();

    s.comment(QStringLiteral("Info viewer. Its text box has keys of its own; the keys above do not reach it."));
    s.comment(QStringLiteral("The info files are CP437 text (box drawing), so the font needs those characters."));
    s.text("viewnfobackcolor=", QStringLiteral("120906"));
    s.text("viewnfoforecolor=", QStringLiteral("F0DEC4"));
    s.text("viewnfofont=", QStringLiteral("DejaVu Sans Mono"));
    s.number("viewnfofontsize=", 10);
    s.comment(QStringLiteral("The two bold lines must stand exactly like this; the one read last decides."));
    s.line("viewnfofontbold=true");
    // Being last, false wins and the viewer's text is not bold. Swapping these two lines turns
    // bold on and still shows both spellings.
    s.line("viewnfofontbold=false");
    s.pixels("viewnfofrmwidth=", g::kViewerSize.width());
    s.pixels("viewnfofrmheight=", g::kViewerSize.height());
    s.text("viewnfotitle=", QStringLiteral("About this package"));
    s.pixels("viewnfotitletop=", g::kTitle.y());
    s.pixels("viewnfotitleleft=", g::kTitle.x());
    s.pixels("viewnfotexttop=", g::kViewerText.top());
    s.pixels("viewnfotextleft=", g::kViewerText.left());
    s.pixels("viewnfotextwidth=", g::kViewerText.width());
    s.pixels("viewnfotextheight=", g::kViewerText.height());
    // The same sum as in button(), written out with the small offset. Caption and image lines must
    // keep using one constant, here kViewerOk, or the text drifts off its image.
    s.pixels("viewnfooktextleft=", g::kViewerOk.x() + g::kSmallCaptionOffset.x());
    s.pixels("viewnfooktexttop=", g::kViewerOk.y() + g::kSmallCaptionOffset.y());
    s.pixels("viewnfookbuttonleft=", g::kViewerOk.x());
    s.pixels("viewnfookbuttontop=", g::kViewerOk.y());
    s.blank();

    s.comment(QStringLiteral("Folder browser. Mind the names: browserdirtext* and browserdirbutton* move the"));
    s.comment(QStringLiteral("new-folder button, browserdir{top,left,width,height} the folder list itself."));
    s.pixels("browserfrmwidth=", g::kBrowserSize.width());
    s.pixels("browserfrmheight=", g::kBrowserSize.height());
    s.text("browsertitle=", QStringLiteral("Where shall it go?"));
    s.pixels("browsertitletop=", g::kTitle.y());
    s.pixels("browsertitleleft=", g::kTitle.x());
    s.pixels("browsercancelbuttontop=", g::kBrowserCancel.y());
    s.pixels("browsercancelbuttonleft=", g::kBrowserCancel.x());
    s.pixels("browserokbuttonleft=", g::kBrowserOk.x());
    s.pixels("browserokbuttontop=", g::kBrowserOk.y());
    s.pixels("browsercanceltextleft=", g::kBrowserCancel.x() + g::kSmallCaptionOffset.x());
    s.pixels("browsercanceltexttop=", g::kBrowserCancel.y() + g::kSmallCaptionOffset.y());
    s.pixels("browseroktextleft=", g::kBrowserOk.x() + g::kSmallCaptionOffset.x());
    s.pixels("browseroktexttop=", g::kBrowserOk.y() + g::kSmallCaptionOffset.y());
    // These four lines take kBrowserMakeDir, the button, while the browserdir lines further down
    // take kBrowserDir, the list. Exchanging the constants would compile and put each control in
    // the other's place.
    s.pixels("browserdirtextleft=", g::kBrowserMakeDir.x() + g::kSmallCaptionOffset.x());
    s.pixels("browserdirtexttop=", g::kBrowserMakeDir.y() + g::kSmallCaptionOffset.y());
    s.pixels("browserdirbuttonleft=", g::kBrowserMakeDir.x());
    s.pixels("browserdirbuttontop=", g::kBrowserMakeDir.y());
    s.pixels("browserdrivetop=", g::kBrowserDrive.top());
    s.pixels("browserdriveleft=", g::kBrowserDrive.left());
    s.pixels("browserdrivewidth=", g::kBrowserDrive.width());
    s.pixels("browserdirtop=", g::kBrowserDir.top());
    s.pixels("browserdirleft=", g::kBrowserDir.left());
    s.pixels("browserdirwidth=", g::kBrowserDir.width());
    s.pixels("browserdirheight=", g::kBrowserDir.height());
    s.pixels("browserdirpathtexttop=", g::kBrowserPath.y());
    s.pixels("browserdirpathtextleft=", g::kBrowserPath.x());
    s.blank();

    s.comment(QStringLiteral("New-folder window"));
    s.pixels("makedirfrmwidth=", g::kMakeDirSize.width());
    s.pixels("makedirfrmheight=", g::kMakeDirSize.height());
    s.text("makedirtitle=", QStringLiteral("Name of the new folder"));
    s.pixels("makedirtitletop=", g::kTitle.y());
    s.pixels("makedirtitleleft=", g::kTitle.x());
    // Unlike browserdirtext, which places a caption, makedirtext places the name box; the captions
    // of this window are makedircanceltext and makediroktext.
    s.pixels("makedirtexttop=", g::kMakeDirText.top());
    s.pixels("makedirtextleft=", g::kMakeDirText.left());
    s.pixels("makedirtextwidth=", g::kMakeDirText.width());
    s.pixels("makedirtextheight=", g::kMakeDirText.height());
    s.pixels("makedircancelbuttontop=", g::kMakeDirCancel.y());
    s.pixels("makedircancelbuttonleft=", g::kMakeDirCancel.x());
    s.pixels("makedirokbuttonleft=", g::kMakeDirOk.x());
    s.pixels("makedirokbuttontop=", g::kMakeDirOk.y());
    s.pixels("makedircanceltextleft=", g::kMakeDirCancel.x() + g::kSmallCaptionOffset.x());
    s.pixels("makedircanceltexttop=", g::kMakeDirCancel.y() + g::kSmallCaptionOffset.y());
    s.pixels("makediroktextleft=", g::kMakeDirOk.x() + g::kSmallCaptionOffset.x());
    s.pixels("makediroktexttop=", g::kMakeDirOk.y() + g::kSmallCaptionOffset.y());
    s.blank();

    s.comment(QStringLiteral("Progress window. Note \"form\" in its two size keys. Each bar is its track"));
    s.comment(QStringLiteral("(PROGRESS1.BMP) with the fill (PROGRESS2.BMP) over it, both at one place."));
    s.pixels("unzipformwidth=", g::kUnzipSize.width());
    s.pixels("unzipformheight=", g::kUnzipSize.height());
    // Only a corner is written for each bar and no size, so a change here can move a bar but not
    // stretch it.
    s.pixels("unzipprogress1top=", g::kUnzipBar1.y());
    s.pixels("unzipprogress1left=", g::kUnzipBar1.x());
    s.pixels("unzipprogress2top=", g::kUnzipBar2.y());
    s.pixels("unzipprogress2left=", g::kUnzipBar2.x());
    s.pixels("unzipcancelbuttontop=", g::kUnzipCancel.y());
    s.pixels("unzipcancelbuttonleft=", g::kUnzipCancel.x());
    s.text("unziptitle=", QStringLiteral("Unpacking"));
    s.pixels("unziptitletop=", g::kTitle.y());
    s.pixels("unziptitleleft=", g::kTitle.x());
    // Top and left trade order from block to block. That is harmless because every line names its
    // key, as long as top keys get y() and left keys get x().
    s.pixels("unzipcanceltexttop=", g::kUnzipCancel.y() + g::kSmallCaptionOffset.y());
    s.pixels("unzipcanceltextleft=", g::kUnzipCancel.x() + g::kSmallCaptionOffset.x());
    s.pixels("unzipstatustexttop=", g::kUnzipStatus.y());
    s.pixels("unzipstatustextleft=", g::kUnzipStatus.x());
    return s.bytes();
}

} // namespace tavimo::discgen
