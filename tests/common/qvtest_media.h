#pragma once
// Media files made at test time, and a process without a sound server.

#include <QString>

namespace qvtest {

// Makes this process find no sound output, as a machine without a sound
// server does; call before anything of Qt Multimedia is used (a static
// initialiser of the test file). Also picks the back-end the programs use.
bool NoSoundServer();

// A video without sound of `seconds` seconds (uncompressed 16x16 grey
// frames), which plays without any sound output; empty on failure.
QString WriteSilentVideo(const QString &path, int seconds = 2);

// A sine tone of `seconds` seconds made by sox (require Judge::Sox first);
// empty on failure.
QString WriteTone(const QString &path, int seconds = 2);

}  // namespace qvtest
