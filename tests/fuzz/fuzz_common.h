#pragma once
// What every libFuzzer harness of the suite's file readers shares.
//
// Start() gives the harness a private scratch folder and points HOME,
// XDG_RUNTIME_DIR, XDG_CONFIG_HOME and TMPDIR into it, so that no reader
// touches the user's folder, the shared state or the repository; it makes
// the application object (offscreen) and answers every message box Yes, so
// that questions lead further into the readers. With QV_FUZZ_WRITE_SEEDS
// set to a folder, Start() calls the harness's seed writer with that folder
// and ends the process.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qvfuzz {

// The folder the seeds go into; the writer makes them with our own writers.
using TSeedWriter = std::function<void(const QString &seedFolder)>;

void Start(int *argc, char ***argv, const TSeedWriter &writeSeeds);

// Start for a reader that writes where its input says (folders the input
// names are made, files saved into them): as Start, then every mount of the
// system is made read-only for this process (its own mount namespace, and
// its own user namespace unless it runs as root), except the scratch
// folder and the folders of the fuzzer's corpus and artifacts on its
// command line. The first call of LLVMFuzzerInitialize, while the process
// has one thread; a system where this cannot be done ends the run.
void StartWithPrivateWrites(int *argc, char ***argv, const TSeedWriter &writeSeeds);

// The private scratch folder of this run (made by Start).
QString Scratch();

// Adds a libFuzzer flag ("-name=value") before those of the command line,
// which still override it; called from LLVMFuzzerInitialize, which the
// fuzzer calls before it reads its flags.
void AddFlag(int *argc, char ***argv, const char *flag);

// Writes bytes to name (replacing it); false when that fails.
bool WriteFile(const QString &name, const QByteArray &bytes);
bool WriteFile(const QString &name, const uint8_t *data, size_t size);

// Copies a file written by one of our writers into the seed folder.
void CopySeed(const QString &file, const QString &seedFolder, const QString &seedName);

// The input as bytes, not copied (valid for the call only).
QByteArray Bytes(const uint8_t *data, size_t size);

// Text in a code page (qvcodepages numbering), after the byte-order mark or
// signature given: for seeds of files the suite reads but never writes.
QByteArray Encoded(const QString &text, int codePage, const QByteArray &mark = {});

}  // namespace qvfuzz

// The harness's start when it needs nothing more than Start.
#define QV_FUZZ_START(writeSeeds)                                    \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)     \
    {                                                                \
        qvfuzz::Start(argc, argv, writeSeeds);                       \
        return 0;                                                    \
    }
