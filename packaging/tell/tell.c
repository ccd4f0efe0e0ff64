/* A message window for autorun.sh when the desktop has no dialog program of its own (zenity,
 * kdialog, xmessage). It needs only the C library and libX11, and draws with the X core
 * protocol (server fonts, no Xft), so that it shows on any X server or XWayland whatever else
 * the system lacks:
 *
 *   tell --probe          exit status 0 when an X display can be opened, else 1 (prints nothing)
 *   tell TITLE TEXT       shows TEXT in a window titled TITLE until OK, Return, Escape or the
 *                         window's close; exit status 0, or 2 when no X display can be opened
 *
 * It must start on C libraries older than the one it is built with (it is what tells the user of
 * one too old for the menu), so on x86-64 with glibc it asks for nothing newer than glibc's
 * first x86-64 symbol versions: its own entry point calls the C library's start-up under that
 * version, and the few functions it calls are pinned to it; make-disc checks the result.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if defined(__x86_64__) && defined(__GLIBC__)
/* memcpy's default version is 2.14; the compiler may call it for copies of structures. */
__asm__(".symver memcpy,memcpy@GLIBC_2.2.5");
__asm__(".symver tell_libc_start_main,__libc_start_main@GLIBC_2.2.5");
int tell_libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(void),
                         void (*fini)(void), void (*rtld_fini)(void), void* stack_end);
/* What the C library's crt1.o does, calling the start-up of the old version. */
__asm__(".text\n"
        ".globl _start\n"
        ".type _start,@function\n"
        "_start:\n"
        "  xor %ebp, %ebp\n"
        "  mov %rdx, %r9\n"
        "  pop %rsi\n"
        "  mov %rsp, %rdx\n"
        "  and $-16, %rsp\n"
        "  push %rax\n"
        "  push %rsp\n"
        "  xor %r8d, %r8d\n"
        "  xor %ecx, %ecx\n"
        "  lea main(%rip), %rdi\n"
        "  call tell_libc_start_main@PLT\n"
        "  hlt\n");
#endif

enum { kWrapColumns = 84, kMaxLines = 60, kMargin = 16, kButtonWidth = 80 };

typedef struct {
    const char* start;
    int length; /* bytes */
} Line;

/* The width in columns of a UTF-8 text: one a character. */
static int columns(const char* text, int length)
{
    int n = 0;
    for (int i = 0; i < length; ++i)
        n += ((unsigned char)text[i] & 0xC0) != 0x80;
    return n;
}

/* Splits text into lines at its line breaks, and wraps at blanks a line longer than the window
 * takes (a word longer than that is cut). */
static int wrap(const char* text, Line* lines)
{
    int count = 0;
    const char* p = text;
    while (*p && count < kMaxLines) {
        const char* end = strchr(p, '\n');
        if (!end)
            end = p + strlen(p);
        while (count < kMaxLines) {
            const char* cut = end;
            if (columns(p, (int)(end - p)) > kWrapColumns) {
                const char* limit = p;
                for (int n = 0; limit < end && n < kWrapColumns; ++limit)
                    n += ((unsigned char)*limit & 0xC0) != 0x80;
                while (limit < end && ((unsigned char)*limit & 0xC0) == 0x80)
                    ++limit;
                cut = limit;
                for (const char* q = limit; q > p; --q) {
                    if (*q == ' ') {
                        cut = q;
                        break;
                    }
                }
            }
            lines[count].start = p;
            lines[count].length = (int)(cut - p);
            ++count;
            if (cut == end)
                break;
            p = *cut == ' ' ? cut + 1 : cut;
        }
        p = *end ? end + 1 : end;
    }
    return count;
}

/* A line as the font's characters: UTF-8 decoded to UCS-2 for a Unicode font, else each
 * character outside Latin-1 shown as '?'. */
static int decode(const char* text, int length, XChar2b* out, int wide)
{
    int n = 0;
    for (int i = 0; i < length;) {
        unsigned char c = (unsigned char)text[i];
        unsigned code = '?';
        int size = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < length) {
            code = ((c & 0x1Fu) << 6) | ((unsigned char)text[i + 1] & 0x3Fu);
            size = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < length) {
            code = ((c & 0x0Fu) << 12) | (((unsigned char)text[i + 1] & 0x3Fu) << 6) |
                   ((unsigned char)text[i + 2] & 0x3Fu);
            size = 3;
        } else if ((c & 0xF8) == 0xF0) {
            size = 4;
        }
        if (code < 0x20 || (!wide && code > 0xFF))
            code = '?';
        out[n].byte1 = (unsigned char)(code >> 8);
        out[n].byte2 = (unsigned char)(code & 0xFF);
        ++n;
        i += size;
    }
    return n;
}

static XFontStruct* loadFont(Display* display, int* wide)
{
    static const char* const unicode[] = {
        "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1",
        "-*-fixed-medium-r-*--13-*-*-*-*-*-iso10646-1",
    };
    for (size_t i = 0; i < sizeof unicode / sizeof *unicode; ++i) {
        XFontStruct* font = XLoadQueryFont(display, unicode[i]);
        if (font) {
            *wide = 1;
            return font;
        }
    }
    *wide = 0;
    XFontStruct* font = XLoadQueryFont(display, "fixed");
    return font ? font : XQueryFont(display, XGContextFromGC(DefaultGC(display, DefaultScreen(display))));
}

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "--probe") == 0) {
        Display* display = XOpenDisplay(NULL);
        if (!display)
            return 1;
        XCloseDisplay(display);
        return 0;
    }
    if (argc != 3) {
        fputs("usage: tell --probe | tell TITLE TEXT\n", stderr);
        return 64;
    }
    const char* title = argv[1];
    const char* text = argv[2];
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 2;
    const int screen = DefaultScreen(display);
    int wide = 0;
    XFontStruct* font = loadFont(display, &wide);
    if (!font)
        return 2;

    Line lines[kMaxLines];
    const int count = wrap(text, lines);
    const int lineHeight = font->ascent + font->descent + 2;
    int textWidth = 0;
    XChar2b glyphs[4096];
    for (int i = 0; i < count; ++i) {
        const int n = decode(lines[i].start, lines[i].length < 4096 ? lines[i].length : 4096, glyphs, wide);
        const int w = XTextWidth16(font, glyphs, n);
        if (w > textWidth)
            textWidth = w;
    }
    const int buttonHeight = lineHeight + 10;
    int width = textWidth + 2 * kMargin;
    if (width < kButtonWidth + 2 * kMargin)
        width = kButtonWidth + 2 * kMargin;
    if (width < 240)
        width = 240;
    const int height = kMargin + count * lineHeight + kMargin + buttonHeight + kMargin;
    const int x = (DisplayWidth(display, screen) - width) / 2;
    const int y = (DisplayHeight(display, screen) - height) / 2;

    const unsigned long white = WhitePixel(display, screen);
    const unsigned long black = BlackPixel(display, screen);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x > 0 ? x : 0, y > 0 ? y : 0,
                                        (unsigned)width, (unsigned)height, 1, black, white);
    XStoreName(display, window, title);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    (const unsigned char*)title, (int)strlen(title));
    const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, (const unsigned char*)&dialog, 1);
    const long pid = (long)getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)&pid, 1);
    XClassHint classHint;
    classHint.res_name = (char*)"tavimo-message";
    classHint.res_class = (char*)"Tavimo";
    XSetClassHint(display, window, &classHint);
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        size->flags = PPosition | PSize | PMinSize | PMaxSize;
        size->x = x;
        size->y = y;
        size->width = size->min_width = size->max_width = width;
        size->height = size->min_height = size->max_height = height;
        XSetWMNormalHints(display, window, size);
        XFree(size);
    }
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask);
    GC gc = XCreateGC(display, window, 0, NULL);
    XSetFont(display, gc, font->fid);
    XSetForeground(display, gc, black);
    XMapRaised(display, window);

    const int buttonX = (width - kButtonWidth) / 2;
    const int buttonY = height - kMargin - buttonHeight;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XClearWindow(display, window);
            for (int i = 0; i < count; ++i) {
                const int n =
                    decode(lines[i].start, lines[i].length < 4096 ? lines[i].length : 4096, glyphs, wide);
                XDrawString16(display, window, gc, kMargin, kMargin + i * lineHeight + font->ascent, glyphs, n);
            }
            XDrawRectangle(display, window, gc, buttonX, buttonY, kButtonWidth, (unsigned)buttonHeight);
            const int okWidth = XTextWidth(font, "OK", 2);
            XDrawString(display, window, gc, buttonX + (kButtonWidth - okWidth) / 2,
                        buttonY + 5 + font->ascent, "OK", 2);
        } else if (event.type == KeyPress) {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space)
                break;
        } else if (event.type == ButtonRelease) {
            const int bx = event.xbutton.x, by = event.xbutton.y;
            if (bx >= buttonX && bx <= buttonX + kButtonWidth && by >= buttonY && by <= buttonY + buttonHeight)
                break;
        } else if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == deleteWindow) {
            break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
