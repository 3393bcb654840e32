#pragma once

#include <QString>

#include <functional>

// Tells whether a file lies on a network file system (NFS, SMB/CIFS, SSHFS
// and other FUSE mounts, ...), where SQLite's WAL mode is unsafe: its
// shared-memory index only works among processes of one host.
namespace FileSystemProbe {

using Probe = std::function<bool(const QString &path)>;

bool isNetwork(const QString &path);

// Replaces the probe (tests fake a share this way); an empty probe restores
// the real one. Returns the probe that was in use.
Probe setProbe(Probe probe);

// The real probe: the file system type statfs reports for the file's folder.
bool statfsSaysNetwork(const QString &path);

} // namespace FileSystemProbe
