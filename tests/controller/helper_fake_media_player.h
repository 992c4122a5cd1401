/*
 * A media player for tests that keeps every answer in public fields, which a test sets before the
 * call and reads after. calls logs close, play, pause and stop in the order they came, and the
 * last three also move state. One flag, failOpen, decides Open's result, HasError and ErrorText
 * together, so an open fails consistently everywhere. Position, stretch and display are only
 * stored and handed back.
 */
#pragma once
// A media player that plays nothing: it records what it was asked and
// answers as the test sets it (failing to open, with or without pictures).

#include "media_player.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class FakePlayer : public media_player::TMediaPlayerIntf {
public:
    using TPlayState = qvmediaplayer::TPlayState;

    void Close() override { calls << QStringLiteral("close"); }
    void SetVisible(bool v) override { visible = v; }
    // Open is not logged in calls: a test that needs the file name sets onOpen, which runs first,
    // also when failOpen makes the open fail.
    bool Open(const QString &file) override
    {
        if (onOpen)
            onOpen(file);
        return !failOpen;
    }
    QString ErrorText() const override { return failOpen ? QStringLiteral("no such luck") : QString(); }
    void SetDisplay(QObject *p) override { display = p; }
    qint64 Length() const override { return length; }
    qint64 Position() const override { return position; }
    void SetPosition(qint64 ms) override { position = ms; }
    void SetStretch(qint64 f, qint64 t) override { from = f, to = t; }
    bool HasError() const override { return failOpen; }
    bool HasVideo() const override { return video; }
    void Play() override { calls << QStringLiteral("play"), state = TPlayState::Playing; }
    void Pause() override { calls << QStringLiteral("pause"), state = TPlayState::Paused; }
    void Stop() override { calls << QStringLiteral("stop"), state = TPlayState::Stopped; }
    TPlayState State() const override { return state; }

    TPlayState state = TPlayState::Stopped;
    QStringList calls;
    bool failOpen = false, visible = false, video = true;
    qint64 length = 10000;
    QObject *display = nullptr;
    std::function<void(const QString &)> onOpen;
    // Each stays -1 until SetPosition or SetStretch is called, so a test can tell that no call
    // came.
    qint64 position = -1, from = -1, to = -1;
};
