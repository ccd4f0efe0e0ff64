// What a folder holds, for comparing what a run wrote with what it should have written.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

namespace tavimo::test {

// The whole content of the file at path; empty when it cannot be read.
QByteArray readAll(const QString& path);

// The text of the link at path; empty when it is no link.
QString linkText(const QString& path);

// Every path under root (links not followed) with what it is: folder, link text or content digest.
std::map<QString, QString> snapshot(const QString& root);

// A tree, one path a line, for a failure message.
std::string show(const std::map<QString, QString>& tree);

} // namespace tavimo::test
