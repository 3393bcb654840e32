#include "FileSystemProbe.h"

#include <QFileInfo>

#include <sys/vfs.h>

#include <array>

namespace {

// Magic numbers of linux/magic.h and the file systems' own headers.
constexpr std::array<unsigned long, 12> NetworkTypes {
    0x6969UL, // NFS
    0x517BUL, // SMB
    0xFF534D42UL, // CIFS
    0xFE534D42UL, // SMB2
    0x65735546UL, // FUSE (sshfs, rclone, ...)
    0x01021997UL, // 9P
    0x00C36400UL, // Ceph
    0x5346414FUL, // AFS
    0x6B414653UL, // kAFS
    0x73757245UL, // Coda
    0x564CUL, // NCP
    0x47504653UL, // GPFS
};

FileSystemProbe::Probe &current()
{
    static FileSystemProbe::Probe probe;
    return probe;
}

} // namespace

namespace FileSystemProbe {

bool statfsSaysNetwork(const QString &path)
{
    const QFileInfo info(path);
    // The folder exists even when the file does not yet.
    const QByteArray dir = QFile::encodeName(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    struct statfs fs { };
    if (::statfs(dir.constData(), &fs) != 0) {
        return false;
    }
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
    for (const unsigned long network : NetworkTypes) {
        if (type == network) {
            return true;
        }
    }
    return false;
}

bool isNetwork(const QString &path)
{
    const Probe &probe = current();
    return probe ? probe(path) : statfsSaysNetwork(path);
}

Probe setProbe(Probe probe)
{
    Probe previous = std::move(current());
    current() = std::move(probe);
    return previous;
}

} // namespace FileSystemProbe
