#pragma once
// Message boxes answered without showing them: each text and caption is remembered and
// the box gets `answer` (No unless a test says otherwise). The hook goes
// when the TBoxes does, also when a failed assertion ends the test early.

#include "Mykpsmall.h"

#include <QStringList>

struct TBoxes {
    QStringList texts, captions;
    int answer = Mykpsmall::mrNo;
    explicit TBoxes(int answer = Mykpsmall::mrNo) : answer(answer)
    {
        Mykpsmall::MsgDlgHook = [this](const QString &text, const QString &caption, unsigned) {
            texts.append(text);
            captions.append(caption);
            return this->answer;
        };
    }
    ~TBoxes() { Mykpsmall::MsgDlgHook = nullptr; }
    TBoxes(const TBoxes &) = delete;
    TBoxes &operator=(const TBoxes &) = delete;
};
