#include "foldertree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace tavimo::test {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString linkText(const QString& path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QString::fromLocal8Bit(buffer, n);
}

std::map<QString, QString> snapshot(const QString& root)
{
    std::map<QString, QString> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString what;
        if (info.isSymLink())
            what = QStringLiteral("link ") + linkText(path);
        else if (info.isDir())
            what = QStringLiteral("folder");
        else
            what = QString::fromLatin1(QCryptographicHash::hash(readAll(path), QCryptographicHash::Md5).toHex());
        tree[QDir(root).relativeFilePath(path)] = what;
    }
    return tree;
}

std::string show(const std::map<QString, QString>& tree)
{
    std::string out;
    for (const auto& [path, what] : tree)
        out += "  " + path.toStdString() + ": " + what.toStdString() + "\n";
    return out;
}

} // namespace tavimo::test
