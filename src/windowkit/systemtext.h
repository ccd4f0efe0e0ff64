// Why a file-system call failed, in the system's own words.
#pragma once

#include <QString>

#include <system_error>

namespace tavimo::windowkit {

inline QString errorText(std::errc code)
{
    return QString::fromLocal8Bit(std::make_error_code(code).message());
}

} // namespace tavimo::windowkit
