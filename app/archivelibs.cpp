// The archive libraries of the extraction layer, loaded when the first extraction needs them.
// Linked as usual, libarchive and libzip with their own libraries (libcrypto, libxml2, nettle and
// more) are a fifth of what the program loads and relocates before its first window, for a step
// many users never take. Each function the layer calls is defined here and forwards to the
// library's own, looked up on its first call; the program is linked with --as-needed, so the two
// libraries are no longer among the ones it needs to start.
#include "unpack/unzipapi.h"

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

namespace {

class Library {
public:
    explicit Library(const char* soname) : m_soname(soname) {}

    // Loads the library once; on failure says why.
    bool load(QString* error)
    {
        std::call_once(m_once, [this] {
            // Never closed: the layer's objects may hold on to the library's until exit.
            m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
            if (!m_handle)
                m_error = QString::fromLocal8Bit(dlerror());
        });
        if (!m_handle && error)
            *error = m_error;
        return m_handle != nullptr;
    }

    void* symbol(const char* name)
    {
        // The extraction checks the load before its first call; reaching here without the
        // library is a call that bypassed that check.
        QString error;
        void* function = load(&error) ? dlsym(m_handle, name) : nullptr;
        if (!function) {
            std::fprintf(stderr, "tavimo: %s: %s: %s\n", m_soname, name,
                         error.isEmpty() ? "no such function" : error.toLocal8Bit().constData());
            std::abort();
        }
        return function;
    }

private:
    const char* const m_soname;
    std::once_flag m_once;
    void* m_handle = nullptr;
    QString m_error;
};

Library& libarchive()
{
    static Library library(TAVIMO_ARCHIVE_SONAME);
    return library;
}

Library& libzip()
{
    static Library library(TAVIMO_ZIP_SONAME);
    return library;
}

} // namespace

namespace tavimo::unpack {

bool loadArchiveLibraries(QString& error)
{
    QString why;
    if (!libarchive().load(&why)) {
        error = QStringLiteral("cannot load " TAVIMO_ARCHIVE_SONAME ": ") + why;
        return false;
    }
    if (!libzip().load(&why)) {
        error = QStringLiteral("cannot load " TAVIMO_ZIP_SONAME ": ") + why;
        return false;
    }
    return true;
}

} // namespace tavimo::unpack

// The definitions take the headers' declarations, so the compiler holds each to its prototype.
// A function the layer starts to call and this list lacks brings the library back among those the
// program needs at start (the hidden-library case of tests/faults/hostile.sh then fails).
#define TAVIMO_FORWARD(library, result, name, parameters, arguments)                                                   \
    extern "C" result name parameters                                                                                  \
    {                                                                                                                  \
        static const auto real = reinterpret_cast<result(*) parameters>(library().symbol(#name));                      \
        return real arguments;                                                                                         \
    }

TAVIMO_FORWARD(libarchive, struct archive*, archive_read_new, (void), ())
TAVIMO_FORWARD(libarchive, int, archive_read_free, (struct archive * a), (a))
TAVIMO_FORWARD(libarchive, int, archive_read_support_format_zip, (struct archive * a), (a))
TAVIMO_FORWARD(libarchive, int, archive_read_support_format_zip_streamable, (struct archive * a), (a))
TAVIMO_FORWARD(libarchive, int, archive_read_support_format_zip_seekable, (struct archive * a), (a))
TAVIMO_FORWARD(libarchive, la_int64_t, archive_read_header_position, (struct archive * a), (a))
TAVIMO_FORWARD(libarchive, int, archive_read_set_options, (struct archive * a, const char* options), (a, options))
TAVIMO_FORWARD(libarchive, int, archive_read_set_callback_data, (struct archive * a, void* data), (a, data))
TAVIMO_FORWARD(libarchive, int, archive_read_set_read_callback, (struct archive * a, archive_read_callback* f), (a, f))
TAVIMO_FORWARD(libarchive, int, archive_read_set_seek_callback, (struct archive * a, archive_seek_callback* f), (a, f))
TAVIMO_FORWARD(libarchive, int, archive_read_set_skip_callback, (struct archive * a, archive_skip_callback* f), (a, f))
TAVIMO_FORWARD(libarchive, int, archive_read_set_close_callback, (struct archive * a, archive_close_callback* f),
               (a, f))
TAVIMO_FORWARD(libarchive, int, archive_read_open1, (struct archive * a), (a))
TAVIMO_FORWARD(libarchive, int, archive_read_open_filename, (struct archive * a, const char* name, size_t block),
               (a, name, block))
TAVIMO_FORWARD(libarchive, int, archive_read_next_header, (struct archive * a, struct archive_entry** entry),
               (a, entry))
TAVIMO_FORWARD(libarchive, int, archive_read_data_block,
               (struct archive * a, const void** buffer, size_t* size, la_int64_t* offset), (a, buffer, size, offset))
TAVIMO_FORWARD(libarchive, int, archive_read_data_skip, (struct archive * a), (a))
TAVIMO_FORWARD(libarchive, int, archive_errno, (struct archive * a), (a))
TAVIMO_FORWARD(libarchive, const char*, archive_error_string, (struct archive * a), (a))
TAVIMO_FORWARD(libarchive, const char*, archive_format_name, (struct archive * a), (a))
TAVIMO_FORWARD(libarchive, void, archive_entry_free, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, __LA_MODE_T, archive_entry_filetype, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, __LA_MODE_T, archive_entry_perm, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, const char*, archive_entry_pathname, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, const char*, archive_entry_hardlink, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, const char*, archive_entry_symlink, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, la_int64_t, archive_entry_size, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, int, archive_entry_size_is_set, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, int, archive_entry_is_encrypted, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, time_t, archive_entry_atime, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, long, archive_entry_atime_nsec, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, int, archive_entry_atime_is_set, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, time_t, archive_entry_mtime, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, long, archive_entry_mtime_nsec, (struct archive_entry * e), (e))
TAVIMO_FORWARD(libarchive, int, archive_entry_mtime_is_set, (struct archive_entry * e), (e))

// The one variadic function: the message is formatted here and handed on as it stands.
extern "C" void archive_set_error(struct archive* a, int error, const char* format, ...)
{
    using Function = void (*)(struct archive*, int, const char*, ...);
    static const auto real = reinterpret_cast<Function>(libarchive().symbol("archive_set_error"));
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    real(a, error, "%s", message);
}

TAVIMO_FORWARD(libzip, zip_t*, zip_open, (const char* path, int flags, int* error), (path, flags, error))
TAVIMO_FORWARD(libzip, void, zip_discard, (zip_t * archive), (archive))
TAVIMO_FORWARD(libzip, const char*, zip_strerror, (zip_t * archive), (archive))
TAVIMO_FORWARD(libzip, zip_file_t*, zip_fopen_index, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
               (archive, index, flags))
TAVIMO_FORWARD(libzip, zip_int64_t, zip_fread, (zip_file_t * file, void* buffer, zip_uint64_t size),
               (file, buffer, size))
TAVIMO_FORWARD(libzip, int, zip_fclose, (zip_file_t * file), (file))
TAVIMO_FORWARD(libzip, const char*, zip_file_strerror, (zip_file_t * file), (file))
TAVIMO_FORWARD(libzip, void, zip_error_init_with_code, (zip_error_t * error, int code), (error, code))
TAVIMO_FORWARD(libzip, const char*, zip_error_strerror, (zip_error_t * error), (error))
TAVIMO_FORWARD(libzip, void, zip_error_fini, (zip_error_t * error), (error))
