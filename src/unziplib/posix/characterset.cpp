// The run's character set on systems with per-thread locales and iconv.
#include "unziplib/codepages.h"
#include "unziplib/runsupport.h"

#include <iconv.h>
#include <locale.h>

#include <string>

namespace tavimo::unziplib {

std::optional<std::string> codePageToUtf8(int codePage, std::string_view text)
{
    const std::string from = "CP" + std::to_string(codePage);
    iconv_t cd = ::iconv_open("UTF-8", from.c_str());
    if (cd == iconv_t(-1))
        return std::nullopt;
    // UTF-8 takes at most 4 bytes a character, so 10 bytes of text get 44 bytes of room.
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* put = out.data();
    size_t outLeft = out.size();
    const size_t r = ::iconv(cd, &in, &inLeft, &put, &outLeft);
    ::iconv_close(cd);
    // An invalid or cut-off sequence refuses the whole text; no partial result is returned.
    if (r == size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// locale_ and previous_ hold locale_t handles.
Utf8Thread::Utf8Thread()
{
    const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    locale_ = utf8;
    // Changes the calling thread only. The handle it replaces is kept for the destructor, which
    // must therefore run on the same thread.
    if (utf8)
        previous_ = ::uselocale(utf8);
}

Utf8Thread::~Utf8Thread()
{
    // Switched back first, because a locale still in use must not be freed.
    if (locale_) {
        ::uselocale(static_cast<locale_t>(previous_));
        ::freelocale(static_cast<locale_t>(locale_));
    }
}

} // namespace tavimo::unziplib
